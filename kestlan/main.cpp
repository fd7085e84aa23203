// KESTLAN.COM: asks for a file name, a frame count and every scan line of
// every frame (16-row frames, then 8-row frames) as decimal numbers,
// previews the frame in character 255 after each value, and writes the
// cursor file that VORTEL loads.
#include "common/cursorfile.h"
#include "dos/services.h"
#include "dos/stdio.h"
#include "dos/stdlib.h"
#include "kestlan/cursorwrite.h"
#include "kestlan/editor.h"
#include "kestlan/preview.h"
#include "kestlan/say.h"

namespace {

// Exit statuses (also in the README).
enum {
    EXIT_WRITTEN = 0,           // the cursor file was written
    EXIT_USAGE = 1,             // the usage text was shown (/?)
    EXIT_NO_FRAME_COUNT = 2,    // input ended before the frame count; no file
    EXIT_NOT_SAVED = 3,         // the file could not be created or written
    // 4 is the start-up code's: no 386, DOS before 3.0, or not enough memory
    // 5 and 6 are the editor's: no text mode for it, a name it cannot edit
};

enum { MAX_FRAMES = 20 };

// Reads one line without its line end: every byte up to the line feed is
// part of it, NUL and control bytes included (a NUL only ends the string
// the line gives).  A line longer than the buffer is cut to fit and the
// rest of it is thrown away, so that it cannot turn up as the answer to the
// next prompt.  At the end of input (a Ctrl-Z ends it too) the buffer keeps
// what it held and the result is false.
bool read_line(char *buf, int size)
{
    int c = fgetc(stdin);
    if (c == EOF)
        return false;
    int len = 0;
    for (; c != EOF && c != '\n'; c = fgetc(stdin))
        if (len < size - 1)
            buf[len++] = char(c);
    buf[len] = 0;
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

// At most 23 lines, so that it shows whole on a 25-line screen.
void show_usage()
{
    printf("KESTLAN designs an animated text cursor for VORTEL and saves it as a cursor\n"
           "file.  Alone it asks for the file name, the number of frames (VORTEL shows up\n"
           "to 10; at most 20) and every scan line of every frame: each frame in 16 lines,\n"
           "then each frame again in 8 lines.  A scan line is a decimal number from 0\n"
           "to 255: bit 7 (128) is the leftmost pixel, bit 0 (1) the rightmost, a set\n"
           "bit is lit.  Character 255 shows the frame as it is typed.\n"
           "\n"
           "KESTLAN             asks at the keyboard\n"
           "KESTLAN < FILE.TXT  takes the answers from a text file, one a line\n"
           "KESTLAN NAME.CUR    edits NAME.CUR on the whole screen, with these keys:\n"
           "  arrows move, Space toggles, Enter sets, Backspace clears a pixel;\n"
           "  PgUp PgDn Tab change frame, Ins adds, Del removes one, C copies the previous;\n"
           "  Ctrl+arrows shift, M mirror, F flip, I invert, E erase, D derives 8 lines;\n"
           "  U undo, F3 preview over another character, R hand to a resident VORTEL;\n"
           "  F2 save, F4 save as, Esc leave (it asks when there are unsaved changes)\n"
           "KESTLAN /?          shows this text (also /H or /HELP)\n"
           "\n"
           "Exit status: 0 saved, 1 this text, 2 input ended before the frame count,\n"
           "3 file not saved, 4 not started (processor, DOS version or memory),\n"
           "5 no 80-column colour text mode for the editor, 6 a name the editor cannot\n"
           "use (a device's, as CON or NUL, or one with * or ?).\n");
}

// Keyboard input can be asked again; input from a file or another device
// goes on to its next line, which is no answer to a question it never saw.
bool input_is_console()
{
    int info = dos_device_info(0);
    return info >= 0 && (info & 0x81) == 0x81;
}

// Why a save failed, on the console (standard error, which stays on the
// screen when output is redirected).  The last prompt has no line end yet.
void say_not_saved(const char *file, const cursor_save &s)
{
    const char *kept = s.had_old ? "the old file is kept." : "nothing was saved.";
    switch (s.result) {
    case CURSOR_SAVED:
        break;
    case CURSOR_BAD_NAME:
        say(stderr, "\nCannot save as ", file, ": a file name cannot hold * or ?.");
        break;
    case CURSOR_DEVICE:
        say(stderr, "\n", file, " is a device, not a cursor file.");
        break;
    case CURSOR_NOT_CREATED:
        say(stderr, "\nCannot create the cursor file ", file, s.had_old ? "; the old file is kept." : ".");
        break;
    case CURSOR_NOT_WRITTEN:
        say(stderr, "\nCannot write all of ", file, " (disk full?); ", kept);
        break;
    case CURSOR_TEMP_LEFT:
        say(stderr, "\nCannot write all of ", file, " (disk full?); ", kept);
        say(stderr, "Delete ", s.temp, ": it is incomplete.");
        break;
    case CURSOR_NOT_REPLACED:
        say(stderr, "\nCannot replace ", file, " (read-only?); the old file is kept.");
        break;
    case CURSOR_IN_TEMP:
        say(stderr, "\nCannot rename ", s.temp, " to ", file, ";");
        say(stderr, "the design is saved in ", s.temp, ".");
        break;
    }
}

// Saves the design under `file`, ending with the line that says so.  When
// that fails, says why and, when the answers come from the keyboard, asks
// for another name until one works or an empty line gives up.
int save_design(char *file, int file_size, uint8_t size, const uint8_t *cursor1, const uint8_t *cursor2)
{
    const bool console = input_is_console();
    for (;;) {
        const cursor_save s = write_cursor_file(file, size, cursor1, cursor2);
        if (s.result == CURSOR_SAVED) {
            say(stdout, "\n", file, " written (", frames_text(size), ").");
            return EXIT_WRITTEN;
        }
        say_not_saved(file, s);
        if (!console)
            return EXIT_NOT_SAVED;
        printf("Enter another file name, or nothing to give up /> ");
        if (!read_line(file, file_size) || !file[0])
            return EXIT_NOT_SAVED;
    }
}

bool same_word(const char *a, const char *b)
{
    for (; *a && *b; a++, b++)
        if ((*a >= 'a' && *a <= 'z' ? *a - 'a' + 'A' : *a) != *b)
            return false;
    return *a == *b;
}

// /?, /H and /HELP, in any case, also with a dash.
bool is_help_word(const char *w)
{
    if (w[0] != '/' && w[0] != '-')
        return false;
    return same_word(w + 1, "?") || same_word(w + 1, "H") || same_word(w + 1, "HELP");
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && is_help_word(argv[1])) {
        show_usage();
        return EXIT_USAGE;
    }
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

    return save_design(file, sizeof file, size, cursor1, cursor2);
}
