// TICKS.COM N: waits N timer ticks (0040:006C), so that a resident driver's
// tick handler gets to run between two commands of a batch file.
#include "dos/bda.h"
#include "dos/farmem.h"

int main(int argc, char **argv)
{
    uint16_t n = 0;
    if (argc > 1)
        for (const char *s = argv[1]; *s >= '0' && *s <= '9'; s++)
            n = (uint16_t)(n * 10 + (*s - '0'));
    uint16_t start = peek16(BDA_SEGMENT, BDA_TICKS);
    while ((uint16_t)(peek16(BDA_SEGMENT, BDA_TICKS) - start) < n)
        asm volatile("sti\n\thlt" : : : "memory");
    return 0;
}
