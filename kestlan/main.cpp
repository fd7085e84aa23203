#include "dos/services.h"
int main(int argc, char **argv)
{
    for (int i = 0; i < argc; i++) {
        for (const char *p = argv[i]; *p; p++)
            dos_fast_putc(*p);
        dos_fast_putc('|');
        dos_fast_putc('\r');
        dos_fast_putc('\n');
    }
    return argc;
}
