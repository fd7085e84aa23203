// The file is read in small pieces and each byte put where it belongs as it
// comes: the 8-line part of a file with more than 20 frames lies beyond the
// 16-line frames the editor leaves out, and the largest file (255 frames,
// 6121 bytes) need not fit in memory at once.
#include "kestlan/cursorread.h"
#include "dos/services.h"

bool read_cursor_file(const char *name, design *d, load_result *how)
{
    int handle = dos_open(name, 0);
    if (handle < 0)
        return false;
    uint8_t piece[256];
    file_reading r;
    design_read_begin(&r, d);
    // Bytes past the 8-line part are never used.
    while (r.at == 0 || r.at < cursor_file_length(r.n)) {
        int got = dos_read(uint16_t(handle), piece, sizeof piece);
        if (got <= 0)             // a read error counts as the end of the file
            break;
        design_read_bytes(&r, piece, uint16_t(got));
    }
    dos_close(uint16_t(handle));
    *how = design_read_end(&r);
    return true;
}
