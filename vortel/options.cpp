// The command line: option words, their numbers, the usage text, and the
// loading of cursor files into the starting copy's frame tables.
#include "vortel/foreground.h"
#include "vortel/multiplex.h"
#include "vortel/startup.h"
#include "vortel/state.h"
#include "common/cursorfile.h"
#include "dos/services.h"

bool cursor_file_missing;

uint8_t compare(const char *word, const char *option)
{
    for (;; word++, option++) {
        int8_t w = (int8_t)*word, o = (int8_t)*option;
        if (w != o && w != o + 32)
            return 0;
        if (w == 0 || o == 0)
            return 1;
    }
}

static bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The colour number: leading white space, an optional sign, digits.  Only
// the low 8 bits matter, so the sum may wrap.
static uint8_t colour_number(const char *s)
{
    while (*s == ' ' || (*s >= '\t' && *s <= '\r'))
        s++;
    bool negative = *s == '-';
    if (*s == '-' || *s == '+')
        s++;
    uint16_t n = 0;
    for (; is_digit(*s); s++)
        n = (uint16_t)(n * 10 + (*s - '0'));
    return (uint8_t)(negative ? -n : n);
}

// The remap number: digits only, right after the slash; kept to 16 bits.
static uint16_t remap_number(const char *s)
{
    uint16_t n = 0;
    for (; is_digit(*s); s++)
        n = (uint16_t)(n * 10 + (*s - '0'));
    return n;
}

static void colour_option(const char *digits)
{
    attr = colour_number(digits);
    if (attr > 15)
        attr = 0;
    mux_request(MUX_SET_COLOUR, 0, attr);
}

static void remap_option(const char *digits)
{
    uint16_t n = remap_number(digits);
    if ((int16_t)n > 0)
        remap_char = (uint8_t)n;
}

// "/I" alone or "/I:n"; "/R:n".  Numbers are cut to the range they take.
enum { IDLE_WAIT_DEFAULT = 9, IDLE_WAIT_MAX = 255 };

static bool is_setting(const char *w, char letter)
{
    return w[0] == '/' && (w[1] == letter || w[1] == letter + 32) && (w[2] == ':' || w[2] == 0);
}

static void idle_option(const char *w)
{
    uint16_t n = w[2] ? remap_number(w + 3) : (uint16_t)IDLE_WAIT_DEFAULT;
    idle_wait = n > IDLE_WAIT_MAX ? (uint8_t)IDLE_WAIT_MAX : (uint8_t)n;
    mux_request(MUX_SET_IDLE, 0, idle_wait);
}

static void rate_option(const char *w)
{
    uint16_t n = w[2] ? remap_number(w + 3) : 1;
    uint8_t rate = n < 1 ? 1 : n > FRAME_RATE_MAX ? (uint8_t)FRAME_RATE_MAX : (uint8_t)n;
    frame_hold = (uint8_t)(rate - 1);
    mux_request(MUX_SET_RATE, 0, rate);
}

static void show_usage(void)
{
    struct line { const char *text; uint8_t count; };
#define USAGE_LINE(s) {s, sizeof(s) - 1}
    static const line usage[] = {
        USAGE_LINE("\nVORTEL </###> </ON | /OFF> < /C:##> <FILENAME>\n\n"),
        USAGE_LINE("  /###       = Decimal value of REMAP character\n"),
        USAGE_LINE("  /UNINSTALL = Take TSR out of memory if possible\n"),
        USAGE_LINE("  /ON | /OFF = Enable or Disable VORTEL cursor\n"),
        USAGE_LINE("  /C:##      = Set Cursor attribute color to 1-15\n"),
        USAGE_LINE("  /NOINV     = Disable inverting cursor\n"),
        USAGE_LINE("  FILENAME   = File name of cursor file to load\n"),
        USAGE_LINE("  /?         = Command line options\n"),
        USAGE_LINE("  /I[:n]     = Hold the cursor still while typing, animate n ticks after (9)\n"),
        USAGE_LINE("  /R:n       = One frame every n ticks, 1-9 (1)\n"),
        USAGE_LINE("  /LOW       = Stay in conventional memory, not in upper memory\n"),
    };
#undef USAGE_LINE
    for (const line &l : usage)
        print(l.text, l.count);
    print_text("  /S         = Show the resident copy's state\n"
               "\nExit status: 0 done, 1 this text, 2 a cursor file not opened, 3 Windows runs,\n"
               "4 not started, 5 not resident, 6 not removed, 7 on but not every hook back\n");
}

// ---- cursor files -------------------------------------------------------

// Passes over bytes with plain reads (the only file calls we rely on are
// open, read and close); stops early at the end of the file.  Gives back
// how many bytes it passed.
static uint16_t skip_bytes(uint16_t handle, uint16_t count)
{
    uint8_t scratch[256];
    uint16_t passed = 0;
    while (passed < count) {
        uint16_t left = (uint16_t)(count - passed);
        uint16_t chunk = left < sizeof(scratch) ? left : sizeof(scratch);
        int got = dos_read(handle, scratch, chunk);
        if (got <= 0)
            break;
        passed = (uint16_t)(passed + got);
    }
    return passed;
}

