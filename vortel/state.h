// The resident state of VORTEL: program-wide variables shared by the
// interrupt handlers once the program has gone resident.  The transient
// start-up code fills them from defaults, options and a cursor file before
// installing; a later start reaches them only through INT 2Fh.
#pragma once
#include "dos/types.h"
#include "vortel/multiplex.h"

enum {
    FRAMES = MUX_FRAMES,          // frames in each table, each reached by FD02h
    ROWS16 = 16,                  // rows of a cursor1 frame
    ROWS8 = 8,                    // rows of a cursor2 frame
    TEXT_SEGMENT = 0xb800,        // the colour text screen
    TEXT_WINDOW_END = 0x8000,     // display memory is B800:0000-7FFF
};

// The hotkey's row in vortel/hooks.def, the last: kept, hooked and walked
// only when installed with /K.
enum { HOTKEY_SLOT = 5 };

// Bits of `unhooked`: the hooks that switching off takes out of their vectors.
enum {
    UNHOOKED_29 = 1,
    UNHOOKED_10 = 2,
    UNHOOKED_1C = 4,
};


// Frame tables.
extern uint8_t cursor1[FRAMES * ROWS16];  // frames for a character height of 16
extern uint8_t cursor2[FRAMES * ROWS8];   // frames for every other height
// Frame f shows the rows of frame frame_alias[f] (f itself, or an earlier
// frame equal to it in both tables): the tick composes a frame's glyph only
// when the alias changes.
extern uint8_t frame_alias[FRAMES];

// Settings.
extern uint8_t remap_char;    // the character put on screen as the cursor
extern uint8_t size;          // frame count before the options are done, then the last frame index
extern uint8_t attr;          // cursor foreground colour 1-15; 0 leaves colours alone
extern uint8_t invert_ok;     // 1: a tall shape may invert the frames
extern uint8_t idle_wait;     // keyless ticks before the animation resumes; 0: never held
extern uint8_t frame_hold;    // ticks each frame is held beyond its first (ticks per frame - 1)

// Drawing state.
extern uint8_t cursor_row, cursor_col;   // tracked position; FFh,FFh before the first
extern uint16_t cursor_pos;   // both as one word: column low, row high
extern uint8_t character;     // character covered by the drawn cursor
extern uint8_t old_attr;      // its foreground nibble before colouring
extern uint8_t cur_char_num;  // frame being shown
extern uint8_t old_mode;      // character height seen by the previous tick
extern uint8_t inverted;      // frames currently inverted by the video hook
extern uint8_t dos_flag;      // non-zero: the tick does not draw
extern uint8_t win;           // 1: Windows runs; and bit ASLEEP (vortel/resident.inc) while a named program runs (/X)
extern uint8_t switched_off;  // 1 until installation has hooked every vector, and from FD03h until an FD04h
                              // that finds every drawing hook in place
// `win` and `switched_off` side by side: non-zero while either is set, when
// the tick and the video hook (and, switched off, the console hook) only
// chain.  One 16-bit test covers both.
extern uint16_t chain_only;
extern uint8_t unhooked;      // drawing hooks that FD03h took out (UNHOOKED_* bits)
extern uint8_t tracking;      // 1 once a tick has adopted a position (cursor_row/col name a cell)
extern uint8_t drawn;         // non-zero while the tracked cell may hold the cursor character the tick put there
                              // (2 for the moment between drawing it and noting its surroundings)
extern uint16_t tracked_cell;  // the offset of the cell the cursor was last drawn in
extern uint16_t drawn_mark;    // its neighbours when it was drawn, as one word (read_marks)
extern uint16_t drawn_psp;     // the program the drawn cell counts to (timer.S, read_program)
extern uint16_t last_psp;      // the program the screen counts to
extern uint8_t own_glyph[32]; // the cursor character's glyph as the font had it before composing
extern uint8_t composed;      // 1 once the tick has composed over own_glyph (it is to be put back)
extern uint8_t old_cur_top, old_cur_bottom;  // last text-mode shape request
extern uint16_t old_shape;    // both as one word, as CX holds a shape: end line low, start line high
extern uint8_t quiet_ticks;   // ticks left before a held animation resumes
extern uint8_t rate_ticks;    // ticks since the last frame change
extern uint16_t last_keys;    // keyboard buffer tail (40:1C) as the tick last saw it

extern farptr_t current_psp_at;  // DOS's current-PSP word (its swappable data area), or a ROM word
extern uint16_t ourpsp;       // memory block of the resident copy: its PSP, or its upper memory block

// Previous handlers (kept in the multiplex hook's table of hooks).
extern farptr_t oldint10, oldint16, oldint29, oldint2f, oldtimer, oldint15;

// The hotkey (hotkey.S), in the part of the block kept only with /K: the
// key's make code and the shift flags held with it, as MUX_HOTKEY carries
// them (CL, CH: one word).
extern uint16_t hotkey_key;
// Where that part ends, and the end of the table's walk (int2f.S), which
// installation moves past the hotkey's row.
extern char _hotkey_end[], hotkey_hooks_end[], hook_walk_end[];
