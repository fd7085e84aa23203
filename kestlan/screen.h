// The text screen and the font as the editor uses them: cells written
// straight into the visible page, the whole screen and the hardware cursor
// saved at the start and put back at the end, and glyph slots borrowed for
// the frame strip and the preview, each given back as it was.
#pragma once
#include "dos/types.h"

enum { SCREEN_COLS = 80, SCREEN_MAX_ROWS = 50, GLYPH_MAX_ROWS = 32 };

struct text_screen {
    uint8_t rows;         // rows the BIOS gives (25 or more), at most SCREEN_MAX_ROWS
    uint8_t char_height;  // scan lines per character (BDA 40:85)
};

// True in an 80-column colour text mode, the only place the editor draws.
bool screen_usable(void);
// Saves the cells (in the text window, beside the visible page), the cursor
// shape and position and hides the hardware cursor; fills `s`.
void screen_open(text_screen *s);
// Everything screen_open saved, back as it was.
void screen_close(void);
// Asks again for the hidden cursor.  A resident VORTEL reads the request as
// "cursor off", but switches its cursor on by itself on its first tick after
// installation (and after a change of character height).
void screen_hide_cursor_again(void);

// Cell writers; the first write after mouse_show() takes the
// mouse pointer off the screen.
void put_cell(int row, int col, uint8_t ch, uint8_t attr);
// n cells, each attribute << 8 | character.
void put_cells(int row, int col, const uint16_t *cells, int n);
// Writes the text and returns the column after it.
int put_text(int row, int col, const char *text, uint8_t attr);
int put_number(int row, int col, int value, uint8_t attr);
void fill_row(int row, int col, int width, uint8_t ch, uint8_t attr);

// Glyph slots: read or written whole (32 rows).
void read_glyph(uint8_t code, uint8_t *rows);
void write_glyph(uint8_t code, const uint8_t *rows);
// Rows first to first+n-1 of a glyph slot; the others stay.
void write_glyph_rows(uint8_t code, int first, const uint8_t *rows, int n);
