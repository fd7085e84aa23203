// Installation of the starting copy as the resident driver.
#include "vortel/hooks.h"
#include "vortel/startup.h"
#include "vortel/state.h"
#include "dos/farmem.h"
#include "dos/resident.h"
#include "dos/services.h"

// Everything the hooks use (their code, the resident variables, the private
// interrupt stack) lies below _resident_end, counted from the PSP; start-up
// code and data, .bss and the stack lie above it and are given back.  The
// count does not depend on the command line.
uint16_t resident_paragraphs(void)
{
    return (uint16_t)(((uint32_t)_resident_end + 15) >> 4);
}

static void hook(uint8_t vec, farptr_t *save, void (*entry)(void))
{
    *save = dos_get_vector(vec);        // read right before it is replaced
    dos_set_vector(vec, own_handler(entry));
}

enum { PSP_ENV_SEGMENT = 0x2c };

void install(void)
{
    ourpsp = dos_get_psp();
    last_keys = peek16(0x40, 0x1c);     // keys typed before now do not hold the first frames
    hook(0x2f, &oldint2f, entry_2f);
    hook(0x1c, &oldtimer, entry_1c);
    hook(0x29, &oldint29, entry_29);
    hook(0x16, &oldint16, entry_16);
    hook(0x10, &oldint10, entry_10);
    hooks_ready = 1;                    // the tick may draw from now on

    // The environment block is ours no longer; clear the PSP's pointer to
    // it so that nothing follows it into freed memory.
    dos_free(peek16(get_cs(), PSP_ENV_SEGMENT));
    poke16(get_cs(), PSP_ENV_SEGMENT, 0);

    dos_keep(resident_paragraphs(), 0);
}
