// VORTEL's five interrupt hooks: entry points (what goes into the vectors)
// and the handler bodies behind them.
#pragma once
#include "dos/biosregs.h"
#include "dos/irq.h"

extern "C" {
// Entry points, defined with IRQ_STUB or as plain assembly.  int10's entry
// handles the character writes, shape reads and the calls it passes on by
// itself and calls shape_request for shape requests in the text modes.
void entry_10(void);    // INT 10h video BIOS       -> int10
void entry_16(void);    // INT 16h keyboard BIOS    -> int16
void entry_29(void);    // INT 29h console output   -> int29
void entry_1c(void);    // INT 1Ch user timer tick  -> timer
void entry_2f(void);    // INT 2Fh multiplex        -> remove_hooks, switch_off, switch_on

void shape_request(void);
// int29 and int16 are assembly throughout: entry_29, entry_16.
// The tick has its own entry, which always chains to oldtimer.
void timer(void);
// The cursor character's own glyph back into the font, if the tick has
// composed over it since it was taken.
void put_back_own_glyph(void);
}
