// KESTLAN.COM: asks for a file name, a frame count and every scan line of
// every frame (16-row frames, then 8-row frames) as decimal numbers,
// previews the frame in character 255 after each value, and writes the
// cursor file that VORTEL loads.
#include "common/cursorfile.h"
#include "dos/stdio.h"
#include "dos/stdlib.h"
#include "kestlan/cursorwrite.h"
#include "kestlan/editor.h"
#include "kestlan/preview.h"

namespace {

// Exit statuses (also in the README).
enum {
    EXIT_WRITTEN = 0,           // the cursor file was written
    // 1 is the start-up code's: no 386, DOS before 3.0, or not enough memory
    EXIT_NO_FRAME_COUNT = 2,    // input ended before the frame count; no file
    EXIT_NOT_SAVED = 3,         // the file could not be created or written
};

enum { MAX_FRAMES = 20 };

// Reads one line without its line end.  A line longer than the buffer is
// cut to fit and the rest of it is thrown away, so that it cannot turn up
// as the answer to the next prompt.  At the end of input the buffer keeps
// what it held and the result is false.
bool read_line(char *buf, int size)
{
    if (!fgets(buf, size, stdin))
        return false;
    int len = 0;
    while (buf[len])
        len++;
    if (len > 0 && buf[len - 1] == '\n') {
        buf[len - 1] = 0;
        return true;
    }
    char rest[16];
    for (;;) {
        if (!fgets(rest, sizeof rest, stdin))
            break;
        int n = 0;
        while (rest[n])
            n++;
        if (n > 0 && rest[n - 1] == '\n')
            break;
    }
    return true;
}

// The low 8 bits of the line's decimal value, two's complement for negatives.
uint8_t byte_value(const char *s)
{
    return uint8_t(atoi(s));
}

// One pass over every row of every frame of one table.  Once input has
// ended, each remaining row takes the last line read again.
void enter_frames(uint8_t *cursor, int16_t rows, uint8_t size, char *s, int s_size)
{
    for (int16_t i = 0; i < size; i++)
        for (int16_t j = 0; j < rows; j++) {
            printf("%c Enter DECIMAL value for frame %d, Scan line %d />", PREVIEW_CHAR, i + 1, j + 1);
            read_line(s, s_size);
            cursor[i * rows + j] = byte_value(s);
            remap(cursor, i, rows);
        }
}

}  // namespace

int main(int argc, char **argv)
{
    // A file name opens the full-screen editor; no word, or an option
    // word, is the dialogue's.
    if (argc > 1 && argv[1][0] != '/')
        return run_editor(argv[1]);

    char file[30] = {};
    char s[80] = {};
    // Rows not entered yet preview as blank.
    uint8_t cursor1[MAX_FRAMES * CURSOR_FILE_ROWS16] = {};
    uint8_t cursor2[MAX_FRAMES * CURSOR_FILE_ROWS8] = {};

    printf("Enter file name to save cursor under /> ");
    if (!read_line(file, sizeof file))
        return EXIT_NO_FRAME_COUNT;
    printf("Enter number of frames />");
    if (!read_line(s, sizeof s))
        return EXIT_NO_FRAME_COUNT;
    uint8_t size = byte_value(s);
    // The tables hold 20 frames; the file then says 20 and holds 20.
    if (size > MAX_FRAMES)
        size = MAX_FRAMES;

    enter_frames(cursor1, CURSOR_FILE_ROWS16, size, s, sizeof s);
    printf("\n8 Scan Line Cursor\n\n");
    enter_frames(cursor2, CURSOR_FILE_ROWS8, size, s, sizeof s);

    if (!write_cursor_file(file, size, cursor1, cursor2))
        return EXIT_NOT_SAVED;
    return EXIT_WRITTEN;
}
