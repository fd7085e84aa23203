/* intcall(): the glove box around a BIOS or DOS call from the foreground.
 * regparm(3): AL = vector, EDX = in, ECX = out (may be 0).
 * Restores the C environment afterwards (DS, ES, clear direction flag,
 * ESP high word).
 */
        .code16gcc
        .text
        .globl  intcall
        .type   intcall, @function
intcall:
        cmpb    %al, 3f
        je      1f
        movb    %al, 3f
        jmp     1f                      /* flush the prefetch queue */
1:
        pushfl
        pushw   %fs
        pushw   %gs
        pushal

        subl    $44, %esp               /* a biosregs on the stack */
        movl    %edx, %esi
        movl    %esp, %edi
        movl    $11, %ecx
        rep     movsl

        popal
        popw    %gs                     /* fs/gs slots of the block */
        popw    %gs
        popw    %ds
        popw    %es
        popfl

        .byte   0xcd                    /* INT imm8 */
3:      .byte   0

        pushfl
        pushw   %es
        pushw   %ds
        pushw   %gs
        pushw   %fs
        pushal

        cld
        movzwl  %sp, %esp
        movw    %cs:dos_self_seg, %ax
        movw    %ax, %ds
        movw    %ax, %es

        movl    68(%esp), %edi          /* out (saved ECX of the entry PUSHAL) */
        andl    %edi, %edi
        jz      4f
        movl    %esp, %esi
        movl    $11, %ecx
        rep     movsl
4:      addl    $44, %esp

        popal
        popw    %gs
        popw    %fs
        popfl
        retl
        .size   intcall, .-intcall
