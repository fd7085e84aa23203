# Stays resident with an INT 1Ch handler that counts ticks in its own memory and chains to the old handler.
        .code16
        .text
base:   jmp start
count:  .word 0
old1c:  .long 0
timer:  incw %cs:count
        ljmp *%cs:old1c
        .set resident_end, .
start:  mov $0x351c, %ax
        int $0x21
        mov %bx, old1c
        mov %es, old1c+2
        mov $0x251c, %ax
        mov $timer, %dx
        int $0x21
        mov $((0x100 + resident_end - base + 15) / 16), %dx
        mov $0x3100, %ax
        int $0x21
