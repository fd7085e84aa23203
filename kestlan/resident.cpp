// FD00h install check, FD07h status, FD02h frame bytes and last frame, as
// vortel/multiplex.h has them.
#include "kestlan/resident.h"
#include "dos/biosregs.h"
#include "vortel/multiplex.h"

// What vortel_query reads of the status answer: DL, the cursor character.
// A new layout may move it: then this has to follow before the build goes on.
static_assert(MUX_STATUS_LAYOUT == 1,
              "vortel_query reads DL of status layout 1 as the cursor character: check it against the "
              "layout in vortel/multiplex.h, then name that layout here");

namespace {

biosregs multiplex(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0)
{
    biosregs r;
    initregs(&r);
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    intcall(0x2f, &r, &r);
    return r;
}

void set_frame_byte(uint16_t table, uint8_t frame, uint8_t row, uint8_t value)
{
    multiplex(MUX_SET_FRAME, table, uint16_t(frame << 8 | row), value);
}

}  // namespace

vortel_status vortel_query(void)
{
    vortel_status s = {false, false, 0};
    s.resident = multiplex(MUX_INSTALL_CHECK).ax == MUX_INSTALLED;
    if (!s.resident)
        return s;
    // A copy older than the status request gives AX back as it was sent.
    biosregs r = multiplex(MUX_STATUS);
    if (r.ax == MUX_INSTALLED && r.di == MUX_STATUS_LAYOUT) {
        s.known = true;
        s.remap_char = r.dl;
    }
    return s;
}

void vortel_take_frames(const design *d)
{
    for (uint8_t f = 0; f < MUX_FRAMES; f++)
        for (uint8_t r = 0; r < CURSOR_FILE_ROWS16; r++)
            set_frame_byte(MUX_FRAME_ROW16, f, r, d->rows16[f * CURSOR_FILE_ROWS16 + r]);
    for (uint8_t f = 0; f < MUX_FRAMES; f++)
        for (uint8_t r = 0; r < CURSOR_FILE_ROWS8; r++)
            set_frame_byte(MUX_FRAME_ROW8, f, r, d->rows8[f * CURSOR_FILE_ROWS8 + r]);
    uint8_t last = uint8_t((d->count < MUX_FRAMES ? d->count : uint8_t(MUX_FRAMES)) - 1);
    multiplex(MUX_SET_FRAME, MUX_LAST_FRAME, last);
}
