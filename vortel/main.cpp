#include "dos/services.h"
#include "common/fontplane.h"
int main(int argc, char **argv)
{
    for (int i = 0; i < argc; i++) {
        const char *p = argv[i];
        int n = 0;
        while (p[n]) n++;
        dos_write(1, p, n);
        dos_write(1, "|\r\n", 3);
    }
    if (argc > 50) open_font_plane();
    return argc;
}
