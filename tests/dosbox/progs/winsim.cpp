// WINSIM.COM: stays resident and answers the two version queries on INT 2Fh
// as enhanced-mode Windows 3.1 does (160Ah: CX = 3; 1600h: AL = 03h), so
// that a program's Windows check can be tried in plain DOS.
#include "dos/irq.h"
#include "dos/services.h"

extern "C" {
extern char _end[];     // end of .bss, from the linker script
void entry_2f(void);
}

static farptr_t old_2f;

extern "C" farptr_t body_2f(struct biosregs *f)
{
    if (f->ax == 0x160a) {
        f->ax = 0x0000;
        f->bx = 0x030a;         // version 3.10
        f->cx = 0x0003;         // enhanced mode
        return IRQ_RETURN;
    }
    if (f->ax == 0x1600) {
        f->ax = 0x0a03;         // AL = major 3, AH = minor 10
        return IRQ_RETURN;
    }
    return old_2f;
}

IRQ_STUB(entry_2f, body_2f);

int main(int, char **)
{
    hook_vector(0x2f, entry_2f, &old_2f);
    dos_keep((uint16_t)(((uint32_t)_end + 15) >> 4), 0);
}
