/* Resident interrupt entry and exit.
 *
 * IRQ_STUB(name, body) makes an entry point for an interrupt vector.  On
 * entry it saves every register of the interrupted program, switches to the
 * private stack in our own segment (GCC's -m16 code assumes SS == DS), and
 * calls
 *
 *      farptr_t body(struct biosregs *frame)          (regparm: EAX)
 *
 * with the interrupted program's registers and flags in *frame.  A body that
 * returns 0 returns from the interrupt with the registers and flags left in
 * the frame.  A non-zero result is a far address to chain to: every register
 * and the flags are restored to their values at entry (interrupts disabled,
 * as the INT left them) and control jumps there with the caller's interrupt
 * frame on its stack, so that the target returns straight to the caller.
 *
 * Nesting.  A body that calls out (irq_call_prev, or an INT of its own) may
 * be entered again, directly on our stack or from a foreign stack that some
 * other handler switched to.  An entry that finds SS == our segment keeps
 * its SS:SP and builds its frame below; an entry from a foreign stack starts
 * at irq_stack_ptr, which every frame and every call-out moves below what is
 * in use (less a reserve for what a callee pushes before switching stacks).
 *
 * Frame on the private stack, lowest address first (offsets in
 * irq_layout.h, checked against the structures):
 *      struct biosregs (EDI..EAX, FS, GS, DS, ES, FLAGS+pad)   44 bytes
 *      saved irq_stack_ptr                                       2
 *      interrupted ESP (32 bits), SS                             6
 */
#include "dos/irq.inc"
        .code16
        .section .resident.text, "ax", @progbits

        FRAME_FLAGS = REGS_FLAGS
        CALLEE_RESERVE = IRQ_CALLEE_RESERVE

        .globl  irq_entry
irq_entry:                              /* IF=0; %cs:irq_body holds the body */
        movw    %ax, %cs:irq_tmp_ax
        movl    %esp, %cs:irq_tmp_esp
        movw    %ss, %cs:irq_tmp_ss
        IRQ_SWITCH_STACK
        pushw   %cs:irq_tmp_ss
        pushl   %cs:irq_tmp_esp
        pushw   %cs:irq_stack_ptr
        movw    %cs:irq_tmp_ax, %ax     /* EAX is the caller's again */
        subw    $4, %sp                 /* flags slot */
        pushw   %es
        pushw   %ds
        pushw   %gs
        pushw   %fs
        pushal
        movw    %sp, %bp                /* BP addresses the frame (SS is ours), */
        movw    %cs:dos_self_seg, %ax   /* and the body keeps it */
        movw    %ax, %ds
        movw    %ax, %es
        movw    FRAME_SS(%bp), %fs      /* FS:BX = the interrupted SS:SP */
        movw    FRAME_ESP(%bp), %bx
        movw    %fs:4(%bx), %ax         /* the FLAGS word of its interrupt frame */
        movw    %ax, FRAME_FLAGS(%bp)
        leaw    -CALLEE_RESERVE(%bp), %ax
        movw    %ax, irq_stack_ptr
        cld
        movl    %esp, %eax
        movzwl  irq_body, %ecx
        calll   *%ecx

        /* Both ways out share the restore and leave by a far jump: to the
         * handler chained to, or to our own IRET.  Interrupts stay disabled
         * from here, so irq_chain cannot change under us. */
        cli
        testl   %eax, %eax
        jnz     .Lchain
        movw    FRAME_FLAGS(%bp), %ax   /* the body's flags into the IRET frame */
        movw    FRAME_SS(%bp), %fs
        movw    FRAME_ESP(%bp), %bx
        movw    %ax, %fs:4(%bx)
        movw    $.Lreturn, %cs:irq_chain
        movw    %cs, %cs:irq_chain+2
        jmp     .Lleave

.Lchain:
        movl    %eax, %cs:irq_chain
        movw    FRAME_FLAGS(%bp), %ax   /* flags as at entry: IF and TF clear */
        andw    $0xfcff, %ax
        pushw   %ax
        popfw
