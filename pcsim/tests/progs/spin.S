# Counts in a loop with interrupts enabled and exits after 4 x 65536 rounds; its own INT 1Ch handler records
# the round counter at the first tick. Status: 1 if a tick landed inside the loop, else 0.
        .code16
        .text
        mov $0x251c, %ax
        mov $tick, %dx
        int $0x21
        sti
        xor %cx, %cx
        mov $4, %bx
1:      inc %cx
        jnz 1b
        dec %bx
        jnz 1b
        cmpw $0, seen
        setne %al
        mov $0x4c, %ah
        int $0x21
tick:   cmpw $0, %cs:seen
        jne 2f
        mov %cx, %cs:seen
        incw %cs:seen
2:      iret
seen:   .word 0
