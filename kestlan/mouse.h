// The mouse, where a driver answers INT 33h: its buttons and the text cell
// under its pointer.  Without a driver every call is a no-op.
#pragma once
#include "dos/types.h"

enum : uint8_t { MOUSE_LEFT = 1, MOUSE_RIGHT = 2 };

struct mouse_state {
    uint8_t buttons;      // MOUSE_LEFT | MOUSE_RIGHT while held
    uint8_t row, col;     // the text cell under the pointer
};

// Resets the driver; true when there is one.  Its pointer shows from the
// first mouse_show() on.
bool mouse_open(void);
// The driver's text pointer changes the cell it stands on, and puts back
// what it took when it is hidden or moves: a cell written under a shown
// pointer would come back as it was.  So the pointer is hidden before the
// first cell is written (the screen's writers call this) and shown again
// once the screen is drawn.
void mouse_hide(void);
void mouse_show(void);
// Hidden for good, before the editor gives the screen back.
void mouse_close(void);
mouse_state mouse_read(void);
