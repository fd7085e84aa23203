// Definitions and defaults of the resident state, with the six built-in
// frames: a short S-shaped bar turning half a circle about its centre.
#include "vortel/state.h"

// The 16-row frames hold the 8-row ones in rows 4 to 11.
#define F16(a, b, c, d, e, f, g, h) 0, 0, 0, 0, a, b, c, d, e, f, g, h, 0, 0, 0, 0

uint8_t cursor1[FRAMES * ROWS16] = {
    F16(0x00, 0x60, 0xB0, 0x18, 0x18, 0x0D, 0x06, 0x00),
    F16(0x30, 0x58, 0x08, 0x18, 0x18, 0x10, 0x1A, 0x0C),
    F16(0x18, 0x08, 0x08, 0x18, 0x18, 0x10, 0x10, 0x18),
    F16(0x04, 0x02, 0x06, 0x1C, 0x38, 0x60, 0x40, 0x20),
    F16(0x00, 0x02, 0x01, 0x7B, 0xDE, 0x80, 0x40, 0x00),
    F16(0x00, 0x00, 0x00, 0xF9, 0x9F, 0x00, 0x00, 0x00),
};

uint8_t cursor2[FRAMES * ROWS8] = {
    0x00, 0x60, 0xB0, 0x18, 0x18, 0x0D, 0x06, 0x00,
    0x30, 0x58, 0x08, 0x18, 0x18, 0x10, 0x1A, 0x0C,
    0x18, 0x08, 0x08, 0x18, 0x18, 0x10, 0x10, 0x18,
    0x04, 0x02, 0x06, 0x1C, 0x38, 0x60, 0x40, 0x20,
    0x00, 0x02, 0x01, 0x7B, 0xDE, 0x80, 0x40, 0x00,
    0x00, 0x00, 0x00, 0xF9, 0x9F, 0x00, 0x00, 0x00,
};

uint8_t remap_char = 0xff;
uint8_t size = 6;
uint8_t cursor_row = 0xff;
uint8_t cursor_col = 0xff;
uint8_t old_attr = 0x07;
uint8_t attr = 0;
uint8_t dos_flag = 0;
uint8_t hooks_ready = 0;
uint8_t cur_char_num = 0;
uint8_t inverted = 0;
uint8_t invert_ok = 1;
uint8_t idle_wait = 0;
uint8_t frame_hold = 0;

// `win` and `switched_off` must be adjacent for `chain_only`: laid out here
// rather than left to the compiler's placement.
asm(R"(
        .pushsection .resident.data,"aw",@progbits
        .balign 2
        .globl  win, switched_off, chain_only
chain_only:
win:            .byte   0
switched_off:   .byte   0
        .popsection
)");

uint8_t unhooked;
uint8_t tracking;
uint8_t drawn;
uint16_t drawn_left, drawn_right, drawn_above;
uint8_t own_glyph[32];
uint8_t composed;
uint8_t old_mode;
uint16_t y;
uint16_t gax;
uint16_t ourpsp;
uint8_t old_cur_bottom, old_cur_top;
uint8_t gcl, gch;
uint8_t character;
uint8_t quiet_ticks, rate_ticks;
uint16_t last_keys;
farptr_t oldint10, oldint16, oldint29, oldint2f, oldtimer;
