// Saving the edited animation as a cursor file (layout in common/cursorfile.h).
#pragma once
#include "dos/types.h"

// Why a name cannot be a cursor file at all.
enum cursor_name_check {
    NAME_USABLE,
    NAME_HAS_WILDCARD,            // holds * or ?
    NAME_IS_DEVICE,               // opens a DOS device (CON, NUL, PRN, CON.CUR ...)
};
cursor_name_check check_cursor_name(const char *name);

enum cursor_save_result {
    CURSOR_SAVED,
    CURSOR_BAD_NAME,              // * or ?: nothing was written
    CURSOR_DEVICE,                // a device's name: nothing was written
    CURSOR_NOT_CREATED,           // the new file could not be created; nothing changed
    CURSOR_NOT_WRITTEN,           // a write or the close failed; the new file is removed, the old one kept
    CURSOR_TEMP_LEFT,             // as CURSOR_NOT_WRITTEN, but the incomplete new file (temp) could not be removed
    CURSOR_NOT_REPLACED,          // the old file could not be deleted (read-only?); the new one is removed
    CURSOR_IN_TEMP,               // the old file is deleted, but the new one kept its temporary name (temp)
};

struct cursor_save {
    cursor_save_result result;
    bool had_old;                 // a file of that name was there before
    const char *temp;             // the name the new file was written under
};

// Writes the count byte, the first `frames` frames of the 16-row table and
// then those of the 8-row table into a new file beside `name` (its
// temporary name in the same folder), and only when every byte went out and
// the close succeeded puts it in the old file's place.  On any failure
// before that the old file is as it was and the new one is removed.
cursor_save write_cursor_file(const char *name, uint8_t frames, const uint8_t *cursor1, const uint8_t *cursor2);
