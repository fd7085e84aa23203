// ARGECHO.COM: prints argc and each argv word in brackets through DOS
// handle 1, and exits with argc as its status.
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
    char num[4] = {char('0' + argc / 10), char('0' + argc % 10), '\n', 0};
    out(num);
    for (int i = 0; i < argc; i++) {
        out("[");
        out(argv[i]);
        out("]\n");
    }
    return argc;
}
