// Text screen cells as the tick and the hooks see them.  A cell offset is
// (row x columns + col) x 2 in 16 bits, so a row above row 0 wraps to the
// end of the segment; every access refuses offsets of 8000h and above
// (sign set), which keeps it inside the colour text window B800:0000-7FFF.
#pragma once
#include "vortel/state.h"
#include "dos/bda.h"
#include "dos/irq_layout.h"

enum {
    // The largest height whose rows fit a glyph slot.
    GLYPH_ROWS = 32,
};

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
