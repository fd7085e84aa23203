// The whole file is read at once: the largest count, 255, makes a file of
// 6121 bytes, and the 8-line part of a file with more than 20 frames lies
// beyond the 16-line frames the editor leaves out.
#include "kestlan/cursorread.h"
#include "dos/services.h"

namespace {

enum : uint16_t { LARGEST_FILE = 1 + CURSOR_FILE_FRAME_BYTES * 255 };
uint8_t file_bytes[LARGEST_FILE];

}  // namespace

bool read_cursor_file(const char *name, design *d, load_result *how)
{
    int handle = dos_open(name, 0);
    if (handle < 0)
        return false;
    uint16_t len = 0;
    for (;;) {
        int got = dos_read(uint16_t(handle), file_bytes + len, uint16_t(LARGEST_FILE - len));
        if (got <= 0)             // a read error counts as the end of the file
            break;
        len = uint16_t(len + got);
        if (len == LARGEST_FILE)
            break;
    }
    dos_close(uint16_t(handle));
    *how = design_from_file(d, file_bytes, len);
    return true;
}
