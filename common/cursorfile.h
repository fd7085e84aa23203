// The cursor file that KESTLAN writes and VORTEL reads: one count byte N,
// then N frames of 16 rows, then N frames of 8 rows; no header or trailer.
// Each byte is one scan line, bit 7 the leftmost pixel.
#pragma once
#include "dos/types.h"

enum {
    CURSOR_FILE_ROWS16 = 16,
    CURSOR_FILE_ROWS8 = 8,
    CURSOR_FILE_FRAME_BYTES = CURSOR_FILE_ROWS16 + CURSOR_FILE_ROWS8,
};

// Offset of the 16-row part, and of the 8-row part for a file of n frames.
static inline uint16_t cursor_file_rows16_offset(void) { return 1; }
static inline uint16_t cursor_file_rows8_offset(uint8_t n) { return 1 + CURSOR_FILE_ROWS16 * n; }
static inline uint16_t cursor_file_length(uint8_t n) { return 1 + CURSOR_FILE_FRAME_BYTES * n; }
