// The live preview: one frame shown as the glyph of character 255.
#pragma once
#include "dos/types.h"

enum { PREVIEW_CHAR = 255 };

// Copies rows 0..num-1 of frame cur_char_num of the table into the top of
// character 255's glyph; the rows below num keep what they held.
void remap(const uint8_t *cursor, int16_t cur_char_num, int16_t num);
