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

// With /X (asleep.S, kept only then): INT 2Fh goes to asleep_2f, which
// answers MUX_NAMES and passes the rest to entry_2f, and the tick's call of
// timer (the call that ends at tick_call_end) to asleep_tick.  With /K
// too, asleep_2f passes the rest on to entry_2f_hotkey instead (the jump
// that ends at asleep_2f_pass_end).
void asleep_2f(void);
extern char asleep_2f_pass_end[];
void asleep_tick(void);
extern char tick_call_end[];
extern uint8_t asleep_names[MUX_NAMES_MAX * MUX_NAME_CHARS];
extern uint16_t asleep_seen;

// The multiplex hook's table of the hooks (int2f.S): HOOK_COUNT rows (the
// ones always kept; the hotkey's follows them with /K) of
// HOOK_ROW_BYTES, each the vector in its first byte and our entry's offset
// at HOOK_ROW_ENTRY.
extern uint8_t hook_table[];
}
enum {
    HOOK_COUNT = 5,
    HOOK_ROW_BYTES = 8,
    HOOK_ROW_ENTRY = 6,
};
