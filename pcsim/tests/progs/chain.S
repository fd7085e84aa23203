# Hooks INT 10h: AH=0EEh is answered with AX=1234h; everything else is chained to the previous handler
# after counting it. The hook also calls the old handler "as an interrupt" for AH=0EFh. Stays resident.
        .code16
        .text
base:   jmp start
calls:  .word 0
old10:  .long 0
int10:  cmp $0xee, %ah
        jne 1f
        mov $0x1234, %ax
        iret
1:      cmp $0xef, %ah
        jne 2f
        mov $0x0e, %ah
        pushfw
        lcallw *%cs:old10
        mov $0x5678, %ax
        iret
2:      incw %cs:calls
        ljmp *%cs:old10
        .set resident_end, .
start:  mov $0x3510, %ax
        int $0x21
        mov %bx, old10
        mov %es, old10+2
        mov $0x2510, %ax
        mov $int10, %dx
        int $0x21
        mov $((0x100 + resident_end - base + 15) / 16), %dx
        mov $0x3100, %ax
        int $0x21
