// FD00h install check, FD07h status, FD02h frame bytes and last frame.
#include "kestlan/resident.h"
#include "dos/biosregs.h"

namespace {

enum : uint16_t {
    INSTALL_CHECK = 0xfd00, SET_FRAME = 0xfd02, STATUS = 0xfd07,
    ANSWERED = 0x00fd, STATUS_LAYOUT = 1,
};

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
    multiplex(SET_FRAME, table, uint16_t(frame << 8 | row), value);
}

}  // namespace

vortel_status vortel_query(void)
{
    vortel_status s = {false, false, 0};
    s.resident = multiplex(INSTALL_CHECK).ax == ANSWERED;
    if (!s.resident)
        return s;
    // A copy older than the status request gives AX back as it was sent.
    biosregs r = multiplex(STATUS);
    if (r.ax == ANSWERED && r.di == STATUS_LAYOUT) {
        s.known = true;
        s.remap_char = r.dl;
    }
    return s;
}

void vortel_take_frames(const design *d)
{
    for (uint8_t f = 0; f < VORTEL_FRAMES; f++)
        for (uint8_t r = 0; r < CURSOR_FILE_ROWS16; r++)
            set_frame_byte(0, f, r, d->rows16[f * CURSOR_FILE_ROWS16 + r]);
    for (uint8_t f = 0; f < VORTEL_FRAMES; f++)
        for (uint8_t r = 0; r < CURSOR_FILE_ROWS8; r++)
            set_frame_byte(1, f, r, d->rows8[f * CURSOR_FILE_ROWS8 + r]);
    uint8_t last = uint8_t((d->count < VORTEL_FRAMES ? d->count : uint8_t(VORTEL_FRAMES)) - 1);
    multiplex(SET_FRAME, 2, last);
}
