// ARGECHO.COM: prints argc and each argv word in brackets through DOS
// handle 1, and exits with argc as its status.  With the single word KEEP
// it stays resident instead (see below).
#include "dos/services.h"

static void out(const char *s)
{
    int n = 0;
    while (s[n])
        n++;
    dos_write(1, s, n);
}

int main(int argc, char **argv)
{
    // "KEEP": stay resident with most of memory, leaving less than 64 KB
    // for the next program (used to test the start-up memory check).
    if (argc == 2 && argv[1][0] == 'K' && argv[1][1] == 'E' && argv[1][2] == 'E' && argv[1][3] == 'P' && !argv[1][4])
        dos_keep(0x9000, 0);

    char num[4] = {char('0' + argc / 10), char('0' + argc % 10), '\n', 0};
    out(num);
    for (int i = 0; i < argc; i++) {
        out("[");
        out(argv[i]);
        out("]\n");
    }
    return argc;
}
