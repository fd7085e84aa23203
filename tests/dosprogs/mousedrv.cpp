// MOUSE.COM: a stand-in mouse driver on INT 33h with a text pointer, as the
// drivers users load draw it: while shown, the cell under it has its
// attribute changed (screen mask 77FFh, pointer mask 7700h), and hiding it
// puts back the cell as it was when the pointer appeared.  A program that
// writes a cell under a shown pointer therefore finds its write undone at
// the next hide.  Functions: 00h reset (pointer hidden, count -1), 01h show
// (count up to 0 at most; at 0 the pointer appears), 02h hide (at 0 it goes
// away; count down), 03h buttons and position.  The tail gives the pointer's
// text row, column and buttons ("5 4 1"); they never change.  Stays
// resident; `pointer_count` tells a test the driver's count.
#include "dos/farmem.h"
#include "dos/irq.h"
#include "dos/resident.h"
#include "dos/services.h"

extern "C" {
void hook_33(void);

RESIDENT_DATA int16_t pointer_count = -1;
RESIDENT_DATA uint16_t pointer_cell, under_pointer, buttons, x, y;

RESIDENT_TEXT farptr_t mouse_33(struct biosregs *f)
{
    switch (f->ax) {
    case 0x0000:
        if (pointer_count == 0)
            poke16(0xb800, pointer_cell, under_pointer);
        pointer_count = -1;
        f->ax = 0xffff;
        f->bx = 2;
        break;
    case 0x0001:
        if (pointer_count < 0 && ++pointer_count == 0) {
            under_pointer = peek16(0xb800, pointer_cell);
            poke16(0xb800, pointer_cell, uint16_t((under_pointer & 0x77ff) ^ 0x7700));
        }
        break;
    case 0x0002:
        if (pointer_count == 0)
            poke16(0xb800, pointer_cell, under_pointer);
        pointer_count--;
        break;
    case 0x0003:
        f->bx = buttons;
        f->cx = x;
        f->dx = y;
        break;
    }
    return IRQ_RETURN;
}
}

IRQ_STUB(hook_33, mouse_33);

static uint16_t number(const char *w)
{
    uint16_t n = 0;
    for (; *w >= '0' && *w <= '9'; w++)
        n = uint16_t(n * 10 + (*w - '0'));
    return n;
}

int main(int argc, char **argv)
{
    if (argc != 4)
        return 1;
    uint16_t row = number(argv[1]), col = number(argv[2]);
    buttons = number(argv[3]);
    x = uint16_t(col * 8);
    y = uint16_t(row * 8);
    pointer_cell = uint16_t((row * 80 + col) * 2);
    hook_vector(0x33, hook_33, 0);
    dos_keep((uint16_t)(((uint32_t)_resident_end + 15) >> 4), 0);
}
