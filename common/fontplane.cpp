// The C++ side of the font plane switch (fontplane.S): the same register
// sequences, for the foreground code.
#include "common/fontplane.h"

extern "C" const uint16_t open_values[5], close_values[5];

static void write_regs(const uint16_t *values)
{
    asm volatile("callw font_plane_near" : "+S"(values) : : "ax", "dx", "memory");
}

void open_font_plane(void)
{
    write_regs(open_values);
}

void close_font_plane(void)
{
    write_regs(close_values);
}
