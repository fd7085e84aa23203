// Resident interrupt handlers: entry stubs, chaining, calling the previous
// handler as an interrupt.  The mechanism is in irq.S.
#pragma once
#include "dos/biosregs.h"
#include "dos/services.h"

// A handler body gets the interrupted program's registers and flags.  It
// returns IRQ_RETURN to return from the interrupt with the frame's registers
// and flags, or the far address of a handler to chain to (the frame must
// then be as it came: the target gets the caller's registers as at entry).
typedef farptr_t (*irq_body_t)(struct biosregs *frame);
#define IRQ_RETURN 0u

// Defines the entry point `stub` (the address that goes into the vector)
// for the body `body`, which must be an extern "C" function.
#define IRQ_STUB(stub, body)                                                  \
    asm(".pushsection .resident.text,\"ax\",@progbits\n"                       \
        ".code16\n"                                                            \
        ".globl " #stub "\n"                                                   \
        #stub ":\n"                                                            \
        "\tmovw $" #body ", %cs:irq_body\n"                                    \
        "\tjmp irq_entry\n"                                                    \
        ".code16gcc\n"                                                         \
        ".popsection\n")

// What the generic entry keeps on the private stack above the register
// block: the interrupted program's SS:ESP (pointing at its IRET frame).  A
// body may move the stack pointer it chains with, e.g. to leave something
// on the caller's stack for the handler it chains to.
struct irq_frame_tail {
    uint16_t saved_stack_ptr;
    uint32_t esp;
    uint16_t ss;
} __attribute__((packed));

static_assert(REGS_SIZE + __builtin_offsetof(irq_frame_tail, saved_stack_ptr) == FRAME_SAVED_STACK_PTR &&
              REGS_SIZE + __builtin_offsetof(irq_frame_tail, esp) == FRAME_ESP &&
              REGS_SIZE + __builtin_offsetof(irq_frame_tail, ss) == FRAME_SS,
              "the entry frame's tail as irq.S builds it");

static inline struct irq_frame_tail *irq_tail(struct biosregs *frame)
{
    return (struct irq_frame_tail *)(frame + 1);
}

extern "C" {
// Calls `handler` as an interrupt with the registers in *regs and stores
// the registers and flags it returns in *out (NULL: dropped).
void irq_call_prev(const struct biosregs *regs, struct biosregs *out, farptr_t handler);

extern uint16_t dos_self_seg;        // our segment, set by the start-up code
extern char irq_stack_base[], irq_stack_top[];
extern uint16_t irq_stack_ptr;
}

// The far address of `entry` in a copy of this program loaded at segment
// `seg` (a resident copy's handlers lie at our own offsets).
static inline farptr_t handler_at(uint16_t seg, void (*entry)(void))
{
    return make_farptr(seg, (uint16_t)(uint32_t)entry);
}

// The far address of one of our entry points, as it stands in a vector.
static inline farptr_t own_handler(void (*entry)(void))
{
    return handler_at(dos_self_seg, entry);
}

// Puts our `entry` into vector `vec`; what was there goes to *prev unless
// prev is NULL.
static inline void hook_vector(uint8_t vec, void (*entry)(void), farptr_t *prev)
{
    if (prev)
        *prev = dos_get_vector(vec);
    dos_set_vector(vec, own_handler(entry));
}
