// INT 33h functions 00h (reset), 01h (show), 02h (hide), 03h (position and
// buttons).  Text-mode coordinates are 8 per cell on both axes.
#include "kestlan/mouse.h"
#include "dos/farmem.h"
#include "dos/services.h"

namespace {

bool present;
bool hidden_for_drawing;

uint16_t mouse_call(uint16_t ax)
{
    asm volatile("int $0x33" : "+a"(ax) : : "bx", "cx", "dx", "memory", "cc");
    return ax;
}

}  // namespace

bool mouse_open(void)
{
    // DOS before 6 may leave the vector at 0000:0000 or on a bare IRET when
    // no driver is loaded; calling that would hang or do nothing useful.
    farptr_t v = dos_get_vector(0x33);
    if (!v || peek8(farptr_seg(v), farptr_off(v)) == 0xcf)
        return false;
    present = mouse_call(0x0000) == 0xffff;
    // Shown only once the first screen is drawn.
    hidden_for_drawing = present;
    return present;
}

// The driver keeps a count that a reset sets to "hidden": one show makes
// the pointer appear, and each hide must be matched by a show.
void mouse_hide(void)
{
    if (present && !hidden_for_drawing) {
        mouse_call(0x0002);
        hidden_for_drawing = true;
    }
}

void mouse_show(void)
{
    if (hidden_for_drawing) {
        mouse_call(0x0001);
        hidden_for_drawing = false;
    }
}

void mouse_close(void)
{
    mouse_hide();
    present = false;
}

mouse_state mouse_read(void)
{
    mouse_state m = {0, 0, 0};
    if (!present)
        return m;
    uint16_t ax = 0x0003, bx, cx, dx;
    asm volatile("int $0x33" : "+a"(ax), "=b"(bx), "=c"(cx), "=d"(dx) : : "memory", "cc");
    m.buttons = uint8_t(bx & (MOUSE_LEFT | MOUSE_RIGHT));
    m.row = uint8_t(dx / 8);
    m.col = uint8_t(cx / 8);
    return m;
}
