# Opens the font plane with the five-register sequence, writes a byte at A000h:1FE0h and one into the
# text window, closes it, writes the text window again, and exits.
        .code16
        .text
        mov $0xa000, %ax
        mov %ax, %es
        mov $0x3c4, %dx
        mov $0x0402, %ax
        out %ax, %dx
        mov $0x0704, %ax
        out %ax, %dx
        mov $0x3ce, %dx
        mov $0x04, %al
        out %al, %dx
        inc %dx
        mov $0x02, %al
        out %al, %dx
        dec %dx
        mov $0x0005, %ax
        out %ax, %dx
        mov $0x0406, %ax
        out %ax, %dx
        movb $0x5a, %es:0x1fe0
        movb %es:0x1fe0, %al
        mov %al, readback
        mov $0xb800, %ax
        mov %ax, %fs
        movb $'X', %fs:0
        movb %fs:2, %al
        mov %al, textread
        mov $0x3c4, %dx
        mov $0x0302, %ax
        out %ax, %dx
        mov $0x0304, %ax
        out %ax, %dx
        mov $0x3ce, %dx
        mov $0x0004, %ax
        out %ax, %dx
        mov $0x1005, %ax
        out %ax, %dx
        mov $0x0e06, %ax
        out %ax, %dx
        movb $'Y', %fs:2
        mov readback, %al
        mov $0x4c, %ah
        int $0x21
readback: .byte 0
textread: .byte 0
