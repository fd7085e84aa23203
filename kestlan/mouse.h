// The mouse, where a driver answers INT 33h: its buttons and the text cell
// under its pointer.  Without a driver every call is a no-op.
#pragma once
#include "dos/types.h"

enum : uint8_t { MOUSE_LEFT = 1, MOUSE_RIGHT = 2 };

struct mouse_state {
    uint8_t buttons;      // MOUSE_LEFT | MOUSE_RIGHT while held
    uint8_t row, col;     // the text cell under the pointer
};

// Resets the driver; true when there is one.
bool mouse_open(void);
// The driver's text pointer changes the cell it stands on: hidden while the
// editor writes cells, shown again after.
void mouse_show(void);
void mouse_hide(void);
mouse_state mouse_read(void);
