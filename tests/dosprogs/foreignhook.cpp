// FOREIGN.COM: another resident program that hooks vectors after VORTEL.
// The tail names which of 10, 15, 16, 1C, 29, 2F to hook (e.g. "1C 2F"); each
// hook passes every call on untouched.  The INT 2Fh hook also counts the
// requests with AH = FDh and, of those, AX = FD02h, so that a test can see
// the traffic of a later start.  It keeps only its resident part.
#include "dos/irq.h"
#include "dos/resident.h"
#include "dos/services.h"
#include "vortel/multiplex.h"

extern "C" {
void hook_10(void);
void hook_15(void);
void hook_16(void);
void hook_1c(void);
void hook_29(void);
void hook_2f(void);

RESIDENT_DATA farptr_t prev_10, prev_15, prev_16, prev_1c, prev_29, prev_2f;
RESIDENT_DATA uint16_t fd_requests, fd02_requests;

RESIDENT_TEXT farptr_t pass_10(struct biosregs *) { return prev_10; }
RESIDENT_TEXT farptr_t pass_15(struct biosregs *) { return prev_15; }
RESIDENT_TEXT farptr_t pass_16(struct biosregs *) { return prev_16; }
RESIDENT_TEXT farptr_t pass_1c(struct biosregs *) { return prev_1c; }
RESIDENT_TEXT farptr_t pass_29(struct biosregs *) { return prev_29; }
RESIDENT_TEXT farptr_t pass_2f(struct biosregs *f)
{
    if (f->ah == MUX_ID) {
        fd_requests++;
        if (f->al == (uint8_t)MUX_SET_FRAME)
            fd02_requests++;
    }
    return prev_2f;
}
}

IRQ_STUB(hook_10, pass_10);
IRQ_STUB(hook_15, pass_15);
IRQ_STUB(hook_16, pass_16);
IRQ_STUB(hook_1c, pass_1c);
IRQ_STUB(hook_29, pass_29);
IRQ_STUB(hook_2f, pass_2f);

static bool same(const char *a, const char *b)
{
    for (; *a || *b; a++, b++)
        if ((*a | 0x20) != (*b | 0x20))
            return false;
    return true;
}

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        const char *w = argv[i];
        if (same(w, "10")) hook_vector(0x10, hook_10, &prev_10);
        else if (same(w, "15")) hook_vector(0x15, hook_15, &prev_15);
        else if (same(w, "16")) hook_vector(0x16, hook_16, &prev_16);
        else if (same(w, "1c")) hook_vector(0x1c, hook_1c, &prev_1c);
        else if (same(w, "29")) hook_vector(0x29, hook_29, &prev_29);
        else if (same(w, "2f")) hook_vector(0x2f, hook_2f, &prev_2f);
        else return 1;
    }
    dos_keep((uint16_t)(((uint32_t)_resident_end + 15) >> 4), 0);
}
