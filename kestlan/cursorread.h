// Reading a cursor file for the editor (layout in common/cursorfile.h).
#pragma once
#include "kestlan/design.h"

// False when the file cannot be opened (a new file); otherwise the design
// holds what it gave and *how says how much that was.
bool read_cursor_file(const char *name, design *d, load_result *how);
