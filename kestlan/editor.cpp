// The full-screen editor: the 16-line frame as an enlarged grid, its 8-line
// form beside it, a strip of every frame drawn in glyphs of its own, and a
// live preview that plays the animation as VORTEL would, one frame a tick,
// over a chosen character.  Keys come from the BIOS.  After each key only
// what changed is drawn again: the screen keeps a note of what it shows.
#include "kestlan/editor.h"
#include "kestlan/cursorread.h"
#include "kestlan/cursorwrite.h"
#include "kestlan/design.h"
#include "kestlan/keys.h"
#include "kestlan/mouse.h"
#include "kestlan/resident.h"
#include "kestlan/say.h"
#include "kestlan/screen.h"
#include "common/builtin_frames.h"
#include "dos/farmem.h"
#include "dos/services.h"
#include "dos/stdio.h"

// Ctrl+Break while the editor runs: DOS would end the program at its next
// call (saving, with BREAK ON) and leave the editor's screen and glyphs
// behind.  This handler tells DOS to go on; DOS puts the program's own
// INT 23h vector back when it ends.
asm(R"(
        .pushsection .text.ignore_break,"ax",@progbits
        .code16
ignore_break:
        iretw
        .code16gcc
        .popsection
)");
extern "C" char ignore_break[];

extern "C" void *memcpy(void *dst, const void *src, size_t n);