static uint16_t read_bytes(uint16_t handle, void *buf, uint16_t count)
{
    int got = dos_read(handle, buf, count);
    return got > 0 ? (uint16_t)got : 0;
}

// One line about a cursor file: its name, then the rest.
static void file_note(const char *path, const char *what)
{
    print_text(path);
    print_text(what);
}

// A name such as CON, NUL or CON.CUR opens a DOS device, whose reads would
// wait at the keyboard or give nothing: refused like a file not opened.
static bool refuse_device(uint16_t handle, const char *path)
{
    int info = dos_device_info(handle);
    if (info < 0 || !(info & 0x80))
        return false;
    dos_close(handle);
    cursor_file_missing = true;
    file_note(path, " is a device, not a cursor file.\n");
    return true;
}

// Reads a cursor file over the tables.  Only what the file holds is
// replaced; short reads leave the rest as it was.  A count of 0 changes
// nothing (the tables and the count stay as they were), a count above the
// tables' ten frames loads the first ten of each part.  A file whose count
// or length is not what a cursor file's is gets one line saying what was
// taken from it.
static void load_cursor_file(const char *path)
{
    int handle = dos_open(path, 0x00);
    if (handle < 0) {
        cursor_file_missing = true;
        print_text("Cannot open the cursor file ");
        file_note(path, ".\n");
        return;
    }
    if (refuse_device((uint16_t)handle, path))
        return;
    uint8_t count;
    if (read_bytes(handle, &count, 1) != 1 || count == 0) {
        file_note(path, " holds no frames: the cursor is unchanged.\n");
        dos_close(handle);
        return;
    }
    uint8_t frames = count < FRAMES ? count : (uint8_t)FRAMES;
    uint8_t unused = (uint8_t)(count - frames);
    uint16_t got16 = read_bytes(handle, cursor1, frames * CURSOR_FILE_ROWS16);
    uint16_t skipped16 = skip_bytes(handle, (uint16_t)(unused * CURSOR_FILE_ROWS16));
    uint16_t got8 = read_bytes(handle, cursor2, frames * CURSOR_FILE_ROWS8);
    uint16_t skipped8 = skip_bytes(handle, (uint16_t)(unused * CURSOR_FILE_ROWS8));
    size = frames;

    if (unused) {
        print_text(path);
        print_text(" has ");
        print_decimal(count);
        print_text(" frames: the first 10 were taken.\n");
    }
    bool cut_short = got16 + skipped16 < count * CURSOR_FILE_ROWS16 ||
                     got8 + skipped8 < count * CURSOR_FILE_ROWS8;
    uint8_t extra;
    if (cut_short) {
        print_text(path);
        print_text(" is short: ");
        print_decimal(got16 / CURSOR_FILE_ROWS16);
        print_text(" frames of 16 lines and ");
        print_decimal(got8 / CURSOR_FILE_ROWS8);
        print_text(" of 8 lines were loaded.\n");
    } else if (read_bytes(handle, &extra, 1)) {
        file_note(path, " is longer than its frames: the rest was ignored.\n");
    }
    dos_close(handle);
}

// ---- the words ------------------------------------------------------------

static bool is_colour_option(const char *w)
{
    return w[0] == '/' && (w[1] == 'C' || w[1] == 'c') && w[2] == ':';
}

static bool is_remove_option(const char *w)
{
    return w[0] == '/' && (w[1] == 'U' || w[1] == 'u');
}

options_outcome read_options(int argc, char **argv, run_status *done_status)
{
    for (uint8_t i = 1; i < argc; i++) {
        const char *w = argv[i];
        if (is_colour_option(w)) {
            colour_option(w + 3);
        } else if (compare(w, "/?") || w[0] == '?') {
            show_usage();
            return OPTIONS_USAGE_SHOWN;
        } else if (compare(w, "/OFF")) {
            *done_status = switch_off_resident();
            return OPTIONS_RUN_DONE;
        } else if (compare(w, "/ON")) {
            *done_status = switch_on_resident();
            return OPTIONS_RUN_DONE;
        } else if (is_remove_option(w)) {
            *done_status = remove_resident();
            return OPTIONS_RUN_DONE;
        } else if (compare(w, "/S")) {
            *done_status = show_status();
            return OPTIONS_RUN_DONE;
        } else if (is_setting(w, 'I')) {
            idle_option(w);
        } else if (is_setting(w, 'R')) {
            rate_option(w);
        } else if (compare(w, "/LOW")) {
            load_low = true;
        } else if (compare(w, "/NOINV")) {
            mux_request(MUX_NO_INVERT);
            invert_ok = 0;              // and for this copy, should it install
        } else if (w[0] == '/') {
            remap_option(w + 1);
        } else {
            load_cursor_file(w);
        }
    }
    return OPTIONS_GO_ON;
}