.Lleave:
        popal
        popw    %fs
        popw    %gs
        popw    %ds
        popw    %es
        leal    4(%esp), %esp
        popw    %cs:irq_stack_ptr
        lssl    (%esp), %esp
        ljmpw   *%cs:irq_chain
.Lreturn:
        iretw


/* void irq_call_prev(const struct biosregs *regs, struct biosregs *out,
 *                    farptr_t handler)                regparm: EAX, EDX, ECX
 * Calls handler as an interrupt (flags pushed, far call, control comes
 * back) with the registers of *regs (all of them, DS, ES, FS, GS included),
 * and stores what it returns, flags included, in *out unless out is 0.
 * The interrupt flag is as the caller of irq_call_prev has it.
 * (A section of its own: programs that do not use it leave it out.)
 */
        .section .resident.text.call_prev, "ax", @progbits
        .globl  irq_call_prev
irq_call_prev:
        pushal
        pushl   %edx                    /* out */
        pushw   irq_stack_ptr
        leal    -CALLEE_RESERVE(%esp), %ebx
        movw    %bx, irq_stack_ptr
        pushfw                          /* interrupt frame for the handler */
        pushw   %cs
        pushw   $.Lback
        pushl   %ecx                    /* handler: offset, then segment, for LRETW */
        pushl   REGS_EAX(%eax)          /* the block's EAX */
        movl    REGS_EDI(%eax), %edi
        movl    REGS_ESI(%eax), %esi
        movl    REGS_EBP(%eax), %ebp
        movl    REGS_EBX(%eax), %ebx
        movl    REGS_EDX(%eax), %edx
        movl    REGS_ECX(%eax), %ecx
        movw    REGS_FS(%eax), %fs
        movw    REGS_GS(%eax), %gs
        movw    REGS_ES(%eax), %es
        movw    REGS_DS(%eax), %ds
        popl    %eax
        lretw
.Lback:
        pushfw
        pushw   %ds
        pushl   %eax
        movw    %cs:dos_self_seg, %ax
        movw    %ax, %ds
        movzwl  %sp, %esp
        movl    10(%esp), %eax          /* out */
        testl   %eax, %eax
        jz      1f
        movl    %edi, REGS_EDI(%eax)
        movl    %esi, REGS_ESI(%eax)
        movl    %ebp, REGS_EBP(%eax)
        movl    %ebx, REGS_EBX(%eax)
        movl    %edx, REGS_EDX(%eax)
        movl    %ecx, REGS_ECX(%eax)
        movw    %fs, REGS_FS(%eax)
        movw    %gs, REGS_GS(%eax)
        movw    %es, REGS_ES(%eax)
        movl    (%esp), %ecx
        movl    %ecx, REGS_EAX(%eax)
        movw    4(%esp), %cx
        movw    %cx, REGS_DS(%eax)
        movw    6(%esp), %cx
        movw    %cx, REGS_FLAGS(%eax)
1:      movw    %ds, %ax
        movw    %ax, %es
        cld
        leal    8(%esp), %esp           /* EAX, DS, FLAGS */
        popw    irq_stack_ptr
        leal    4(%esp), %esp           /* out */
        popal
        retl


        /* The generic entry's own data: programs that give every vector a
         * lean entry of their own leave it out with the entry. */
        .section .resident.data.irq_entry, "aw", @progbits
        .balign 4
        .globl  irq_body
irq_body:       .word   0
irq_tmp_ax:     .word   0
irq_tmp_ss:     .word   0
        .balign 4
irq_tmp_esp:    .long   0
irq_chain:      .long   0

        /* Weak: a program that defines its own private stack replaces this
         * one, which the linker then leaves out. */
        .section .resident.stack, "aw", @progbits
        .balign 2
        .weak   irq_stack_base, irq_stack_top
irq_stack_base:
        .fill   IRQ_STACK_SIZE, 1, 0
irq_stack_top:
