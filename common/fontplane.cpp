// The C++ side of the font plane switch: open_font_plane() and
// close_font_plane() call the near routines of the same names in
// fontplane.S (the C++ names are mangled, so the two do not clash).
#include "common/fontplane.h"

void open_font_plane(void)
{
    asm volatile("callw open_font_plane" : : : "ax", "dx", "si", "memory");
}

void close_font_plane(void)
{
    asm volatile("callw close_font_plane" : : : "ax", "dx", "si", "memory");
}
