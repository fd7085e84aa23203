// The two fixed register sequences that switch the VGA between text access
// (planes 0/1 at B800h) and direct access to the font in plane 2 at A000h.
#include "common/fontplane.h"
#include "dos/farmem.h"

enum { SEQ_INDEX = 0x3c4, SEQ_DATA = 0x3c5, GC_INDEX = 0x3ce, GC_DATA = 0x3cf };

static inline void seq_write(uint8_t index, uint8_t value)
{
    outb(SEQ_INDEX, index);
    outb(SEQ_DATA, value);
}

static inline void gc_write(uint8_t index, uint8_t value)
{
    outb(GC_INDEX, index);
    outb(GC_DATA, value);
}

void open_font_plane(void)
{
    seq_write(0x02, 0x04);      // map mask: CPU writes reach plane 2 only
    seq_write(0x04, 0x07);      // memory mode: sequential, odd/even off
    gc_write(0x04, 0x02);       // read map select: plane 2
    gc_write(0x05, 0x00);       // mode: odd/even off
    gc_write(0x06, 0x04);       // misc: A000h-AFFFh, no text chaining
}

void close_font_plane(void)
{
    seq_write(0x02, 0x03);      // map mask: planes 0 and 1
    seq_write(0x04, 0x03);      // memory mode: odd/even back
    gc_write(0x04, 0x00);       // read map select: plane 0
    gc_write(0x05, 0x10);       // mode: odd/even on
    gc_write(0x06, 0x0e);       // misc: B800h-BFFFh, text chaining
}
