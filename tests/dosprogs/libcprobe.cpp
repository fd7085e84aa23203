// LIBCPROBE.COM: uses the small C library the way a program would and
// reports through it.  Each command-line word picks one exercise.
#include "dos/stdio.h"
#include "dos/stdlib.h"

static bool same(const char *a, const char *b)
{
    while (*a && *a == *b)
        a++, b++;
    return *a == *b;
}

int main(int argc, char **argv)
{
    const char *what = argc > 1 ? argv[1] : "";
    if (same(what, "PRINTF")) {
        // %x is not one of ours: it is printed as it stands and takes no
        // argument, so the null pointer goes to the %s after it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
        int n = printf("[%s|%d|%d|%d|%c|%%|%x|%s]", "text", 0, -2147483647 - 1, 2147483647, 'q', (const char *)0);
#pragma GCC diagnostic pop
        printf("\n%d", n);
        return 0;
    }
    if (same(what, "ATOI")) {
        // One number per line of input, echoed as atoi sees it.
        char line[40];
        while (fgets(line, sizeof line, stdin))
            printf("%d,", atoi(line));
        return 0;
    }
    if (same(what, "FGETS")) {
        // Lines of at most 5 characters, each shown in brackets; at the end
        // of input the buffer must still hold the last piece read.
        char buf[6];
        while (fgets(buf, sizeof buf, stdin))
            printf("<%s>", buf);
        printf("=%s", buf);
        return fgets(buf, sizeof buf, stdin) ? 1 : 0;
    }
    if (same(what, "FILES")) {
        // Text and binary files, an unsupported mode, and a name DOS refuses.
        int status = 0;
        if (fopen("NODIR\\X.OUT", "wb") || fopen("TEXT.OUT", "r") || fopen("TEXT.OUT", "wb+"))
            status |= 1;
        FILE *t = fopen("TEXT.OUT", "w");
        FILE *b = fopen("BIN.OUT", "wb");
        if (!t || !b)
            return 10;
        if (fputc('A', t) != 'A' || fputc('\n', t) != '\n' || fputc('B', t) != 'B')
            status |= 2;
        static const char bytes[] = {'\n', '\r', 0x1a, 0, char(0xff)};
        if (fwrite(bytes, 1, sizeof bytes, b) != sizeof bytes || fputc(0x180, b) != 0x80)
            status |= 4;
        for (int i = 0; i < 300; i++)           // more than one buffer
            fputc('x', b);
        if (fclose(t) != 0 || fclose(b) != 0)
            status |= 8;
        return status;
    }
    return 99;
}
