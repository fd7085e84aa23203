# Writes CCh (INT 3) over all memory above its own 64 KB, up to FFFFFh: the rest of conventional memory,
# the video window and the ROM; then exits with status 0 through INT 21h, whose code lives in the ROM.
        .code16
        .text
        mov %cs, %dx
        add $0x1000 + 0x7ff, %dx
        and $0xf800, %dx        # 32 KB steps that end exactly at FFFFFh, never into the wrap at 1MB
        cld
        mov $0xcc, %al
fill:   mov %dx, %es
        xor %di, %di
        mov $0x8000, %cx
        rep stosb
        add $0x800, %dx
        jnc fill
        mov $0x4c00, %ax
        int $0x21
