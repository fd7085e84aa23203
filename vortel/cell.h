// Text screen cells as the tick and the hooks see them: the cell offset of a
// row and column in segment B800h, and the limits that keep every access
// inside the colour text window B800:0000-7FFF.
#pragma once
#include "vortel/state.h"
#include "dos/bda.h"
#include "dos/irq_layout.h"
#include "dos/farmem.h"

enum {
    // The largest height whose rows fit a glyph slot.
    GLYPH_ROWS = 32,
};

// (row x columns + col) x 2 in 16 bits, so a row above row 0 wraps to the
// end of the segment, where cell_in_window refuses it.
static inline uint16_t cell_offset(uint16_t row, uint8_t col, uint8_t width)
{
    return (uint16_t)((uint16_t)(row * width + col) << 1);
}

// Cell offsets are even, so a cell that starts in the window ends in it.
static inline bool cell_in_window(uint16_t off)
{
    return off < TEXT_WINDOW_END;
}

// If the cell at `off` holds the cursor character, the covered character
// goes back, and with a cursor colour set its own foreground too.  A cell
// outside the text window is left alone.  FS must hold the text segment.
static inline void restore_cell_at(uint16_t off)
{
    if (!cell_in_window(off) || rdfs8(off) != remap_char)
        return;
    wrfs8(off, character);
    if (attr)
        wrfs8(off + 1, (uint8_t)((rdfs8(off + 1) & 0xf0) + old_attr));
}

// For the hooks' assembly, with DS:BX at a cell in the text window: if it
// holds the cursor character, the covered character goes back and the cell
// no longer counts as drawn; otherwise on to the next label 1.  AL changes.
// Spelt out in assembly strings with IRQ_STR(PUT_BACK_CHARACTER_AT_BX).
#define PUT_BACK_CHARACTER_AT_BX                                        \
        movb    (%bx), %al ;                                            \
        cmpb    %cs:remap_char, %al ;                                   \
        jne     1f ;                                                    \
        movb    %cs:character, %al ;                                    \
        movb    %al, (%bx) ;                                            \
        movb    $0, %cs:drawn

// restore_cell_at on the cell that `y` addresses.
extern "C" void restore_cell(void);

// restore_cell_at on the tracked cell (none before a position is tracked),
// in assembly for the video hook's entry, which shares it.
static inline void restore_tracked_cell(void)
{
    asm volatile("callw restore_tracked_near" : : : "memory", "cc");
}
