// What the end-to-end tests look at in a running DOS: the text screen, some
// glyphs of the character generator, the BIOS cursor and character height,
// the hardware cursor registers and the five vectors VORTEL hooks.  Taken in
// one piece with interrupts off, so a tick cannot change it half-way.
#pragma once
#include "dos/types.h"

enum {
    SNAP_COLUMNS = 80,
    SNAP_ROWS = 25,
    SNAP_MAX_GLYPHS = 6,
    SNAP_VECTORS = 5,
};

// The vectors in the order the dump lists them.
extern const uint8_t snap_vector_numbers[SNAP_VECTORS];

struct snapshot {
    uint16_t ticks;                 // 0040:006C, low word of the tick count
    uint8_t video_mode;             // 0040:0049
    uint8_t columns;                // 0040:004A
    uint8_t cursor_row, cursor_col; // 0040:0051, 0040:0050 (page 0)
    uint8_t char_height;            // 0040:0085
    uint16_t bda_cursor_shape;      // 0040:0060, the last shape set through the BIOS
    uint8_t crtc_cursor_start;      // CRTC 0Ah (bit 5: cursor off)
    uint8_t crtc_cursor_end;        // CRTC 0Bh
    farptr_t vectors[SNAP_VECTORS];
    uint8_t glyph_count;
    uint8_t glyph_codes[SNAP_MAX_GLYPHS];
    uint8_t glyphs[SNAP_MAX_GLYPHS][32];
    uint8_t screen[SNAP_ROWS * SNAP_COLUMNS * 2];   // character, attribute
};

// Fills *s; `codes` names the glyphs to copy out of plane 2.
void take_snapshot(struct snapshot *s, const uint8_t *codes, uint8_t count);