namespace {

// 1-3 are the dialogue's, 4 the start-up's.
enum { EXIT_LEFT = 0, EXIT_NO_TEXT_MODE = 5, EXIT_BAD_NAME = 6 };

// Where things are on the screen.
enum {
    TITLE_ROW = 0,
    GRID_TOP = 2,                 // first pixel row of both grids
    GRID16_LEFT = 3, GRID8_LEFT = 25,
    PANE_LEFT = 45,               // the text beside the grids
    PREVIEW_ROW = 2, PREVIEW_COL = 74,
    STRIP_ROW = 19, STRIP_LEFT = 10, STRIP_STEP = 3,
    MESSAGE_ROW = 20, HELP_ROW = 21,
    PANE_RIGHT = SCREEN_COLS - 1,
};

enum : uint8_t {
    ATTR_TEXT = 0x07, ATTR_BRIGHT = 0x0f, ATTR_TITLE = 0x70, ATTR_MESSAGE = 0x0e,
    ATTR_HELP = 0x03, ATTR_BOX = 0x08, ATTR_MARK = 0x0e,
    ATTR_PIXEL_ON = 0x0f, ATTR_PIXEL_OFF = 0x08, ATTR_CURSOR_ON = 0x4e, ATTR_CURSOR_OFF = 0x4f,
};

enum : uint8_t {
    BOX_TL = 0xda, BOX_TR = 0xbf, BOX_BL = 0xc0, BOX_BR = 0xd9, BOX_H = 0xc4, BOX_V = 0xb3,
    FULL_BLOCK = 0xdb, MIDDLE_DOT = 0xfa, MARK_LEFT = 0x10, MARK_RIGHT = 0x11,
};

// The glyph slots the editor borrows: one per frame of the strip and one
// for the preview, from 80h upward (accented letters the editor never
// shows), leaving out the resident VORTEL's cursor character.
enum { SLOTS = EDIT_FRAMES + 1, PREVIEW_SLOT = EDIT_FRAMES, FIRST_SLOT = 0x80 };

// Ctrl+L: the whole screen drawn again, as after a program wrote over it.
enum : uint8_t { CH_REDRAW = 0x0c };

// An undo step keeps what the change took away, never a whole design:
// the frame's old rows, or where frames came in.
enum { UNDO_STEPS = 24 };
enum step_kind : uint8_t {
    STEP_FRAME,       // frame `at` had `bytes`
    STEP_INSERTED,    // `n` frames came in at `at`
    STEP_REMOVED,     // frame `at`, with `bytes`, was removed
    STEP_BUILTIN,     // the built-in frames replaced one blank frame
};
struct undo_step {
    uint8_t kind, at, n;
    uint8_t frame;                // the frame being edited before the change
    bool own8;
    uint8_t bytes[FRAME_BYTES];
};

const char *file_name;           // the command line's word, or name_typed after F4
char name_typed[65];
design d, saved;                  // being edited; as last saved or loaded
text_screen scr;
vortel_status vortel;
int frame, pixel_x, pixel_y;      // the edit cursor
bool in_grid8;                    // the cursor is in the 8-line grid
uint8_t covered = 'A';            // the preview shows the cursor over this
uint8_t covered_glyph[GLYPH_MAX_ROWS];  // its glyph as the font had it
uint8_t preview_frame;
uint16_t last_tick;
const char *message = "";
enum { MESSAGE_WIDTH = SCREEN_COLS - 2 };    // columns 1 to 78 of the message line
char message_buf[MESSAGE_WIDTH + 1];

bool have_mouse;
uint8_t slot_code[SLOTS];
uint8_t slot_saved[SLOTS][GLYPH_MAX_ROWS];

undo_step undo_ring[UNDO_STEPS];
int undo_top, undo_depth;

// What the screen and the borrowed glyphs show now.  Each part is drawn
// again when what it shows differs from what it should show.
struct shown_grid {
    uint8_t rows[CURSOR_FILE_ROWS16];
    int8_t cursor_x, cursor_y;        // -1: the edit cursor is not in this grid
};
struct shown_screen {
    bool valid;                       // false: nothing is known, draw everything
    bool changed;
    uint8_t frame, count, covered;
    bool own8;
    int8_t cursor_grid, cursor_x, cursor_y;
    vortel_status vortel;
    char name[sizeof name_typed];
    char message[sizeof message_buf];
    bool message_valid;               // false: something else was written there
    shown_grid grid16, grid8;
    uint8_t strip_glyphs;             // strip glyphs 0 to this-1 are composed
    uint8_t strip_rows[EDIT_FRAMES][CURSOR_FILE_ROWS16];  // from these rows
    bool preview_valid;
    uint8_t preview_frame, preview_covered;
    uint8_t preview_rows[CURSOR_FILE_ROWS16];
} shown;

// ---- messages -------------------------------------------------------------

int length(const char *s)
{
    int n = 0;
    while (s[n])
        n++;
    return n;
}

// A message of words and file names, the names being parts 1, 3, ...  When
// it is wider than the message line, each name too long for its share of
// the room keeps its end (the file's own name) after "...", so that the
// words around it stay whole; words alone too wide end at a blank.
void say_parts(const char *const *parts, int count)
{
    int words = 0, names = 0, longest = 0;
    for (int i = 0; i < count; i++) {
        int n = length(parts[i]);
        if (i % 2) {
            names++;
            longest = n > longest ? n : longest;
        } else {
            words += n;
        }
    }
    int share = names ? (MESSAGE_WIDTH - words) / names : 0;
    bool fits = true;
    for (int i = 1; i < count; i += 2)
        fits &= length(parts[i]) <= share;
    char *p = message_buf, *end = message_buf + MESSAGE_WIDTH;
    bool cut = false;
    for (int i = 0; i < count; i++) {
        const char *c = parts[i];
        int n = length(c);
        if (i % 2 && !fits && n > share && share > 3) {
            for (const char *dots = "..."; *dots; dots++)
                *p++ = *dots;
            c += n - (share - 3);
        }
        for (; *c && p < end; c++)
            *p++ = *c;
        cut |= *c != 0;
    }
    if (cut) {
        while (p > message_buf && *p != ' ')
            p--;
        if (p == message_buf)
            p = end;
    }
    *p = 0;
    message = message_buf;
}

void say_about(const char *before, const char *name, const char *after)
{
    const char *parts[] = {before, name, after};
    say_parts(parts, 3);
}

void say_about_file(const char *before, const char *after)
{
    say_about(before, file_name, after);
}

// ---- glyphs -----------------------------------------------------------------

void choose_slots(void)
{
    int code = FIRST_SLOT;
    for (int i = 0; i < SLOTS; i++, code++) {
        if (vortel.known && code == vortel.remap_char)
            code++;
        slot_code[i] = uint8_t(code);
        read_glyph(slot_code[i], slot_saved[i]);
    }
}

void give_slots_back(void)
{
    for (int i = 0; i < SLOTS; i++)
        write_glyph(slot_code[i], slot_saved[i]);
}

// The glyph of `code` as the font had it before the editor borrowed slots.
void original_glyph(uint8_t code, uint8_t *rows)
{
    for (int i = 0; i < SLOTS; i++)
        if (slot_code[i] == code) {
            memcpy(rows, slot_saved[i], GLYPH_MAX_ROWS);
            return;
        }
    read_glyph(code, rows);
}

// The form VORTEL shows at this character height: the 16-line one on a
// 16-line font, the 8-line one on every other.
int glyph_form_rows(void)
{
    return scr.char_height == CURSOR_FILE_ROWS16 ? CURSOR_FILE_ROWS16 : CURSOR_FILE_ROWS8;
}
const uint8_t *glyph_form(int f)
{
    return scr.char_height == CURSOR_FILE_ROWS16 ? frame16(&d, f) : frame8(&d, f);
}

// The first row of the cell that the form covers: the 8-line form lies
// over the bottom rows.
int glyph_form_top(void)
{
    int h = scr.char_height > GLYPH_MAX_ROWS ? int(GLYPH_MAX_ROWS) : scr.char_height;
    int n = glyph_form_rows();
    return h > n ? h - n : 0;
}

// What VORTEL draws for frame f over a glyph: the form for this height,
// laid over its rows of the cell.
void compose(int f, uint8_t *glyph)
{
    const uint8_t *rows = glyph_form(f);
    int n = glyph_form_rows(), first = glyph_form_top();
    for (int r = 0; r < n && first + r < GLYPH_MAX_ROWS; r++)
        glyph[first + r] |= rows[r];
}

void choose_covered_glyph(uint8_t code)
{
    covered = code;
    original_glyph(code, covered_glyph);
}

// The strip's glyphs whose frames changed since they were composed.
void draw_strip_glyphs(bool all)
{
    int n = glyph_form_rows();
    for (int f = 0; f < d.count; f++) {
        const uint8_t *rows = glyph_form(f);
        if (!all && f < shown.strip_glyphs && bytes_same(rows, shown.strip_rows[f], n))
            continue;
        uint8_t g[GLYPH_MAX_ROWS] = {};
        compose(f, g);
        write_glyph(slot_code[f], g);
        memcpy(shown.strip_rows[f], rows, n);
    }
    shown.strip_glyphs = d.count;
}

// The preview's glyph, when its frame, that frame's rows or the covered
// character changed.
void draw_preview_glyph(void)
{
    const uint8_t *rows = glyph_form(preview_frame);
    int n = glyph_form_rows();
    if (shown.preview_valid && shown.preview_frame == preview_frame && shown.preview_covered == covered &&
        bytes_same(rows, shown.preview_rows, n))
        return;
    uint8_t g[GLYPH_MAX_ROWS];
    if (shown.preview_valid && shown.preview_covered == covered) {
        // The rows the frame does not cover already hold the covered glyph.
        int first = glyph_form_top();
        for (int r = 0; r < n; r++)
            g[r] = uint8_t(covered_glyph[first + r] | rows[r]);
        write_glyph_rows(slot_code[PREVIEW_SLOT], first, g, n);
    } else {
        memcpy(g, covered_glyph, sizeof g);
        compose(preview_frame, g);
        write_glyph(slot_code[PREVIEW_SLOT], g);
    }
    shown.preview_valid = true;
    shown.preview_frame = preview_frame;
    shown.preview_covered = covered;
    memcpy(shown.preview_rows, rows, n);
}

// One frame a tick, however many ticks a long command let pass.
void follow_ticks(void)
{
    uint16_t now = bios_ticks();
    if (now == last_tick)
        return;
    preview_frame = uint8_t((preview_frame + uint16_t(now - last_tick)) % d.count);
    last_tick = now;
    // VORTEL's tick may have switched its cursor back on: off again before
    // its next tick could draw it into the editor's screen.
    if (vortel.resident)
        screen_hide_cursor_again();
    draw_preview_glyph();
}

// ---- drawing ------------------------------------------------------------------

bool same_text(const char *a, const char *b)
{
    for (; *a == *b; a++, b++)
        if (!*a)
            return true;
    return false;
}

void copy_text(char *to, const char *from, int size)
{
    for (char *end = to + size - 1; *from && to < end;)
        *to++ = *from++;
    *to = 0;
}

// Text, then blanks up to column `right`.
void put_line(int row, int col, const char *text, int right, uint8_t attr)
{
    col = put_text(row, col, text, attr);
    fill_row(row, col, right + 1 - col, ' ', attr);
}

void draw_box(int top, int left, int bottom, int right, const char *title)
{
    put_cell(top, left, BOX_TL, ATTR_BOX);
    fill_row(top, left + 1, right - left - 1, BOX_H, ATTR_BOX);
    put_cell(top, right, BOX_TR, ATTR_BOX);
    for (int r = top + 1; r < bottom; r++) {
        put_cell(r, left, BOX_V, ATTR_BOX);
        put_cell(r, right, BOX_V, ATTR_BOX);
    }
    put_cell(bottom, left, BOX_BL, ATTR_BOX);
    fill_row(bottom, left + 1, right - left - 1, BOX_H, ATTR_BOX);
    put_cell(bottom, right, BOX_BR, ATTR_BOX);
    put_text(top, left + 2, title, ATTR_TEXT);
}

// One pixel row of a grid, each pixel two cells wide: a lit one a block, a
// dark one a dot; cursor_x is the edit cursor's column, or -1.
void draw_grid_row(uint8_t bits, int y, int left, int cursor_x)
{
    uint16_t cells[16];
    for (int x = 0; x < 8; x++, bits = uint8_t(bits << 1)) {
        bool on = bits & 0x80, here = x == cursor_x;
        uint16_t attr = uint16_t((on ? (here ? ATTR_CURSOR_ON : ATTR_PIXEL_ON)
                                     : (here ? ATTR_CURSOR_OFF : ATTR_PIXEL_OFF)) << 8);
        cells[2 * x] = uint16_t(attr | (on ? FULL_BLOCK : MIDDLE_DOT));
        cells[2 * x + 1] = uint16_t(attr | (on ? uint8_t(FULL_BLOCK) : uint8_t(' ')));
    }
    put_cells(GRID_TOP + y, left, cells, 16);
}

// The rows whose pixels changed, and those the edit cursor left or entered.
void draw_grid(const uint8_t *rows, int n, int left, bool has_cursor, shown_grid *s, bool all)
{
    int cx = has_cursor ? pixel_x : -1, cy = has_cursor ? pixel_y : -1;
    bool cursor_same = cx == s->cursor_x && cy == s->cursor_y;
    if (!all && cursor_same && bytes_same(rows, s->rows, n))
        return;
    for (int y = 0; y < n; y++) {
        bool cursor_row = y == cy || y == s->cursor_y;
        if (all || rows[y] != s->rows[y] || (cursor_row && !cursor_same))
            draw_grid_row(rows[y], y, left, y == cy ? cx : -1);
    }
    memcpy(s->rows, rows, n);
    s->cursor_x = int8_t(cx);
    s->cursor_y = int8_t(cy);
}

void draw_title(bool changed)
{
    fill_row(TITLE_ROW, 0, SCREEN_COLS, ' ', ATTR_TITLE);
    int col = put_text(TITLE_ROW, 1, "KESTLAN  ", ATTR_TITLE);
    col = put_text(TITLE_ROW, col, file_name, ATTR_TITLE);
    if (changed)
        put_text(TITLE_ROW, col, "  (changed)", ATTR_TITLE);
    col = put_text(TITLE_ROW, 56, "frame ", ATTR_TITLE);
    col = put_number(TITLE_ROW, col, frame + 1, ATTR_TITLE);
    col = put_text(TITLE_ROW, col, " of ", ATTR_TITLE);
    put_number(TITLE_ROW, col, d.count, ATTR_TITLE);
}

// Whether the 8-line form follows the 16-line one: in the grid's frame and
// in words beside it.
void draw_own8(bool own)
{
    int top = GRID_TOP - 1, left = GRID8_LEFT - 2;
    fill_row(top, left + 1, 18, BOX_H, ATTR_BOX);
    put_text(top, left + 2, own ? "8 lines: own" : "8 lines: follows", ATTR_TEXT);
    put_line(PREVIEW_ROW + 11, PANE_LEFT, own ? "8-line form: own (D derives again)"
                                              : "8-line form follows the 16-line one",
             PANE_RIGHT, ATTR_TEXT);
}

void draw_covered(void)
{
    int col = put_text(PREVIEW_ROW, PANE_LEFT, "Live preview over ", ATTR_TEXT);
    put_cell(PREVIEW_ROW, col, covered, ATTR_BRIGHT);
}

void draw_vortel(void)
{
    put_line(PREVIEW_ROW + 4, PANE_LEFT,
             !vortel.resident ? "VORTEL is not resident"
             : vortel.known   ? "VORTEL is resident (R)"
                              : "VORTEL is resident, older (R)",
             PANE_RIGHT, ATTR_TEXT);
    fill_row(PREVIEW_ROW + 5, PANE_LEFT, PANE_RIGHT + 1 - PANE_LEFT, ' ', ATTR_TEXT);
    if (vortel.known) {
        int col = put_text(PREVIEW_ROW + 5, PANE_LEFT, "its cursor character: ", ATTR_TEXT);
        put_number(PREVIEW_ROW + 5, col, vortel.remap_char, ATTR_TEXT);
    }
}

void draw_cursor_place(void)
{
    int row = PREVIEW_ROW + 7;
    int col = put_text(row, PANE_LEFT, in_grid8 ? "8-line grid" : "16-line grid", ATTR_TEXT);
    col = put_text(row, col, ", column ", ATTR_TEXT);
    col = put_number(row, col, pixel_x + 1, ATTR_TEXT);
    col = put_text(row, col, ", line ", ATTR_TEXT);
    col = put_number(row, col, pixel_y + 1, ATTR_TEXT);
    fill_row(row, col, PANE_RIGHT + 1 - col, ' ', ATTR_TEXT);
}

void draw_strip(void)
{
    uint16_t cells[EDIT_FRAMES * STRIP_STEP];
    for (int f = 0; f < EDIT_FRAMES; f++) {
        bool current = f == frame;
        uint16_t mark = uint16_t(ATTR_MARK << 8);
        cells[f * STRIP_STEP] = uint16_t(mark | (current ? uint8_t(MARK_LEFT) : uint8_t(' ')));
        cells[f * STRIP_STEP + 1] = uint16_t((current ? ATTR_BRIGHT : ATTR_TEXT) << 8 |
                                             (f < d.count ? slot_code[f] : ' '));
        cells[f * STRIP_STEP + 2] = uint16_t(mark | (current ? uint8_t(MARK_RIGHT) : uint8_t(' ')));
    }
    put_cells(STRIP_ROW, STRIP_LEFT - 1, cells, EDIT_FRAMES * STRIP_STEP);
}

void draw_help(void)
{
    static const char *const lines[] = {
        "Arrows move  Space toggle  Enter set  BkSp clear  U undo  F2 save  F4 save as",
        "PgUp PgDn Tab frame  Ins add  Del remove (U brings it back)  C copy previous",
        "Ctrl+arrows shift  M mirror  F flip  I invert  E erase  D 8 lines follow again",
        "B built-in frames  Esc leave  R: VORTEL takes frames 1-10 and keeps them",
    };
    for (int i = 0; i < 4; i++) {
        fill_row(HELP_ROW + i, 0, SCREEN_COLS, ' ', ATTR_HELP);
        put_text(HELP_ROW + i, 1, lines[i], ATTR_HELP);
    }
}

void clear_screen(void)
{
    for (int r = 0; r < scr.rows; r++)
        fill_row(r, 0, SCREEN_COLS, ' ', ATTR_TEXT);
}

// What never changes while the editor runs.
void draw_fixed_parts(void)
{
    draw_box(GRID_TOP - 1, GRID16_LEFT - 2, GRID_TOP + CURSOR_FILE_ROWS16, GRID16_LEFT + 17, "16 lines");
    draw_box(GRID_TOP - 1, GRID8_LEFT - 2, GRID_TOP + CURSOR_FILE_ROWS8, GRID8_LEFT + 17, "");
    put_text(PREVIEW_ROW + 1, PANE_LEFT, "(F3: another character)", ATTR_TEXT);
    int col = put_number(PREVIEW_ROW + 2, PANE_LEFT, scr.char_height, ATTR_TEXT);
    put_text(PREVIEW_ROW + 2, col, scr.char_height == CURSOR_FILE_ROWS16 ? "-line font: 16-line frames"
                                                                         : "-line font: 8-line frames",
             ATTR_TEXT);
    if (have_mouse)
        put_text(PREVIEW_ROW + 9, PANE_LEFT, "Mouse: left sets, right clears", ATTR_TEXT);
    draw_box(PREVIEW_ROW - 1, PREVIEW_COL - 2, PREVIEW_ROW + 1, PREVIEW_COL + 2, "");
    put_cell(PREVIEW_ROW, PREVIEW_COL - 1, ' ', ATTR_TEXT);
    put_cell(PREVIEW_ROW, PREVIEW_COL, slot_code[PREVIEW_SLOT], ATTR_BRIGHT);
    put_cell(PREVIEW_ROW, PREVIEW_COL + 1, ' ', ATTR_TEXT);
    put_text(STRIP_ROW, 1, "Frames", ATTR_TEXT);
    draw_help();
}

// Brings the screen and the borrowed glyphs up to date: each part that
// shows something else than it should is drawn again (everything, the
// first time and after Ctrl+L).
void draw_all(void)
{
    bool all = !shown.valid;
    if (all) {
        clear_screen();
        draw_fixed_parts();
    }
    bool changed = !design_same(&d, &saved);
    if (all || changed != shown.changed || frame != shown.frame || d.count != shown.count ||
        !same_text(file_name, shown.name)) {
        draw_title(changed);
        shown.changed = changed;
        copy_text(shown.name, file_name, sizeof shown.name);
    }
    draw_grid(frame16(&d, frame), CURSOR_FILE_ROWS16, GRID16_LEFT, !in_grid8, &shown.grid16, all);
    draw_grid(frame8(&d, frame), CURSOR_FILE_ROWS8, GRID8_LEFT, in_grid8, &shown.grid8, all);
    bool own = own8(&d, frame);
    if (all || own != shown.own8) {
        draw_own8(own);
        shown.own8 = own;
    }
    if (all || covered != shown.covered) {
        draw_covered();
        shown.covered = covered;
    }
    if (all || vortel.resident != shown.vortel.resident || vortel.known != shown.vortel.known ||
        vortel.remap_char != shown.vortel.remap_char) {
        draw_vortel();
        shown.vortel = vortel;
    }
    if (all || in_grid8 != (shown.cursor_grid == 8) || pixel_x != shown.cursor_x || pixel_y != shown.cursor_y) {
        draw_cursor_place();
        shown.cursor_grid = in_grid8 ? 8 : 16;
        shown.cursor_x = int8_t(pixel_x);
        shown.cursor_y = int8_t(pixel_y);
    }
    if (all || frame != shown.frame || d.count != shown.count)
        draw_strip();
    shown.frame = uint8_t(frame);
    shown.count = d.count;
    draw_strip_glyphs(all);
    if (all)
        shown.preview_valid = false;
    draw_preview_glyph();
    if (all || !shown.message_valid || !same_text(message, shown.message)) {
        fill_row(MESSAGE_ROW, 0, SCREEN_COLS, ' ', ATTR_MESSAGE);
        put_text(MESSAGE_ROW, 1, message, ATTR_MESSAGE);
        copy_text(shown.message, message, sizeof shown.message);
        shown.message_valid = true;
    }
    shown.valid = true;
    mouse_show();
}

// ---- commands -------------------------------------------------------------------

undo_step *new_step(step_kind kind, int at)
{
    undo_step &s = undo_ring[undo_top];
    undo_top = (undo_top + 1) % UNDO_STEPS;
    if (undo_depth < UNDO_STEPS)
        undo_depth++;
    s.kind = kind;
    s.at = uint8_t(at);
    s.n = 1;
    s.frame = uint8_t(frame);
    return &s;
}

// Before frame f changes, or is removed.
void remember_frame(int f, step_kind kind = STEP_FRAME)
{
    undo_step *s = new_step(kind, f);
    design_frame_get(&d, f, s->bytes, &s->own8);
}

void undo(void)
{
    if (!undo_depth) {
        message = "Nothing to undo";
        return;
    }
    undo_top = (undo_top + UNDO_STEPS - 1) % UNDO_STEPS;
    undo_depth--;
    const undo_step &s = undo_ring[undo_top];
    switch (s.kind) {
    case STEP_FRAME:
        design_frame_put(&d, s.at, s.bytes, s.own8);
        break;
    case STEP_INSERTED:
        for (int i = 0; i < s.n; i++)
            design_remove(&d, s.at);
        break;
    case STEP_REMOVED:
        design_insert(&d, s.at);
        design_frame_put(&d, s.at, s.bytes, s.own8);
        break;
    case STEP_BUILTIN:
        design_blank(&d);
        break;
    }
    frame = s.frame;
}

uint8_t *cursor_rows(int *n)
{
    *n = in_grid8 ? CURSOR_FILE_ROWS8 : CURSOR_FILE_ROWS16;
    return in_grid8 ? frame8(&d, frame) : frame16(&d, frame);
}

// True when the pixel changed.
bool set_pixel(int how)           // 0 clear, 1 set, 2 toggle
{
    int n;
    uint8_t *row = cursor_rows(&n) + pixel_y;
    uint8_t bit = uint8_t(0x80 >> pixel_x);
    uint8_t now = how == 2 ? uint8_t(*row ^ bit) : how ? uint8_t(*row | bit) : uint8_t(*row & ~bit);
    if (now == *row)
        return false;
    remember_frame(frame);
    *row = now;
    design_rows_changed(&d, frame, in_grid8);
    return true;
}

// The cursor moves across both grids: right from the 16-line grid's last
// column into the 8-line grid, left back out of it.
void move(int dx, int dy)
{
    int rows = in_grid8 ? CURSOR_FILE_ROWS8 : CURSOR_FILE_ROWS16;
    pixel_y = (pixel_y + dy + rows) % rows;
    pixel_x += dx;
    if (pixel_x > 7) {
        if (in_grid8) {
            pixel_x = 7;
        } else {
            in_grid8 = true;
            pixel_x = 0;
            if (pixel_y >= CURSOR_FILE_ROWS8)
                pixel_y = CURSOR_FILE_ROWS8 - 1;
        }
    } else if (pixel_x < 0) {
        pixel_x = 0;
        if (in_grid8) {
            in_grid8 = false;
            pixel_x = 7;
        }
    }
}

void change_frame(int step)
{
    frame = (frame + step + d.count) % d.count;
}

void on_rows(void (*command)(uint8_t *, int))
{
    int n;
    uint8_t *rows = cursor_rows(&n);
    remember_frame(frame);
    command(rows, n);
    design_rows_changed(&d, frame, in_grid8);
}

void roll(int dx, int dy)
{
    int n;
    uint8_t *rows = cursor_rows(&n);
    remember_frame(frame);
    rows_roll(rows, n, dx, dy);
    design_rows_changed(&d, frame, in_grid8);
}

void add_frame(void)
{
    if (d.count == EDIT_FRAMES) {
        message = "20 frames is the most a design holds";
        return;
    }
    new_step(STEP_INSERTED, frame + 1);
    design_insert(&d, frame + 1);
    frame++;
}

void remove_frame(void)
{
    if (d.count == 1) {
        message = "The last frame stays";
        return;
    }
    remember_frame(frame, STEP_REMOVED);
    design_remove(&d, frame);
    if (frame == d.count)
        frame--;
    message = "Frame removed; U brings it back";
}

// B: VORTEL's six built-in frames.  They replace a lone blank frame (a
// new file), and go in after this frame otherwise, as many as fit.
void bring_in_builtin(void)
{
    if (design_is_blank(&d)) {
        new_step(STEP_BUILTIN, 0);
        design_builtin(&d);
        frame = 0;
        message = "VORTEL's built-in animation, six frames (U: back to the blank frame)";
        return;
    }
    if (d.count == EDIT_FRAMES) {
        message = "20 frames is the most a design holds";
        return;
    }
    undo_step *s = new_step(STEP_INSERTED, frame + 1);
    s->n = uint8_t(design_insert_builtin(&d, frame + 1));
    frame++;
    message = s->n == BUILTIN_FRAME_COUNT ? "VORTEL's built-in frames added after this one (U takes them out)"
                                          : "VORTEL's first built-in frames added, as many as fit (U takes them out)";
}

// True when it was written.  A failure leaves the design here and, but for
// a rename that DOS refused after the old file was gone, the old file as it
// was; the message says which.
bool save_as(const char *name)
{
    // DOS may put a critical error's question (a drive not ready) on the
    // screen, and scroll it: everything is drawn again afterwards.
    shown.valid = false;
    const cursor_save s = write_cursor_file(name, d.count, d.rows16, d.rows8);
    switch (s.result) {
    case CURSOR_SAVED:
        break;
    case CURSOR_BAD_NAME:
        say_about("Cannot save as ", name, ": no * or ? in a file name (F4: another name)");
        return false;
    case CURSOR_DEVICE:
        say_about("", name, " is a device, not a cursor file (F4: another name)");
        return false;
    case CURSOR_NOT_CREATED:
        if (s.had_old)
            say_about("Cannot create a new ", name, "; the old file is kept (F4: another name)");
        else
            say_about("Cannot create ", name, "; the design is still here (F4: another name)");
        return false;
    case CURSOR_NOT_WRITTEN:
        say_about("Cannot write all of ", name, s.had_old ? " (disk full?); the old file is kept"
                                                           : " (disk full?); F4: another name");
        return false;
    case CURSOR_TEMP_LEFT: {
        const char *parts[] = {"Cannot write all of ", name, " (disk full?); delete ", s.temp, ", it is incomplete"};
        say_parts(parts, 5);
        return false;
    }
    case CURSOR_NOT_REPLACED:
        say_about("Cannot replace ", name, " (read-only?); the old file is kept");
        return false;
    case CURSOR_IN_TEMP: {
        const char *parts[] = {"The design is saved in ", s.temp, ": it cannot be renamed to ", name, ""};
        say_parts(parts, 5);
        return false;
    }
    }
    memcpy(&saved, &d, sizeof d);
    const char *parts[] = {"Saved ", name, " (", frames_text(d.count), ")"};
    say_parts(parts, 5);
    return true;
}

void save(void)
{
    save_as(file_name);
}

// F4: a name typed on the message line; Enter saves under it, and it is the
// editor's file from then on, Esc gives up.
void save_under_new_name(void)
{
    char typed[sizeof name_typed];
    int len = 0;
    typed[0] = 0;
    shown.message_valid = false;      // the question goes on the message line
    for (;;) {
        mouse_hide();
        fill_row(MESSAGE_ROW, 0, SCREEN_COLS, ' ', ATTR_MESSAGE);
        int col = put_text(MESSAGE_ROW, 1, "Save as (Enter saves, Esc gives up): ", ATTR_MESSAGE);
        // A name longer than the room left shows its end, where the typing is.
        int room = SCREEN_COLS - 2 - col;
        col = put_text(MESSAGE_ROW, col, len > room ? typed + len - room : typed, ATTR_BRIGHT);
        put_cell(MESSAGE_ROW, col, '_', ATTR_MESSAGE);
        mouse_show();
        uint8_t c = uint8_t(read_key());
        if (c == CH_ESC)
            return;
        if (c == CH_ENTER && len)
            break;
        if (c == CH_BACKSPACE && len)
            typed[--len] = 0;
        else if (c > ' ' && c < 0x7f && len < int(sizeof typed) - 1) {
            typed[len++] = char(c);
            typed[len] = 0;
        }
    }
    if (save_as(typed)) {
        memcpy(name_typed, typed, sizeof typed);
        file_name = name_typed;
    }
}

void give_to_vortel(void)
{
    vortel = vortel_query();
    if (!vortel.resident) {
        message = "VORTEL is not resident";
        return;
    }
    vortel_take_frames(&d);
    static_assert(MUX_FRAMES == 10, "the message below names VORTEL's frame count");
    message = d.count > MUX_FRAMES ? "VORTEL took frames 1-10 (it holds 10) and keeps them after KESTLAN ends"
                                   : "VORTEL took the frames and keeps them after KESTLAN ends";
}

void choose_covered(void)
{
    message = "Preview: type the character to show the cursor over";
    draw_all();
    uint8_t ch = uint8_t(read_key());
    message = "";
    if (ch && ch != CH_ESC)
        choose_covered_glyph(ch);
}

// Esc: true when the editor may end.
bool may_leave(void)
{
    if (design_same(&d, &saved))
        return true;
    message = "Unsaved changes. Y: save and leave  N: leave without saving  Esc: stay";
    draw_all();
    uint8_t ch = uint8_t(read_key()) | 0x20;
    message = "";
    if (ch == 'n')
        return true;
    if (ch != 'y')
        return false;
    return save_as(file_name);
}

// The mouse: a held left button sets the pixel under the pointer, the
// right one clears it (so dragging paints), and the left button on the
// strip picks that frame.  True when anything changed.
bool follow_mouse(void)
{
    mouse_state ms = mouse_read();
    if (!ms.buttons)
        return false;
    int row = ms.row - GRID_TOP;
    int grid = -1, x = 0;
    if (row >= 0 && row < CURSOR_FILE_ROWS16 && ms.col >= GRID16_LEFT && ms.col < GRID16_LEFT + 16) {
        grid = 0;
        x = (ms.col - GRID16_LEFT) / 2;
    } else if (row >= 0 && row < CURSOR_FILE_ROWS8 && ms.col >= GRID8_LEFT && ms.col < GRID8_LEFT + 16) {
        grid = 1;
        x = (ms.col - GRID8_LEFT) / 2;
    }
    if (grid >= 0) {
        bool moved = pixel_x != x || pixel_y != row || in_grid8 != (grid == 1);
        pixel_x = x;
        pixel_y = row;
        in_grid8 = grid == 1;
        bool changed = set_pixel(ms.buttons & MOUSE_LEFT ? 1 : 0);
        return moved || changed;
    }
    int f = (ms.col - STRIP_LEFT + 1) / STRIP_STEP;
    if (ms.row == STRIP_ROW && (ms.buttons & MOUSE_LEFT) && ms.col >= STRIP_LEFT - 1 && f < d.count && f != frame) {
        frame = f;
        return true;
    }
    return false;
}

// One key; false when the editor ends.
bool command(uint16_t k)
{
    uint8_t ch = uint8_t(k);
    if (ch == CH_REDRAW) {
        shown.valid = false;
        return true;
    }
    message = "";
    switch (ch) {
    case 0:
        break;
    case ' ': set_pixel(2); return true;
    case CH_ENTER: set_pixel(1); return true;
    case CH_BACKSPACE: set_pixel(0); return true;
    case CH_TAB: change_frame(1); return true;
    case CH_ESC: return !may_leave();
    default:
        switch (ch | 0x20) {
        case 'c':
            if (frame == 0) {
                message = "Frame 1 has no previous frame";
                return true;
            }
            remember_frame(frame);
            design_copy_previous(&d, frame);
            return true;
        case 'm': on_rows(rows_mirror); return true;
        case 'f': on_rows(rows_flip); return true;
        case 'i': on_rows(rows_invert); return true;
        case 'e': on_rows(rows_clear); return true;
        case 'u': undo(); return true;
        case 'd':
            remember_frame(frame);
            design_derive8(&d, frame);
            return true;
        case 'b': bring_in_builtin(); return true;
        case 'r': give_to_vortel(); return true;
        }
        return true;
    }
    switch (k) {
    case KEY_UP: move(0, -1); break;
    case KEY_DOWN: move(0, 1); break;
    case KEY_LEFT: move(-1, 0); break;
    case KEY_RIGHT: move(1, 0); break;
    case KEY_CTRL_UP: roll(0, -1); break;
    case KEY_CTRL_DOWN: roll(0, 1); break;
    case KEY_CTRL_LEFT: roll(-1, 0); break;
    case KEY_CTRL_RIGHT: roll(1, 0); break;
    case KEY_PGDN: change_frame(1); break;
    case KEY_PGUP: case KEY_SHIFT_TAB: change_frame(-1); break;
    case KEY_INS: add_frame(); break;
    case KEY_DEL: remove_frame(); break;
    case KEY_F2: save(); break;
    case KEY_F3: choose_covered(); break;
    case KEY_F4: save_under_new_name(); break;
    }
    return true;
}

void load(void)
{
    load_result how;
    if (!read_cursor_file(file_name, &d, &how)) {
        // An empty page, as a new file is in any editor; the built-in
        // animation is one key (and one undo) away.
        design_blank(&d);
        // Nothing on disk yet: the first F2 makes the file.  Left as it
        // started, it is no change: Esc leaves without asking, and no
        // file is made.
        design_blank(&saved);
        say_about_file("New file ", ": one blank frame (B brings in VORTEL's built-in animation)");
        return;
    }
    memcpy(&saved, &d, sizeof d);
    switch (how) {
    case LOAD_WHOLE: say_about_file("Loaded ", ""); break;
    case LOAD_SHORT: say_about_file("", " ends early: the bytes it lacks are blank"); break;
    case LOAD_CUT: say_about_file("", " has more than 20 frames: the first 20 are here, F2 saves 20"); break;
    case LOAD_NO_FRAMES: say_about_file("", " holds no frames: one blank frame to start"); break;
    }
}

}  // namespace

