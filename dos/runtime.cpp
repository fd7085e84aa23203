// Small pieces of the runtime used by the foreground part of a program.
#include "dos/biosregs.h"
#include "dos/irq.h"

void initregs(struct biosregs *regs)
{
    uint8_t *p = (uint8_t *)regs;
    for (unsigned i = 0; i < sizeof(*regs); i++)
        p[i] = 0;
    regs->ds = dos_self_seg;
    regs->es = dos_self_seg;
}
