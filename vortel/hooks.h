// VORTEL's interrupt hooks: the entry points, what goes into the
// vectors (vortel/hooks.def lists them with their saved handlers).
#pragma once
#include "dos/biosregs.h"
#include "dos/irq.h"
#include "vortel/state.h"   // the saved handlers and UNHOOKED_* bits that vortel/hooks.def names

extern "C" {
// Each entry and the handler behind it are assembly, in the .S file of the
// hook; the near routines they share (restore_cell, restore_tracked,
// put_back_own_glyph) are not for C++ callers.
void entry_10(void);    // INT 10h video BIOS       -> int10.S
void entry_16(void);    // INT 16h keyboard BIOS    -> int29.S (passes every call on)
void entry_29(void);    // INT 29h console output   -> int29.S: int29
void entry_1c(void);    // INT 1Ch user timer tick  -> timer.S: timer
void entry_2f(void);    // INT 2Fh multiplex        -> int2f.S: the FDh requests, Windows' broadcasts
// With /K (hotkey.S): the keyboard intercept, and the multiplex entry that
// answers MUX_HOTKEY in front of entry_2f.
void entry_15(void);    // INT 15h AH=4Fh           -> hotkey.S
void entry_2f_hotkey(void);
}
