# ROM BIOS of the simulated PC, segment F000h. Every vector's default handler lives here as real x86 code;
# service bodies run in the host through "trap" instructions that the host's ROM code hook recognises.
# A trap is the 5-byte no-op "nopw disp16(%bx,%si)" whose displacement holds the vector and the trap kind.
        .code16
        .text
        .macro TRAP vec, kind
        .byte 0x0f, 0x1f, 0x80, \vec, \kind
        .endm

        .set KIND_SERVICE, 0        # serve the vector's function (frame at SS:SP)
        .set KIND_TRACE, 1          # record the call only
        .set KIND_OUT_NEXT, 2       # DOS console output: AL := next character, OUT_HAVE := 1 if there is one
        .set KIND_OUT_DONE, 3       # DOS console output finished: set the function's results

        .set WAIT16, 0x0c10         # set by the INT 16h service when it must wait for a key
        .set OUT_PENDING, 0x0c11    # set by the INT 21h service when it has characters for INT 29h
        .set OUT_HAVE, 0x0c12

# 0000-07FF: one generic default handler per vector, 8 bytes apart
        .set n, 0
        .rept 256
        .org n*8
        TRAP n, KIND_SERVICE
        iret
        .set n, n+1
        .endr

# 0800-0BFF: "int n; hlt" for interrupts issued by the host
        .set n, 0
        .rept 256
        .org 0x800 + n*4
        .byte 0xcd, n
        hlt
        nop
        .set n, n+1
        .endr

# 0C00: the idle loop at the prompt
        .org 0xc00
idle:   sti
1:      hlt
        jmp 1b

        .org 0xc10
        .byte 0, 0, 0

# 0C20: entry points of the handlers that are more than a trap
        .org 0xc20
        .word int08, int10, int16, int21, int29

        .org 0xd00
# IRQ0: advance the BIOS tick count, call the user tick, then end the interrupt at the PIC.
int08:  TRAP 0x08, KIND_TRACE
        push %ds
        push %ax
        mov $0x40, %ax
        mov %ax, %ds
        addw $1, 0x6c
        adcw $0, 0x6e
        int $0x1c
        mov $0x20, %al
        out %al, $0x20
        pop %ax
        pop %ds
        iret

# Video BIOS: interrupts stay enabled while the service works.
int10:  sti
        nop
        TRAP 0x10, KIND_SERVICE
        nop
        iret

# Keyboard BIOS: waits with HLT (interrupts enabled) until a key is there.
int16:  sti
        nop
1:      TRAP 0x16, KIND_SERVICE
        cmpb $0, %cs:WAIT16
        je 2f
        hlt
        jmp 1b
2:      iret

# DOS: console output leaves through INT 29h one character at a time, as the console device does.
int21:  sti
        nop
        TRAP 0x21, KIND_SERVICE
        cmpb $0, %cs:OUT_PENDING
        jne 1f
        iret
1:      push %ax
2:      TRAP 0x21, KIND_OUT_NEXT
        cmpb $0, %cs:OUT_HAVE
        je 3f
        int $0x29
        jmp 2b
3:      pop %ax
        TRAP 0x21, KIND_OUT_DONE
        iret

# Fast console output: through the video BIOS teletype.
int29:  TRAP 0x29, KIND_TRACE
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
        .word 0xc00, 0xf000
        .ascii "12/22/25"
        .byte 0, 0xfc, 0
