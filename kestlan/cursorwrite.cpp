// The writing side of the cursor file: count, 16-row frames, 8-row frames,
// in binary mode so that no byte is translated.
#include "kestlan/cursorwrite.h"
#include "common/cursorfile.h"
#include "dos/services.h"
#include "dos/stdio.h"

cursor_save_result write_cursor_file(const char *name, uint8_t frames,
                                     const uint8_t *cursor1, const uint8_t *cursor2)
{
    FILE *fp = fopen(name, "wb");
    if (!fp)
        return CURSOR_NOT_CREATED;
    bool ok = fputc(frames, fp) != EOF;
    ok &= fwrite(cursor1, CURSOR_FILE_ROWS16, frames, fp) == frames;
    ok &= fwrite(cursor2, CURSOR_FILE_ROWS8, frames, fp) == frames;
    // Close in every case, so the handle is given back even after a failure.
    ok &= fclose(fp) != EOF;
    if (ok)
        return CURSOR_SAVED;
    return dos_delete(name) == 0 ? CURSOR_NOT_WRITTEN : CURSOR_LEFT_INCOMPLETE;
}
