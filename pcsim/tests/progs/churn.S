# A long stretch of straight-line code run once from top to bottom, so that every start of the program has
# a few thousand instructions to compile anew; exits with the low byte of a checksum they compute.
        .code16
        .text
        xor %ax, %ax
        mov $1, %bx
        .rept 500
        add %bx, %ax
        rol $1, %bx
        xor $0x5a5a, %ax
        .endr
        mov $0x4c, %ah
        int $0x21
