// INT 16h: the enhanced functions (10h, 11h) where the BIOS says an
// enhanced keyboard is there, so that Ctrl+Up and Ctrl+Down arrive; the
// original ones (00h, 01h) otherwise.
#include "kestlan/keys.h"
#include "dos/bda.h"
#include "dos/farmem.h"

namespace {

enum : uint8_t { ENHANCED_KEYBOARD = 0x10 };

uint16_t service_base;            // 0000h or 1000h

}  // namespace

void keys_open(void)
{
    service_base = (peek8(BDA_SEGMENT, BDA_KBD_FLAGS3) & ENHANCED_KEYBOARD) ? 0x1000 : 0x0000;
}

bool key_ready(void)
{
    uint16_t ax = uint16_t(service_base + 0x0100);
    uint8_t none;
    asm volatile("int $0x16\n\tsetz %1" : "+a"(ax), "=qm"(none) : : "memory", "cc");
    return !none;
}

uint16_t read_key(void)
{
    uint16_t ax = service_base;
    asm volatile("int $0x16" : "+a"(ax) : : "memory", "cc");
    if ((ax & 0xff) == 0xe0 && (ax >> 8))
        ax &= 0xff00;
    return ax;
}

uint16_t bios_ticks(void)
{
    return peek16(BDA_SEGMENT, BDA_TICKS);
}
