# Opens the file named in the command tail, reads up to 64 bytes, writes them to standard output and exits
# with status 0; on a failed open exits with the DOS error code as status.
        .code16
        .text
        mov $0x81, %si
1:      cmpb $' ', (%si)
        jne 2f
        inc %si
        jmp 1b
2:      mov %si, %di
3:      cmpb $0x0d, (%di)
        je 4f
        inc %di
        jmp 3b
4:      movb $0, (%di)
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
