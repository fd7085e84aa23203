// VORTEL's five interrupt hooks: entry points (what goes into the vectors)
// and the handler bodies behind them.
#pragma once
#include "dos/biosregs.h"
#include "dos/irq.h"
#include "vortel/state.h"   // the saved handlers and UNHOOKED_* bits that vortel/hooks.def names

extern "C" {
// Entry points, defined with IRQ_STUB or as plain assembly.  int10's entry
// handles the character writes, shape reads and the calls it passes on by
// itself and calls shape_request for shape requests in the text modes.
void entry_10(void);    // INT 10h video BIOS       -> int10
void entry_16(void);    // INT 16h keyboard BIOS    -> int16
void entry_29(void);    // INT 29h console output   -> int29
void entry_1c(void);    // INT 1Ch user timer tick  -> the tick
void entry_2f(void);    // INT 2Fh multiplex        -> remove_hooks, switch_off, switch_on

// The handler bodies behind them are assembly throughout, in the files of
// their entries, as are the near routines the hooks share: shape_request
// (int10.S, a text-mode shape request with CX as passed), restore_tracked_near
// (int10.S) and restore_cell_near (timer.S): the cursor character's cell
// given back; and put_back_own_glyph (timer.S: the cursor character's own
// glyph back into the font).  None of them is for C++ callers.
}
