// GUEST.COM: another resident program that hooks vectors after VORTEL and
// can leave again, as a well-behaved TSR does.
//   GUEST 10 1C 2F     hooks the vectors named (any of 10, 1C, 2F) and stays
//                      resident; each hook counts its calls and passes them on
//   GUEST /LEAVE psp   the copy resident at segment `psp` (hexadecimal) gives
//                      its vectors back, but only if every one of them still
//                      holds its own handler, and frees its memory
// Exit status of /LEAVE: 0 left, 1 not left (a vector was taken over since),
// 2 bad command line.
#include "dos/irq.h"
#include "dos/resident.h"
#include "dos/services.h"
#include "dos/farmem.h"

extern "C" {
void guest_10(void);
void guest_1c(void);
void guest_2f(void);

RESIDENT_DATA farptr_t prev_10, prev_1c, prev_2f;
RESIDENT_DATA uint16_t calls_10, calls_1c, calls_2f;
RESIDENT_DATA uint8_t hooked;       // bit 0: 10h, bit 1: 1Ch, bit 2: 2Fh

RESIDENT_TEXT farptr_t pass_10(struct biosregs *) { calls_10++; return prev_10; }
RESIDENT_TEXT farptr_t pass_1c(struct biosregs *) { calls_1c++; return prev_1c; }
RESIDENT_TEXT farptr_t pass_2f(struct biosregs *) { calls_2f++; return prev_2f; }
}

IRQ_STUB(guest_10, pass_10);
IRQ_STUB(guest_1c, pass_1c);
IRQ_STUB(guest_2f, pass_2f);

struct hook_t { uint8_t vec, bit; farptr_t *prev; void (*entry)(void); };
static const hook_t hooks[] = {
    {0x10, 1, &prev_10, guest_10},
    {0x1c, 2, &prev_1c, guest_1c},
    {0x2f, 4, &prev_2f, guest_2f},
};

static bool same(const char *a, const char *b)
{
    for (; *a || *b; a++, b++)
        if ((*a | 0x20) != (*b | 0x20))
            return false;
    return true;
}

static int hex(const char *s)
{
    int v = 0;
    if (!*s)
        return -1;
    for (; *s; s++) {
        char c = (char)(*s | 0x20);
        if (c >= '0' && c <= '9') v = v * 16 + (c - '0');
        else if (c >= 'a' && c <= 'f') v = v * 16 + (c - 'a' + 10);
        else return -1;
    }
    return v;
}

// The resident copy is this same image at another segment: its variables
// are at the offsets of ours.
static int leave(uint16_t seg)
{
    uint8_t mask = peek8(seg, (uint16_t)(uint32_t)&hooked);
    for (const hook_t &h : hooks)
        if ((mask & h.bit) &&
            dos_get_vector(h.vec) != handler_at(seg, h.entry))
            return 1;
    for (const hook_t &h : hooks)
        if (mask & h.bit)
            dos_set_vector(h.vec, peek32(seg, (uint16_t)(uint32_t)h.prev));
    dos_free(seg);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc == 3 && same(argv[1], "/leave")) {
        int seg = hex(argv[2]);
        return seg <= 0 ? 2 : leave((uint16_t)seg);
    }
    for (int i = 1; i < argc; i++) {
        const hook_t *h = same(argv[i], "10") ? &hooks[0]
                        : same(argv[i], "1c") ? &hooks[1]
                        : same(argv[i], "2f") ? &hooks[2] : NULL;
        if (!h)
            return 2;
        hook_vector(h->vec, h->entry, h->prev);
        hooked |= h->bit;
    }
    dos_free(psp_env_segment());
    dos_keep((uint16_t)(((uint32_t)_resident_end + 15) >> 4), 0);
}
