# Prints through DOS AH=09h and AH=40h, then exits with status 7.
        .code16
        .text
        mov $msg, %dx
        mov $0x09, %ah
        int $0x21
        mov $0x40, %ah
        mov $1, %bx
        mov $msg2, %dx
        mov $len2, %cx
        int $0x21
        mov $0x4c07, %ax
        int $0x21
msg:    .ascii "Hello$"
msg2:   .ascii ", world\r\n"
        .set len2, . - msg2
