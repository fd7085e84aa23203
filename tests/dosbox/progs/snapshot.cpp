// Taking a snapshot: plain reads of the BIOS data area, the text buffer, the
// vector table and the CRTC, and plane 2 through the same register sequence
// the programs under test use.
#include "tests/dosbox/progs/snapshot.h"
#include "common/fontplane.h"
#include "dos/bda.h"
#include "dos/farmem.h"

const uint8_t snap_vector_numbers[SNAP_VECTORS] = {0x10, 0x16, 0x1c, 0x29, 0x2f};

enum { TEXT_SEGMENT = 0xb800, CRTC_INDEX = 0x3d4, CRTC_DATA = 0x3d5 };

static uint8_t crtc_read(uint8_t index)
{
    outb(CRTC_INDEX, index);
    return inb(CRTC_DATA);
}

static void copy_far(uint8_t *dst, uint16_t seg, uint16_t off, uint16_t count)
{
    set_fs(seg);
    for (uint16_t i = 0; i < count; i++)
        dst[i] = rdfs8(off + i);
}

void take_snapshot(struct snapshot *s, const uint8_t *codes, uint8_t count)
{
    if (count > SNAP_MAX_GLYPHS)
        count = SNAP_MAX_GLYPHS;
    uint16_t flags;
    asm volatile("pushfw\n\tpopw %0\n\tcli" : "=r"(flags) : : "memory");

    s->ticks = peek16(BDA_SEGMENT, BDA_TICKS);
    s->video_mode = peek8(BDA_SEGMENT, BDA_VIDEO_MODE);
    s->columns = peek8(BDA_SEGMENT, BDA_COLUMNS);
    s->cursor_col = peek8(BDA_SEGMENT, BDA_CUR_CURSOR_COL);
    s->cursor_row = peek8(BDA_SEGMENT, BDA_CUR_CURSOR_ROW);
    s->char_height = peek8(BDA_SEGMENT, BDA_LINE_MODE);
    s->bda_cursor_shape = peek16(BDA_SEGMENT, BDA_CURSOR_END);
    s->crtc_cursor_start = crtc_read(0x0a);
    s->crtc_cursor_end = crtc_read(0x0b);
    for (uint8_t i = 0; i < SNAP_VECTORS; i++)
        s->vectors[i] = peek32(0, snap_vector_numbers[i] * 4);
    copy_far(s->screen, TEXT_SEGMENT, 0, sizeof(s->screen));

    s->glyph_count = count;
    open_font_plane();
    for (uint8_t i = 0; i < count; i++) {
        s->glyph_codes[i] = codes[i];
        copy_far(s->glyphs[i], FONT_SEGMENT, (uint16_t)(codes[i] * 32), 32);
    }
    close_font_plane();

    if (flags & 0x200)
        asm volatile("sti" : : : "memory");
}
