// The animation being edited: up to 20 frames, each in a 16-line and an
// 8-line form, and the edit commands that work on it.  Frames past the
// count are kept blank, so two designs compare equal exactly when they
// show the same animation.
#pragma once
#include "dos/types.h"
#include "common/cursorfile.h"

enum { EDIT_FRAMES = 20 };

struct design {
    uint8_t count;                                        // 1 to EDIT_FRAMES
    uint8_t rows16[EDIT_FRAMES * CURSOR_FILE_ROWS16];
    uint8_t rows8[EDIT_FRAMES * CURSOR_FILE_ROWS8];
    // Bit f set: frame f's 8-line form is the user's own.  Clear, it
    // follows the 16-line form (re-derived after each change of it).  Not
    // part of the cursor file, and left out when designs are compared.
    uint32_t own8;
};

static inline uint8_t *frame16(design *d, int f) { return d->rows16 + f * CURSOR_FILE_ROWS16; }
static inline uint8_t *frame8(design *d, int f) { return d->rows8 + f * CURSOR_FILE_ROWS8; }
static inline bool own8(const design *d, int f) { return d->own8 >> f & 1; }

// True when n bytes at a and b are the same (REPE CMPSD: a design
// compares in about 120 steps, where a byte loop would take 2,500
// instructions).
bool bytes_same(const void *a, const void *b, size_t n);

// The same animation: count and rows (the 8-line forms' origin aside).
static inline bool design_same(const design *a, const design *b)
{
    return bytes_same(a, b, __builtin_offsetof(design, own8));
}

// VORTEL's built-in animation (six frames).
void design_builtin(design *d);
// One blank frame.
void design_blank(design *d);
// True for one blank frame (what a new file starts with).
bool design_is_blank(const design *d);

// Commands on the rows of one frame (n rows, bit 7 the leftmost pixel).
// Shifts roll: what leaves one side comes in on the other, nothing is lost.
void rows_roll(uint8_t *rows, int n, int dx, int dy);
void rows_mirror(uint8_t *rows, int n);      // left and right swapped
void rows_flip(uint8_t *rows, int n);        // top and bottom swapped
void rows_invert(uint8_t *rows, int n);
void rows_clear(uint8_t *rows, int n);

// After the rows of frame f changed in one form: a change to the 8-line
// form makes it the user's own; a change to the 16-line form carries over
// into an 8-line form that follows it.
void design_rows_changed(design *d, int f, bool in8);

// A blank frame (following its 16-line form) in at index `at`, the frames
// from there on one further; false when the design is full.
bool design_insert(design *d, int at);
// Frame f removed; false when it is the only one.
bool design_remove(design *d, int f);
// Frame f becomes a copy of frame f-1 in both forms; false for frame 0.
bool design_copy_previous(design *d, int f);
// The 8-line form of frame f derived from its 16-line form, and following
// it from now on.
void design_derive8(design *d, int f);
// The frames of VORTEL's built-in animation in at `at`, as many as there is
// room for; gives how many.
int design_insert_builtin(design *d, int at);

// A frame's rows in both forms and whether its 8-line form is its own, as
// an undo step keeps it.
enum { FRAME_BYTES = CURSOR_FILE_FRAME_BYTES };
void design_frame_get(design *d, int f, uint8_t *bytes, bool *own);
void design_frame_put(design *d, int f, const uint8_t *bytes, bool own);

// Reading a cursor file's bytes as they come, in pieces: the first
// EDIT_FRAMES frames, each byte the file does not reach left blank.
enum load_result {
    LOAD_WHOLE,        // every byte the count promises was there
    LOAD_SHORT,        // the file ends early; what it lacks is blank
    LOAD_CUT,          // more than EDIT_FRAMES frames: the first ones taken
    LOAD_NO_FRAMES,    // empty, or a count of 0: one blank frame
};
struct file_reading {
    design *d;
    uint8_t n;         // the file's count
    uint16_t at;       // bytes taken so far
};
void design_read_begin(file_reading *r, design *d);
void design_read_bytes(file_reading *r, const uint8_t *bytes, uint16_t len);
// The count checked, and each frame's 8-line form marked as following its
// 16-line form where it is what the derivation gives, else as its own.
load_result design_read_end(file_reading *r);
