// Saving the edited animation as a cursor file (layout in common/cursorfile.h).
#pragma once
#include "dos/types.h"

// Creates or truncates the file and writes the count byte, the first
// `frames` frames of the 16-row table, then those of the 8-row table.
// False when the file could not be created or a write or the close failed.
bool write_cursor_file(const char *name, uint8_t frames,
                       const uint8_t *cursor1, const uint8_t *cursor2);
