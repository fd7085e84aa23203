// The edit commands on frames and the reading of a cursor file's bytes.
#include "kestlan/design.h"
#include "common/frame8.h"
#include "common/builtin_frames.h"

extern "C" void *memset(void *dst, int c, size_t n);
extern "C" void *memcpy(void *dst, const void *src, size_t n);
extern "C" void *memmove(void *dst, const void *src, size_t n);

namespace {

// The built-in frames in their 8-line form; the 16-line form holds them
// lower down, as VORTEL's own tables do.
const uint8_t builtin8[BUILTIN_FRAME_COUNT * CURSOR_FILE_ROWS8] = {BUILTIN_FRAMES(BUILTIN_ROWS8)};

uint8_t roll_byte(uint8_t b, int dx)
{
    return dx > 0 ? uint8_t(b >> 1 | b << 7) : uint8_t(b << 1 | b >> 7);
}

uint8_t mirror_byte(uint8_t b)
{
    uint8_t m = 0;
    for (int i = 0; i < 8; i++, b >>= 1)
        m = uint8_t(m << 1 | (b & 1));
    return m;
}

}  // namespace

void design_blank(design *d)
{
    memset(d, 0, sizeof *d);
    d->count = 1;
}

void design_builtin(design *d)
{
    memset(d, 0, sizeof *d);
    d->count = BUILTIN_FRAME_COUNT;
    memcpy(d->rows8, builtin8, sizeof builtin8);
    for (int f = 0; f < BUILTIN_FRAME_COUNT; f++)
        memcpy(frame16(d, f) + BUILTIN_FRAME16_TOP, builtin8 + f * CURSOR_FILE_ROWS8, CURSOR_FILE_ROWS8);
}

void rows_roll(uint8_t *rows, int n, int dx, int dy)
{
    if (dx)
        for (int r = 0; r < n; r++)
            rows[r] = roll_byte(rows[r], dx);
    if (dy > 0) {
        uint8_t last = rows[n - 1];
        memmove(rows + 1, rows, n - 1);
        rows[0] = last;
    } else if (dy < 0) {
        uint8_t first = rows[0];
        memmove(rows, rows + 1, n - 1);
        rows[n - 1] = first;
    }
}

void rows_mirror(uint8_t *rows, int n)
{
    for (int r = 0; r < n; r++)
        rows[r] = mirror_byte(rows[r]);
}

void rows_flip(uint8_t *rows, int n)
{
    for (int r = 0, s = n - 1; r < s; r++, s--) {
        uint8_t t = rows[r];
        rows[r] = rows[s];
        rows[s] = t;
    }
}

void rows_invert(uint8_t *rows, int n)
{
    for (int r = 0; r < n; r++)
        rows[r] = uint8_t(~rows[r]);
}

void rows_clear(uint8_t *rows, int n)
{
    memset(rows, 0, n);
}

bool design_insert(design *d, int f)
{
    if (d->count >= EDIT_FRAMES)
        return false;
    int after = d->count - f - 1;          // frames that move up by one
    memmove(frame16(d, f + 2), frame16(d, f + 1), after * CURSOR_FILE_ROWS16);
    memmove(frame8(d, f + 2), frame8(d, f + 1), after * CURSOR_FILE_ROWS8);
    rows_clear(frame16(d, f + 1), CURSOR_FILE_ROWS16);
    rows_clear(frame8(d, f + 1), CURSOR_FILE_ROWS8);
    d->count++;
    return true;
}

bool design_remove(design *d, int f)
{
    if (d->count <= 1)
        return false;
    int after = d->count - f - 1;
    memmove(frame16(d, f), frame16(d, f + 1), after * CURSOR_FILE_ROWS16);
    memmove(frame8(d, f), frame8(d, f + 1), after * CURSOR_FILE_ROWS8);
    d->count--;
    rows_clear(frame16(d, d->count), CURSOR_FILE_ROWS16);
    rows_clear(frame8(d, d->count), CURSOR_FILE_ROWS8);
    return true;
}

bool design_copy_previous(design *d, int f)
{
    if (f == 0)
        return false;
    memcpy(frame16(d, f), frame16(d, f - 1), CURSOR_FILE_ROWS16);
    memcpy(frame8(d, f), frame8(d, f - 1), CURSOR_FILE_ROWS8);
    return true;
}

void design_derive8(design *d, int f)
{
    derive_rows8(frame16(d, f), frame8(d, f));
}

load_result design_from_file(design *d, const uint8_t *bytes, uint16_t len)
{
    memset(d, 0, sizeof *d);
    uint8_t n = len ? bytes[0] : 0;
    if (n == 0) {
        d->count = 1;
        return LOAD_NO_FRAMES;
    }
    d->count = n > EDIT_FRAMES ? uint8_t(EDIT_FRAMES) : n;
    uint16_t from16 = cursor_file_rows16_offset(), from8 = cursor_file_rows8_offset(n);
    for (uint16_t i = 0; i < d->count * CURSOR_FILE_ROWS16 && from16 + i < len; i++)
        d->rows16[i] = bytes[from16 + i];
    for (uint16_t i = 0; i < d->count * CURSOR_FILE_ROWS8 && from8 + i < len; i++)
        d->rows8[i] = bytes[from8 + i];
    if (n > EDIT_FRAMES)
        return LOAD_CUT;
    return len < cursor_file_length(n) ? LOAD_SHORT : LOAD_WHOLE;
}
