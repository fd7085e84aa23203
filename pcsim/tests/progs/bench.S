# About ten million instructions (one store in four), then exit: the speed figure of the README.
        .code16
        .text
        mov $38, %bx
        xor %cx, %cx
1:      mov %ax, store
        inc %ax
        dec %cx
        jnz 1b
        dec %bx
        jnz 1b
        mov $0x4c00, %ax
        int $0x21
store:  .word 0
