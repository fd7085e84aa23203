# Writes one byte into its own memory, then one into the interrupt vector table entry of INT 60h, and exits.
        .code16
        .text
        movb $1, own
        xor %ax, %ax
        mov %ax, %es
        movb $0x99, %es:0x180
        mov $0x4c00, %ax
        int $0x21
own:    .byte 0
