/* What the generic interrupt entry (irq.S) and the lean entries written in
 * C++ files' assembly share: the stack switch, how far below a frame in use
 * an entry from a foreign stack starts, the private stack's size, and the
 * offsets of the register block and the entry frame.  Plain #defines, so
 * that assembly and C++ can both include this file; the offsets are checked
 * against the structures in biosregs.h and irq.h. */
#pragma once

#define IRQ_CALLEE_RESERVE 96
/* The private stack of a program on the generic entry (irq.S): its C++
 * bodies and their nesting.  A program whose entries are all its own may
 * define irq_stack_base and irq_stack_top itself, with the size its own
 * measured depth asks for (VORTEL does, in vortel/state.S). */
#ifndef IRQ_STACK_SIZE
#define IRQ_STACK_SIZE 320
#endif

/* struct biosregs: what PUSHAL and four segment pushes leave on the stack
 * (lowest address first), then the flags. */
#define REGS_EDI        0
#define REGS_ESI        4
#define REGS_EBP        8
#define REGS_EBX        16
#define REGS_EDX        20
#define REGS_ECX        24
#define REGS_EAX        28
#define REGS_FS         32
#define REGS_GS         34
#define REGS_DS         36
#define REGS_ES         38
#define REGS_FLAGS      40
#define REGS_SIZE       44
/* The generic entry's frame: the register block, then struct irq_frame_tail. */
#define FRAME_SAVED_STACK_PTR   (REGS_SIZE + 0)
#define FRAME_ESP               (REGS_SIZE + 2)
#define FRAME_SS                (REGS_SIZE + 6)

/* The stack switch of every entry: AX := our segment, and unless SS holds
 * it already (an entry nested on our own stack builds below what is in
 * use) SS:SP := our segment:irq_stack_ptr; then the top of ESP is cleared
 * for the C++ code and for addressing through ESP.  Only AX and the flags
 * change.  The caller keeps the interrupted SS:SP beforehand.
 * IRQ_SWITCH_STACK_16 leaves the top of ESP alone, for entries that only
 * ever address their stack through SP. */
#define IRQ_SWITCH_STACK_16                                             \
        movw    %ss, %ax ;                                              \
        cmpw    %ax, %cs:dos_self_seg ;                                 \
        je      1f ;                                                    \
        movw    %cs:dos_self_seg, %ax ;                                 \
        movw    %ax, %ss ;                                              \
        movw    %cs:irq_stack_ptr, %sp ;                                \
1:
#define IRQ_SWITCH_STACK                                                \
        IRQ_SWITCH_STACK_16                                             \
        movzwl  %sp, %esp

/* A lean entry's claim on the private stack, once DS holds our segment:
 * the previous irq_stack_ptr on the stack (popped back on the way out), and
 * irq_stack_ptr moved below what this entry uses, less a reserve for what
 * a callee pushes before it switches stacks.  reg16 is a scratch register. */
#define IRQ_CLAIM_STACK(reg16)                                          \
        pushw   irq_stack_ptr ;                                         \
        movw    %sp, reg16 ;                                            \
        subw    $(IRQ_CALLEE_RESERVE), reg16 ;                          \
        movw    reg16, irq_stack_ptr

/* For use inside assembly strings: IRQ_STR(IRQ_CALLEE_RESERVE), or
 * IRQ_STR(IRQ_SWITCH_STACK) for a whole sequence. */
#define IRQ_STR_(...) #__VA_ARGS__
#define IRQ_STR(...) IRQ_STR_(__VA_ARGS__)
