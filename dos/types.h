// Fixed-width integer types for the freestanding -m16 DOS programs.
// (No host headers are used on the DOS side.)
#pragma once

typedef unsigned char      uint8_t;
typedef signed char        int8_t;
typedef unsigned short     uint16_t;
typedef signed short       int16_t;
typedef unsigned int       uint32_t;
typedef signed int         int32_t;
typedef unsigned int       size_t;

// A real-mode far address: offset in the low word, segment in the high word,
// the layout of an interrupt vector and of the operand of a far jump or call.
typedef uint32_t farptr_t;

constexpr farptr_t make_farptr(uint16_t seg, uint16_t off)
{
    return ((uint32_t)seg << 16) | off;
}
constexpr uint16_t farptr_seg(farptr_t p) { return (uint16_t)(p >> 16); }
constexpr uint16_t farptr_off(farptr_t p) { return (uint16_t)p; }

#ifndef NULL
#define NULL 0
#endif
