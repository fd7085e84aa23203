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

bool bytes_same(const void *a, const void *b, size_t n)
{
    bool same;
    size_t words = n / 4, rest = n % 4;
    // CMP first: a count of 0 leaves the flags as they are.
    asm volatile("cmpl %%ecx, %%ecx\n\t"
                 "repe cmpsl\n\t"
                 "jne 1f\n\t"
                 "movl %k4, %%ecx\n\t"
                 "cmpl %%ecx, %%ecx\n\t"
                 "repe cmpsb\n"
                 "1:"
                 : "+S"(a), "+D"(b), "+c"(words), "=@ccz"(same)
                 : "r"(rest)
                 : "memory");
    return same;
}

bool design_is_blank(const design *d)
{
    static const uint8_t blank[FRAME_BYTES] = {};
    design *w = const_cast<design *>(d);
    return d->count == 1 && bytes_same(frame16(w, 0), blank, CURSOR_FILE_ROWS16) &&
           bytes_same(frame8(w, 0), blank, CURSOR_FILE_ROWS8);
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

void design_rows_changed(design *d, int f, bool in8)
{
    if (in8)
        d->own8 |= 1u << f;
    else if (!own8(d, f))
        design_derive8(d, f);
}

namespace {

// Bit `at` opened (clear) or closed in a mask of one bit a frame.
uint32_t bits_open(uint32_t bits, int at)
{
    uint32_t below = (1u << at) - 1;
    return (bits & below) | (bits & ~below) << 1;
}
uint32_t bits_close(uint32_t bits, int at)
{
    uint32_t below = (1u << at) - 1;
    return (bits & below) | (bits >> 1 & ~below);
}

}  // namespace

bool design_insert(design *d, int at)
{
    if (d->count >= EDIT_FRAMES)
        return false;
    int after = d->count - at;             // frames that move up by one
    memmove(frame16(d, at + 1), frame16(d, at), after * CURSOR_FILE_ROWS16);
    memmove(frame8(d, at + 1), frame8(d, at), after * CURSOR_FILE_ROWS8);
    rows_clear(frame16(d, at), CURSOR_FILE_ROWS16);
    rows_clear(frame8(d, at), CURSOR_FILE_ROWS8);
    d->own8 = bits_open(d->own8, at);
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
    d->own8 = bits_close(d->own8, f);
    return true;
}

bool design_copy_previous(design *d, int f)
{
    if (f == 0)
        return false;
    memcpy(frame16(d, f), frame16(d, f - 1), CURSOR_FILE_ROWS16);
    memcpy(frame8(d, f), frame8(d, f - 1), CURSOR_FILE_ROWS8);
    d->own8 = (d->own8 & ~(1u << f)) | (own8(d, f - 1) ? 1u << f : 0);
    return true;
}

void design_derive8(design *d, int f)
{
    derive_rows8(frame16(d, f), frame8(d, f));
    d->own8 &= ~(1u << f);
}

int design_insert_builtin(design *d, int at)
{
    int n = 0;
    for (; n < BUILTIN_FRAME_COUNT && design_insert(d, at + n); n++) {
        memcpy(frame16(d, at + n) + BUILTIN_FRAME16_TOP, builtin8 + n * CURSOR_FILE_ROWS8, CURSOR_FILE_ROWS8);
        memcpy(frame8(d, at + n), builtin8 + n * CURSOR_FILE_ROWS8, CURSOR_FILE_ROWS8);
    }
    return n;
}

void design_frame_get(design *d, int f, uint8_t *bytes, bool *own)
{
    memcpy(bytes, frame16(d, f), CURSOR_FILE_ROWS16);
    memcpy(bytes + CURSOR_FILE_ROWS16, frame8(d, f), CURSOR_FILE_ROWS8);
    *own = own8(d, f);
}

void design_frame_put(design *d, int f, const uint8_t *bytes, bool own)
{
    memcpy(frame16(d, f), bytes, CURSOR_FILE_ROWS16);
    memcpy(frame8(d, f), bytes + CURSOR_FILE_ROWS16, CURSOR_FILE_ROWS8);
    d->own8 = (d->own8 & ~(1u << f)) | (own ? 1u << f : 0);
}

void design_read_begin(file_reading *r, design *d)
{
    memset(d, 0, sizeof *d);
    r->d = d;
    r->n = 0;
    r->at = 0;
}

// Byte `at` of the file: the count, a row of the 16-line part, or of the
// 8-line part, which lies behind all n 16-line frames, those the editor
// leaves out included.
void design_read_bytes(file_reading *r, const uint8_t *bytes, uint16_t len)
{
    for (; len; len--, bytes++, r->at++) {
        uint16_t at = r->at;
        if (at == 0) {
            r->n = *bytes;
            r->d->count = r->n > EDIT_FRAMES ? uint8_t(EDIT_FRAMES) : r->n;
            continue;
        }
        uint16_t in16 = uint16_t(at - cursor_file_rows16_offset());
        uint16_t in8 = uint16_t(at - cursor_file_rows8_offset(r->n));
        if (in16 < r->d->count * CURSOR_FILE_ROWS16)
            r->d->rows16[in16] = *bytes;
        else if (at >= cursor_file_rows8_offset(r->n) && in8 < r->d->count * CURSOR_FILE_ROWS8)
            r->d->rows8[in8] = *bytes;
    }
}

load_result design_read_end(file_reading *r)
{
    design *d = r->d;
    if (r->n == 0) {
        d->count = 1;
        return LOAD_NO_FRAMES;
    }
    for (int f = 0; f < d->count; f++) {
        uint8_t loaded[CURSOR_FILE_ROWS8];
        memcpy(loaded, frame8(d, f), sizeof loaded);
        design_derive8(d, f);
        if (!bytes_same(loaded, frame8(d, f), CURSOR_FILE_ROWS8)) {
            memcpy(frame8(d, f), loaded, sizeof loaded);
            d->own8 |= 1u << f;
        }
    }
    if (r->n > EDIT_FRAMES)
        return LOAD_CUT;
    return r->at < cursor_file_length(r->n) ? LOAD_SHORT : LOAD_WHOLE;
}
