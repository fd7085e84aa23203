# Writes 100 bytes to the file named in the command tail and closes it. The tail's first word says how the
# file is reached: C creates it (AH=3Ch), R opens it for reading only (AX=3D00h). Exit status: the count
# AX the write returned; on a carry 80h + the error code; when the file could not be had C0h + the error.
        .code16
        .text
        .include "tail.inc"
        SKIP_BLANKS
        mov (%si), %bl
        add $2, %si
        NAME_FROM_TAIL
        mov %si, %dx
        mov $0x3c00, %ax
        xor %cx, %cx
        cmp $'C', %bl
        je 5f
        mov $0x3d00, %ax
5:      int $0x21
        jc nofile
        mov %ax, %bx
        mov $0x40, %ah
        mov $100, %cx
        mov $0x100, %dx
        int $0x21
        jc badwrite
        push %ax
        mov $0x3e, %ah
        int $0x21
        pop %ax
        mov $0x4c, %ah
        int $0x21
badwrite:
        or $0x80, %al
        mov $0x4c, %ah
        int $0x21
nofile: or $0xc0, %al
        mov $0x4c, %ah
        int $0x21
