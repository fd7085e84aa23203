/* What the generic interrupt entry (irq.S) and a program's own lean entries
 * share: how far below a frame in use an entry from a foreign stack starts,
 * the private stack's size, and the offsets of the register block and the
 * entry frame.  Plain #defines, so that assembly and C++ can both include
 * this file; the offsets are checked against the structures in biosregs.h
 * and irq.h.  The entry sequences themselves are gas macros, in irq.inc. */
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
#define REGS_PUSHAL_SIZE 32    /* PUSHAL's block: EDI to EAX */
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
