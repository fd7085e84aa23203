// Mapping VGA plane 2 (the character generator) in and out of the CPU's
// view at A000h while the adapter stays in text mode.
#pragma once
#include "dos/types.h"

enum { FONT_SEGMENT = 0xa000, GLYPH_SLOT_SHIFT = 5, GLYPH_SLOT_BYTES = 1 << GLYPH_SLOT_SHIFT };

void open_font_plane(void);
void close_font_plane(void);
