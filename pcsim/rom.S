# ROM BIOS of the simulated PC, segment F000h. Every vector's default handler lives here as real x86 code;
# service bodies run in the host through "trap" instructions that the host's ROM code hook recognises.
# A trap is the 5-byte no-op "nopw disp16(%bx,%si)" whose displacement holds the vector and the trap kind.
#include "rom_layout.h"
        .code16
        .text
        .macro TRAP vec, kind
        .byte 0x0f, 0x1f, 0x80, \vec, \kind
        .endm

# one generic default handler per vector
        .set n, 0
        .rept 256
        .org ROM_DEFAULT_HANDLERS + n*ROM_DEFAULT_STRIDE
        TRAP n, TRAP_SERVICE
        iret
        .set n, n+1
        .endr

# "int n; hlt" for interrupts issued by the host
        .set n, 0
        .rept 256
        .org ROM_HOST_INT + n*ROM_HOST_INT_STRIDE
        .byte 0xcd, n
        hlt
        nop
        .set n, n+1
        .endr

# the idle loop at the prompt
        .org ROM_IDLE
idle:   sti
1:      hlt
        jmp 1b

        .org ROM_WAIT16
        .byte 0, 0, 0

# entry points of the handlers that are more than a trap
        .org ROM_ENTRY_TABLE
        .word int08, int10, int16, int21, int29, int09

        .org ROM_HANDLERS
# IRQ0: advance the BIOS tick count, call the user tick, then end the interrupt at the PIC.
int08:  TRAP 0x08, TRAP_TRACE
        push %ds
        push %ax
        mov $BDA_SEG, %ax
        mov %ax, %ds
        addw $1, BDA_TIMER_COUNTER_OFF
        adcw $0, BDA_TIMER_COUNTER_OFF+2
        int $0x1c
        mov $0x20, %al
        out %al, $0x20
        pop %ax
        pop %ds
        iret

# IRQ1: the scan code in port 60h goes to the keyboard intercept (INT 15h AH=4Fh, carry set) through the
# vector, so that a program hooked there sees it first. Carry clear on return: the program took the key.
# Otherwise the code it handed back in AL (its own translation, or the code itself) becomes shift state or
# a key in the buffer. The interrupt ends at the PIC either way.
int09:  TRAP 0x09, TRAP_TRACE
        push %ax
        in $0x60, %al
        mov $0x4f, %ah
        stc
        int $0x15
        jnc 1f
        TRAP 0x09, TRAP_KEY_STROKE
1:      mov $0x20, %al
        out %al, $0x20
        pop %ax
        iret

# Video BIOS: interrupts stay enabled while the service works.
int10:  sti
        nop
        TRAP 0x10, TRAP_SERVICE
        nop
        iret

# Keyboard BIOS: waits with HLT (interrupts enabled) until a key is there.
int16:  sti
        nop
1:      TRAP 0x16, TRAP_SERVICE
        cmpb $0, %cs:ROM_WAIT16
        je 2f
        hlt
        jmp 1b
2:      iret

# DOS: console output leaves through INT 29h one character at a time, as the console device does.
int21:  sti
        nop
        TRAP 0x21, TRAP_SERVICE
        cmpb $0, %cs:ROM_OUT_PENDING
        jne 1f
        iret
1:      push %ax
2:      TRAP 0x21, TRAP_OUT_NEXT
        cmpb $0, %cs:ROM_OUT_HAVE
        je 3f
        int $0x29
        jmp 2b
3:      pop %ax
        TRAP 0x21, TRAP_OUT_DONE
        iret

# Fast console output: through the video BIOS teletype.
int29:  TRAP 0x29, TRAP_TRACE
        push %ax
        push %bx
        mov $0x0e, %ah
        mov $0x0007, %bx
        int $0x10
        pop %bx
        pop %ax
        iret

        .org 0xfff0
        .byte 0xea
        .word ROM_IDLE, ROM_SEG
        .ascii "12/22/25"
        .byte 0, 0xfc, 0
