// Talking to a resident VORTEL through INT 2Fh (multiplex id FDh).
#pragma once
#include "dos/types.h"
#include "kestlan/design.h"
#include "vortel/multiplex.h"

struct vortel_status {
    bool resident;        // the install check FD00h was answered
    bool known;           // the status request FD07h was answered too
    uint8_t remap_char;   // its cursor character (when known)
};

vortel_status vortel_query(void);
// The first MUX_FRAMES frames of both forms and the index of the last
// one go to the resident copy, one byte per request, as a second start of
// VORTEL sends them; it keeps them after the editor ends.
void vortel_take_frames(const design *d);