int run_editor(const char *name)
{
    switch (check_cursor_name(name)) {
    case NAME_HAS_WILDCARD:
        say(stdout, "Cannot edit ", name, ": a file name cannot hold * or ?.");
        return EXIT_BAD_NAME;
    case NAME_IS_DEVICE:
        say(stdout, name, " is a device, not a cursor file.");
        return EXIT_BAD_NAME;
    case NAME_USABLE:
        break;
    }
    if (!screen_usable()) {
        printf("KESTLAN edits in an 80-column colour text mode only.\n");
        return EXIT_NO_TEXT_MODE;
    }
    file_name = name;
    dos_set_vector(0x23, make_farptr(get_cs(), uint16_t(uint32_t(ignore_break))));
    load();
    keys_open();
    vortel = vortel_query();
    screen_open(&scr);
    have_mouse = mouse_open();
    choose_slots();
    choose_covered_glyph(covered);
    last_tick = bios_ticks();
    draw_all();
    for (;;) {
        follow_ticks();
        if (follow_mouse()) {
            message = "";
            draw_all();
            continue;
        }
        if (!key_ready()) {
            wait_for_interrupt();
            continue;
        }
        if (!command(read_key()))
            break;
        preview_frame = uint8_t(preview_frame % d.count);
        draw_all();
    }
    mouse_close();
    give_slots_back();
    screen_close();
    return EXIT_LEFT;
}
