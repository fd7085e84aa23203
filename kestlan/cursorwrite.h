// Saving the edited animation as a cursor file (layout in common/cursorfile.h).
#pragma once
#include "dos/types.h"

enum cursor_save_result {
    CURSOR_SAVED,
    CURSOR_NOT_CREATED,           // DOS refused to create the file; nothing was written
    CURSOR_NOT_WRITTEN,           // a write or the close failed; the file was deleted
    CURSOR_LEFT_INCOMPLETE,       // as CURSOR_NOT_WRITTEN, but the file could not be deleted
};

// Creates or truncates the file and writes the count byte, the first
// `frames` frames of the 16-row table, then those of the 8-row table.  A
// file that could not be written whole is deleted, so that no partial file
// is left to be taken for a cursor file.
cursor_save_result write_cursor_file(const char *name, uint8_t frames,
                                     const uint8_t *cursor1, const uint8_t *cursor2);
