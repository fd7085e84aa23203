// Keys from the BIOS (never from standard input, so a redirection does not
// reach the editor) and the BIOS tick count the preview keeps time by.
#pragma once
#include "dos/types.h"

// A key as scan code << 8 | character; the grey keys of an enhanced
// keyboard come as their white twins (character 0).
enum key : uint16_t {
    KEY_UP = 0x4800, KEY_DOWN = 0x5000, KEY_LEFT = 0x4b00, KEY_RIGHT = 0x4d00,
    KEY_CTRL_UP = 0x8d00, KEY_CTRL_DOWN = 0x9100, KEY_CTRL_LEFT = 0x7300, KEY_CTRL_RIGHT = 0x7400,
    KEY_PGUP = 0x4900, KEY_PGDN = 0x5100, KEY_SHIFT_TAB = 0x0f00,
    KEY_INS = 0x5200, KEY_DEL = 0x5300,
    KEY_F2 = 0x3c00, KEY_F3 = 0x3d00, KEY_F4 = 0x3e00,
};

// Characters the editor reads as keys of their own.
enum : uint8_t { CH_BACKSPACE = 0x08, CH_TAB = 0x09, CH_ENTER = 0x0d, CH_ESC = 0x1b };

void keys_open(void);             // picks the enhanced keyboard services where the BIOS has them
bool key_ready(void);
uint16_t read_key(void);          // waits for one
uint16_t bios_ticks(void);        // low word of the tick count at 40:6C
// Sleeps until the next interrupt (a tick or a key).
static inline void wait_for_interrupt(void) { asm volatile("sti\n\thlt" : : : "memory"); }
