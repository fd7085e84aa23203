// Far memory and I/O port access for real-mode code.
//
// Far memory is reached through FS (set_fs, then rdfs8/wrfs8/...), or through
// the one-shot peek/poke helpers that load FS themselves.  An offset in a
// register goes through BX, SI or DI with 16-bit addressing: GCC's own -m16
// code would zero-extend it into a 32-bit register and address through that,
// an address-size prefix on every access.
#pragma once
#include "dos/types.h"

static inline void set_fs(uint16_t seg)
{
    asm volatile("movw %0, %%fs" : : "rm"(seg));
}
static inline uint16_t get_cs(void)
{
    uint16_t seg;
    asm("movw %%cs, %0" : "=rm"(seg));
    return seg;
}

// A constant offset goes into the instruction as a 16-bit displacement
// (4 bytes) instead of through a register loaded for it (10 bytes).
static inline uint8_t rdfs8(uint16_t off)
{
    uint8_t v;
    if (__builtin_constant_p(off))
        asm volatile("movb %%fs:%c1, %0" : "=q"(v) : "i"(off) : "memory");
    else
        asm volatile("movb %%fs:(%w1), %0" : "=q"(v) : "bSD"(off) : "memory");
    return v;
}
static inline uint16_t rdfs16(uint16_t off)
{
    uint16_t v;
    if (__builtin_constant_p(off))
        asm volatile("movw %%fs:%c1, %0" : "=r"(v) : "i"(off) : "memory");
    else
        asm volatile("movw %%fs:(%w1), %0" : "=r"(v) : "bSD"(off) : "memory");
    return v;
}
static inline uint32_t rdfs32(uint16_t off)
{
    uint32_t v;
    asm volatile("movl %%fs:(%w1), %0" : "=r"(v) : "bSD"(off) : "memory");
    return v;
}
static inline void wrfs8(uint16_t off, uint8_t v)
{
    if (__builtin_constant_p(off)) {
        asm volatile("movb %0, %%fs:%c1" : : "qi"(v), "i"(off) : "memory");
        return;
    }
    asm volatile("movb %0, %%fs:(%w1)" : : "qi"(v), "bSD"(off) : "memory");
}
static inline void wrfs16(uint16_t off, uint16_t v)
{
    if (__builtin_constant_p(off)) {
        asm volatile("movw %0, %%fs:%c1" : : "ri"(v), "i"(off) : "memory");
        return;
    }
    asm volatile("movw %0, %%fs:(%w1)" : : "ri"(v), "bSD"(off) : "memory");
}
static inline void wrfs32(uint16_t off, uint32_t v)
{
    asm volatile("movl %0, %%fs:(%w1)" : : "ri"(v), "bSD"(off) : "memory");
}

// Stores at a constant displacement from an offset in a register: a run of
// them around one base costs no address arithmetic between the stores.
static inline void wrfs8_at(uint16_t base, int8_t disp, uint8_t v)
{
    asm volatile("movb %0, %%fs:%c2(%w1)" : : "qi"(v), "bSD"(base), "i"(disp) : "memory");
}
static inline void wrfs16_at(uint16_t base, int8_t disp, uint16_t v)
{
    asm volatile("movw %0, %%fs:%c2(%w1)" : : "ri"(v), "bSD"(base), "i"(disp) : "memory");
}
static inline void wrfs32_at(uint16_t base, int8_t disp, uint32_t v)
{
    asm volatile("movl %0, %%fs:%c2(%w1)" : : "ri"(v), "bSD"(base), "i"(disp) : "memory");
}

static inline uint8_t peek8(uint16_t seg, uint16_t off)   { set_fs(seg); return rdfs8(off); }
static inline uint16_t peek16(uint16_t seg, uint16_t off) { set_fs(seg); return rdfs16(off); }
static inline uint32_t peek32(uint16_t seg, uint16_t off) { set_fs(seg); return rdfs32(off); }
static inline void poke8(uint16_t seg, uint16_t off, uint8_t v)   { set_fs(seg); wrfs8(off, v); }
static inline void poke16(uint16_t seg, uint16_t off, uint16_t v) { set_fs(seg); wrfs16(off, v); }

static inline void outb(uint16_t port, uint8_t v)
{
    asm volatile("outb %0, %1" : : "a"(v), "dN"(port));
}
static inline uint8_t inb(uint16_t port)
{
    uint8_t v;
    asm volatile("inb %1, %0" : "=a"(v) : "dN"(port));
    return v;
}

static inline void cli(void) { asm volatile("cli" : : : "memory"); }
static inline void sti(void) { asm volatile("sti" : : : "memory"); }
