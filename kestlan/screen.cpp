// Cells go straight into the visible page at B800h (BDA 40:4E gives its
// start); the BIOS is used only for the cursor, which the editor hides.
//
// The cells as they were wait in the text window itself, in a part of it
// that no page on the screen shows: the colour window holds 32 KB, the
// screen at most 8,000 bytes (50 rows), so the copy costs no memory from
// DOS at any height.  It ends where the window ends, far from page 1, where
// some resident programs draw, unless it would meet the visible page or the
// row below it (where a resident VORTEL may put back a cell); then it starts
// at the window's start.
#include "kestlan/screen.h"
#include "kestlan/mouse.h"
#include "common/fontplane.h"
#include "dos/bda.h"
#include "dos/farmem.h"
#include "dos/services.h"

namespace {

enum : uint16_t {
    TEXT_SEGMENT = 0xb800,
    TEXT_WINDOW_BYTES = 0x8000,
    ROW_BYTES = SCREEN_COLS * 2,
    HIDDEN_CURSOR = 0x2000,
};

uint16_t page_start;
uint16_t saved_start;             // the copy's offset in the text window
uint8_t screen_rows;
cursor_info saved_cursor;

uint16_t cell_offset(int row, int col)
{
    return uint16_t(page_start + (row * SCREEN_COLS + col) * 2);
}

// Copies `bytes` (even) inside the text window.
void copy_cells(uint16_t to, uint16_t from, uint16_t bytes)
{
    set_fs(TEXT_SEGMENT);
    for (; bytes; bytes -= 2, to += 2, from += 2)
        wrfs16(to, rdfs16(from));
}

void set_cursor_position(uint8_t page, uint16_t pos)
{
    asm volatile("int $0x10" : : "a"(0x0200), "b"(uint16_t(page << 8)), "d"(pos) : "memory", "cc");
}

}  // namespace

bool screen_usable(void)
{
    uint8_t mode = peek8(BDA_SEGMENT, BDA_VIDEO_MODE);
    return (mode == 2 || mode == 3) && peek8(BDA_SEGMENT, BDA_COLUMNS) == SCREEN_COLS;
}

void screen_open(text_screen *s)
{
    uint8_t last = peek8(BDA_SEGMENT, BDA_LAST_ROW);
    screen_rows = last >= 24 ? uint8_t(last + 1) : 25;
    if (screen_rows > SCREEN_MAX_ROWS)
        screen_rows = SCREEN_MAX_ROWS;
    uint8_t page = peek8(BDA_SEGMENT, BDA_ACTIVE_PAGE);
    // Read before hiding: a resident VORTEL answers with the shape last asked for.
    saved_cursor = bios_get_cursor(page);
    // Hidden first, so that a resident VORTEL takes its drawn cursor off the
    // screen before the cells are saved.
    bios_set_cursor_shape(HIDDEN_CURSOR);
    page_start = peek16(BDA_SEGMENT, BDA_PAGE_START);
    const uint16_t bytes = uint16_t(screen_rows * ROW_BYTES);
    saved_start = uint16_t(TEXT_WINDOW_BYTES - bytes);
    if (uint32_t(page_start) + bytes + ROW_BYTES > saved_start)
        saved_start = 0;
    copy_cells(saved_start, page_start, bytes);
    s->rows = screen_rows;
    s->char_height = peek8(BDA_SEGMENT, BDA_LINE_MODE);
}

void screen_hide_cursor_again(void)
{
    bios_set_cursor_shape(HIDDEN_CURSOR);
}

void screen_close(void)
{
    copy_cells(page_start, saved_start, uint16_t(screen_rows * ROW_BYTES));
    uint8_t page = peek8(BDA_SEGMENT, BDA_ACTIVE_PAGE);
    set_cursor_position(page, saved_cursor.pos);
    bios_set_cursor_shape(saved_cursor.shape);
}

// Every writer below first makes sure the mouse pointer is off the screen
// (a driver's text pointer is a changed cell it puts back when hidden),
// then loads FS once for all its cells.
void put_cell(int row, int col, uint8_t ch, uint8_t attr)
{
    mouse_hide();
    poke16(TEXT_SEGMENT, cell_offset(row, col), uint16_t(attr << 8 | ch));
}

void put_cells(int row, int col, const uint16_t *cells, int n)
{
    mouse_hide();
    set_fs(TEXT_SEGMENT);
    for (uint16_t at = cell_offset(row, col); n; n--, at += 2)
        wrfs16(at, *cells++);
}

int put_text(int row, int col, const char *text, uint8_t attr)
{
    mouse_hide();
    set_fs(TEXT_SEGMENT);
    uint16_t at = cell_offset(row, col), high = uint16_t(attr << 8);
    for (; *text && col < SCREEN_COLS; text++, col++, at += 2)
        wrfs16(at, uint16_t(high | uint8_t(*text)));
    return col;
}

int put_number(int row, int col, int value, uint8_t attr)
{
    char digits[8];
    char *p = digits + sizeof digits - 1;
    unsigned v = value < 0 ? 0u - unsigned(value) : unsigned(value);
    *p = 0;
    do {
        *--p = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (value < 0)
        *--p = '-';
    return put_text(row, col, p, attr);
}

void fill_row(int row, int col, int width, uint8_t ch, uint8_t attr)
{
    mouse_hide();
    set_fs(TEXT_SEGMENT);
    uint16_t cell = uint16_t(attr << 8 | ch);
    for (uint16_t at = cell_offset(row, col); width > 0; width--, at += 2)
        wrfs16(at, cell);
}

// The font plane is mapped in with interrupts off, so that no handler can
// write the text screen while it is out of view.
void read_glyph(uint8_t code, uint8_t *rows)
{
    uint16_t base = uint16_t(code * GLYPH_SLOT_BYTES);
    cli();
    open_font_plane();
    set_fs(FONT_SEGMENT);
    for (int r = 0; r < GLYPH_MAX_ROWS; r++)
        rows[r] = rdfs8(uint16_t(base + r));
    close_font_plane();
    sti();
}

void write_glyph(uint8_t code, const uint8_t *rows)
{
    write_glyph_rows(code, 0, rows, GLYPH_MAX_ROWS);
}

void write_glyph_rows(uint8_t code, int first, const uint8_t *rows, int n)
{
    uint16_t at = uint16_t(code * GLYPH_SLOT_BYTES + first);
    cli();
    open_font_plane();
    set_fs(FONT_SEGMENT);
    for (; n; n--, at++)
        wrfs8(at, *rows++);
    close_font_plane();
    sti();
}
