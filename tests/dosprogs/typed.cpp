// TYPED.COM TEXT COLUMN: writes a line break and TEXT through DOS, as if it
// had been typed at the prompt, then puts the page-0 cursor back on COLUMN
// of that line (for pictures of the cursor over a typed character).
#include "dos/services.h"

int main(int argc, char **argv)
{
    if (argc < 3)
        return 1;
    dos_write(1, "\r\n", 2);
    int n = 0;
    while (argv[1][n])
        n++;
    dos_write(1, argv[1], (uint16_t)n);
    uint8_t col = 0;
    for (const char *p = argv[2]; *p >= '0' && *p <= '9'; p++)
        col = (uint8_t)(col * 10 + (*p - '0'));
    uint16_t pos = bios_get_cursor(0).pos;
    asm volatile("int $0x10" : : "a"(0x0200), "b"(0), "d"((pos & 0xff00) | col) : "memory", "cc");
    return 0;
}
