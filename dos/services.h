// The PC BIOS and DOS services the programs rely on, one small inline
// function each.  They issue the INT directly, so they work from the
// foreground and from resident handlers alike (a call from a handler goes
// through the current vector, as any program's call would).
#pragma once
#include "dos/types.h"
#include "dos/bda.h"
#include "dos/farmem.h"

// ---- video BIOS, INT 10h ----------------------------------------------
// AL is the current video mode: some 386 BIOSes lock up on AH=01h with any
// other AL.
static inline void bios_set_cursor_shape(uint16_t cx)
{
    uint16_t ax = (uint16_t)(0x0100 | peek8(BDA_SEGMENT, BDA_VIDEO_MODE));
    asm volatile("int $0x10" : "+a"(ax) : "c"(cx) : "memory", "cc");
}

struct cursor_info { uint16_t shape, pos; };
static inline struct cursor_info bios_get_cursor(uint8_t page)
{
    struct cursor_info ci;
    uint16_t ax = 0x0300;
    asm volatile("int $0x10" : "+a"(ax), "=c"(ci.shape), "=d"(ci.pos) : "b"((uint16_t)(page << 8)) : "memory", "cc");
    return ci;
}

// ---- keyboard BIOS, INT 16h --------------------------------------------
static inline void bios_set_typematic(uint8_t delay, uint8_t rate)
{
    asm volatile("int $0x16" : : "a"(0x0305), "b"((uint16_t)((delay << 8) | rate)) : "memory", "cc");
}

// ---- DOS --------------------------------------------------------------
static inline void dos_fast_putc(uint8_t ch)                     // INT 29h
{
    asm volatile("int $0x29" : : "a"((uint16_t)ch) : "memory", "cc");
}

__attribute__((always_inline)) static inline farptr_t dos_get_vector(uint8_t n)                // AH=35h
{
    uint16_t seg, off;
    asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %0\n\tpopw %%es"
                 : "=r"(seg), "=b"(off) : "a"((uint16_t)(0x3500 | n)) : "memory", "cc");
    return make_farptr(seg, off);
}

static inline void dos_set_vector(uint8_t n, farptr_t handler)    // AH=25h
{
    asm volatile("pushw %%ds\n\tmovw %2, %%ds\n\tint $0x21\n\tpopw %%ds"
                 : : "a"((uint16_t)(0x2500 | n)), "d"(farptr_off(handler)),
                     "r"(farptr_seg(handler)) : "memory", "cc");
}

static inline uint16_t dos_get_psp(void)                          // AH=62h
{
    uint16_t bx;
    asm volatile("int $0x21" : "=b"(bx) : "a"(0x6200) : "memory", "cc");
    return bx;
}

static inline void dos_free(uint16_t seg)                         // AH=49h
{
    uint16_t ax = 0x4900;
    asm volatile("pushw %%es\n\tmovw %1, %%es\n\tint $0x21\n\tpopw %%es"
                 : "+a"(ax) : "r"(seg) : "memory", "cc");
}

[[noreturn]] static inline void dos_keep(uint16_t paragraphs, uint8_t status) // AH=31h
{
    asm volatile("int $0x21" : : "a"((uint16_t)(0x3100 | status)), "d"(paragraphs) : "memory");
    __builtin_unreachable();
}

[[noreturn]] static inline void dos_exit(uint8_t status)          // AH=4Ch
{
    asm volatile("int $0x21" : : "a"((uint16_t)(0x4c00 | status)) : "memory");
    __builtin_unreachable();
}

// File handles; -1 on failure.
static inline int dos_open(const char *name, uint8_t mode)        // AH=3Dh
{
    uint16_t ax = 0x3d00 | mode;
    uint8_t cf;
    asm volatile("int $0x21\n\tsetc %1"
                 : "+a"(ax), "=qm"(cf) : "d"((uint16_t)(uint32_t)name) : "memory", "cc");
    return cf ? -1 : ax;
}

static inline int dos_create(const char *name)                    // AH=3Ch
{
    uint16_t ax = 0x3c00;
    uint8_t cf;
    asm volatile("int $0x21\n\tsetc %1"
                 : "+a"(ax), "=qm"(cf) : "c"(0), "d"((uint16_t)(uint32_t)name) : "memory", "cc");
    return cf ? -1 : ax;
}

static inline int dos_read(uint16_t handle, void *buf, uint16_t count) // AH=3Fh
{
    uint16_t ax = 0x3f00;
    uint8_t cf;
    asm volatile("int $0x21\n\tsetc %1"
                 : "+a"(ax), "=qm"(cf)
                 : "b"(handle), "c"(count), "d"((uint16_t)(uint32_t)buf) : "memory", "cc");
    return cf ? -1 : ax;
}

static inline int dos_write(uint16_t handle, const void *buf, uint16_t count) // AH=40h
{
    uint16_t ax = 0x4000;
    uint8_t cf;
    asm volatile("int $0x21\n\tsetc %1"
                 : "+a"(ax), "=qm"(cf)
                 : "b"(handle), "c"(count), "d"((uint16_t)(uint32_t)buf) : "memory", "cc");
    return cf ? -1 : ax;
}

static inline int dos_close(uint16_t handle)                      // AH=3Eh
{
    uint16_t ax = 0x3e00;
    uint8_t cf;
    asm volatile("int $0x21\n\tsetc %1" : "+a"(ax), "=qm"(cf) : "b"(handle) : "memory", "cc");
    return cf ? -1 : 0;
}

static inline int dos_delete(const char *name)                    // AH=41h
{
    uint16_t ax = 0x4100;
    uint8_t cf;
    asm volatile("int $0x21\n\tsetc %1"
                 : "+a"(ax), "=qm"(cf) : "d"((uint16_t)(uint32_t)name) : "memory", "cc");
    return cf ? -1 : 0;
}

// Gives `from` the name `to`, which must not exist yet (DOS renames over
// nothing); DS and ES are both the program's own segment.
static inline int dos_rename(const char *from, const char *to)   // AH=56h
{
    uint16_t ax = 0x5600;
    uint8_t cf;
    asm volatile("pushw %%es\n\tpushw %%ds\n\tpopw %%es\n\tint $0x21\n\tpopw %%es\n\tsetc %1"
                 : "+a"(ax), "=qm"(cf)
                 : "d"((uint16_t)(uint32_t)from), "D"((uint16_t)(uint32_t)to) : "memory", "cc");
    return cf ? -1 : 0;
}

// Device information word of a handle (AX=4400h): bit 7 set for a device
// rather than a file, bit 0 set for the console input device; -1 on failure.
static inline int dos_device_info(uint16_t handle)
{
    uint16_t ax = 0x4400, dx;
    uint8_t cf;
    asm volatile("int $0x21\n\tsetc %1"
                 : "+a"(ax), "=qm"(cf), "=d"(dx) : "b"(handle) : "memory", "cc");
    return cf ? -1 : dx;
}

// PSP fields of the running program (DS = CS = PSP in a .COM).
static inline uint16_t psp_env_segment(void)
{
    uint16_t seg;
    asm volatile("movw 0x2c, %0" : "=r"(seg));
    return seg;
}
