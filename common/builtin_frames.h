// The six built-in frames, a short S-shaped bar turning half a circle about
// its centre: the one place they are written.  Plain preprocessor data, so
// that the DOS programs (g++ -m16) and the host tests take the same bytes.
//
// BUILTIN_FRAMES(ROW) expands ROW(r0, ..., r7) once per frame, top scan line
// first, bit 7 the leftmost pixel.  The ROW forms below give the 8-row
// frames, the 16-row frames (the 8 rows in rows 4 to 11, blank around) and
// braced initialisers of both for two-dimensional arrays.
#pragma once

#define BUILTIN_FRAME_COUNT 6
#define BUILTIN_FRAME16_TOP 4   // row of a 16-row frame that holds row 0 of the 8

#define BUILTIN_FRAMES(ROW)                                 \
    ROW(0x00, 0x60, 0xB0, 0x18, 0x18, 0x0D, 0x06, 0x00)     \
    ROW(0x30, 0x58, 0x08, 0x18, 0x18, 0x10, 0x1A, 0x0C)     \
    ROW(0x18, 0x08, 0x08, 0x18, 0x18, 0x10, 0x10, 0x18)     \
    ROW(0x04, 0x02, 0x06, 0x1C, 0x38, 0x60, 0x40, 0x20)     \
    ROW(0x00, 0x02, 0x01, 0x7B, 0xDE, 0x80, 0x40, 0x00)     \
    ROW(0x00, 0x00, 0x00, 0xF9, 0x9F, 0x00, 0x00, 0x00)

#define BUILTIN_ROWS8(a, b, c, d, e, f, g, h) a, b, c, d, e, f, g, h,
#define BUILTIN_ROWS8_BRACED(a, b, c, d, e, f, g, h) {a, b, c, d, e, f, g, h},
#define BUILTIN_ROWS16(a, b, c, d, e, f, g, h) 0, 0, 0, 0, a, b, c, d, e, f, g, h, 0, 0, 0, 0,
#define BUILTIN_ROWS16_BRACED(a, b, c, d, e, f, g, h) {BUILTIN_ROWS16(a, b, c, d, e, f, g, h)},
