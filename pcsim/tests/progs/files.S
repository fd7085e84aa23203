# Opens the file named in the command tail, reads up to 64 bytes, writes them to standard output and exits
# with status 0; on a failed open exits with the DOS error code as status.
        .code16
        .text
        .include "tail.inc"
        SKIP_BLANKS
        NAME_FROM_TAIL
        mov %si, %dx
        mov $0x3d00, %ax
        int $0x21
        jc fail
        mov %ax, %bx
        mov $0x3f, %ah
        mov $64, %cx
        mov $buf, %dx
        int $0x21
        mov %ax, %cx
        mov $0x3e, %ah
        int $0x21
        mov $1, %bx
        mov $0x40, %ah
        int $0x21
        mov $0x4c00, %ax
        int $0x21
fail:   mov $0x4c, %ah
        int $0x21
buf:
