// One register block for BIOS and DOS calls and for interrupt frames.
//
// The layout is what PUSHAL and four segment pushes leave on the stack
// (lowest address first), followed by the flags, so that an interrupt
// entry frame and an intcall() block are the same structure.
#pragma once
#include "dos/irq_layout.h"
#include "dos/types.h"

struct biosregs {
    union {
        struct {
            uint32_t edi, esi, ebp, _esp, ebx, edx, ecx, eax;
            uint32_t _fsgs, _dses;
            uint32_t eflags;
        };
        struct {
            uint16_t di, hdi, si, hsi, bp, hbp, _sp, _hsp;
            uint16_t bx, hbx, dx, hdx, cx, hcx, ax, hax;
            uint16_t fs, gs, ds, es;
            uint16_t flags, hflags;
        };
        struct {
            uint8_t dil, dih, edi2, edi3;
            uint8_t sil, sih, esi2, esi3;
            uint8_t bpl, bph, ebp2, ebp3;
            uint8_t _spl, _sph, _esp2, _esp3;
            uint8_t bl, bh, ebx2, ebx3;
            uint8_t dl, dh, edx2, edx3;
            uint8_t cl, ch, ecx2, ecx3;
            uint8_t al, ah, eax2, eax3;
        };
    };
};

// The assembly addresses the block by the offsets in irq_layout.h.
#define BIOSREGS_AT(field, off) \
    static_assert(__builtin_offsetof(struct biosregs, field) == (off), "biosregs." #field " at " #off)
BIOSREGS_AT(edi, REGS_EDI);
BIOSREGS_AT(esi, REGS_ESI);
BIOSREGS_AT(ebp, REGS_EBP);
BIOSREGS_AT(ebx, REGS_EBX);
BIOSREGS_AT(edx, REGS_EDX);
BIOSREGS_AT(ecx, REGS_ECX);
BIOSREGS_AT(eax, REGS_EAX);
BIOSREGS_AT(fs, REGS_FS);
BIOSREGS_AT(gs, REGS_GS);
BIOSREGS_AT(ds, REGS_DS);
BIOSREGS_AT(es, REGS_ES);
BIOSREGS_AT(flags, REGS_FLAGS);
#undef BIOSREGS_AT
static_assert(sizeof(struct biosregs) == REGS_SIZE, "biosregs is REGS_SIZE bytes");

enum {
    X86_CF = 0x0001,
    X86_ZF = 0x0040,
    X86_IF = 0x0200,
};

// Issues INT int_no with the registers of *in (DS and ES included; FS and
// GS are not passed) and stores the registers and flags that come back in
// *out, which may be NULL.  Safe from the foreground only: it patches the
// vector number into its own INT instruction.
extern "C" void intcall(uint8_t int_no, const struct biosregs *in, struct biosregs *out);

// A register block with DS and ES set to our segment, everything else zero.
void initregs(struct biosregs *regs);
