// The two fixed register sequences that switch the VGA between text access
// (planes 0/1 at B800h) and direct access to the font in plane 2 at A000h.
#include "common/fontplane.h"
#include "dos/farmem.h"

// The same five registers are written in both directions, each write one
// byte to the index port and then one byte to the data port above it: the
// sequencer's map mask (02h) and memory mode (04h), then the graphics
// controller's read map select (04h), mode (05h) and miscellaneous (06h)
// registers.  Only the values differ.
static const uint8_t open_values[5] = {
    0x04,   // map mask: CPU writes reach plane 2 only
    0x07,   // memory mode: sequential, odd/even off
    0x02,   // read map select: plane 2
    0x00,   // mode: odd/even off
    0x04,   // misc: A000h-AFFFh, no text chaining
};
static const uint8_t close_values[5] = {
    0x03,   // map mask: planes 0 and 1
    0x03,   // memory mode: odd/even back
    0x00,   // read map select: plane 0
    0x10,   // mode: odd/even on
    0x0e,   // misc: B800h-BFFFh, text chaining
};

static void write_regs(const uint8_t *values)
{
    asm volatile(".macro vga_reg index\n\t"
                 "movb $\\index, %%al\n\t"
                 "outb %%al, %%dx\n\t"
                 "incw %%dx\n\t"
                 "lodsb\n\t"
                 "outb %%al, %%dx\n\t"
                 "decw %%dx\n\t"
                 ".endm\n\t"
                 "movw $0x3c4, %%dx\n\t"
                 "vga_reg 0x02\n\t"
                 "vga_reg 0x04\n\t"
                 "movb $0xce, %%dl\n\t"
                 "vga_reg 0x04\n\t"
                 "vga_reg 0x05\n\t"
                 "vga_reg 0x06\n\t"
                 ".purgem vga_reg"
                 : "+S"(values)
                 :
                 : "eax", "edx", "memory");
}

void open_font_plane(void)
{
    write_regs(open_values);
}

void close_font_plane(void)
{
    write_regs(close_values);
}
