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
};

static inline uint8_t *frame16(design *d, int f) { return d->rows16 + f * CURSOR_FILE_ROWS16; }
static inline uint8_t *frame8(design *d, int f) { return d->rows8 + f * CURSOR_FILE_ROWS8; }

// VORTEL's built-in animation (six frames), where a new file starts.
void design_builtin(design *d);
// One blank frame.
void design_blank(design *d);

// Commands on the rows of one frame (n rows, bit 7 the leftmost pixel).
// Shifts roll: what leaves one side comes in on the other, nothing is lost.
void rows_roll(uint8_t *rows, int n, int dx, int dy);
void rows_mirror(uint8_t *rows, int n);      // left and right swapped
void rows_flip(uint8_t *rows, int n);        // top and bottom swapped
void rows_invert(uint8_t *rows, int n);
void rows_clear(uint8_t *rows, int n);

// A blank frame after frame f; false when the design is full.
bool design_insert(design *d, int f);
// Frame f removed; false when it is the only one.
bool design_remove(design *d, int f);
// Frame f becomes a copy of frame f-1 in both forms; false for frame 0.
bool design_copy_previous(design *d, int f);
// The 8-line form of frame f derived from its 16-line form.
void design_derive8(design *d, int f);

// A cursor file's bytes as a design: the first EDIT_FRAMES frames, each
// byte the file does not reach left blank.
enum load_result {
    LOAD_WHOLE,        // every byte the count promises was there
    LOAD_SHORT,        // the file ends early; what it lacks is blank
    LOAD_CUT,          // more than EDIT_FRAMES frames: the first ones taken
    LOAD_NO_FRAMES,    // empty, or a count of 0: one blank frame
};
load_result design_from_file(design *d, const uint8_t *bytes, uint16_t len);
