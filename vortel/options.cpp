// The command line: option words, their numbers, the usage text, and the
// loading of cursor files into the starting copy's frame tables.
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
}

// ---- cursor files -------------------------------------------------------

// Passes over bytes with plain reads (the only file calls we rely on are
// open, read and close); stops early at the end of the file.
static void skip_bytes(uint16_t handle, uint16_t count)
{
    uint8_t scratch[256];
    while (count) {
        uint16_t chunk = count < sizeof(scratch) ? count : sizeof(scratch);
        int got = dos_read(handle, scratch, chunk);
        if (got <= 0)
            break;
        count = (uint16_t)(count - got);
    }
}

// Reads a cursor file over the tables.  Only what the file holds is
// replaced; short reads leave the rest as it was.  A count of 0 changes
// nothing (the tables and the count stay as they were), a count above the
// tables' ten frames loads the first ten of each part.
static void load_cursor_file(const char *path)
{
    int handle = dos_open(path, 0x00);
    if (handle < 0) {
        cursor_file_missing = true;
        return;
    }
    uint8_t count;
    if (dos_read(handle, &count, 1) == 1 && count != 0) {
        uint8_t frames = count < FRAMES ? count : (uint8_t)FRAMES;
        dos_read(handle, cursor1, frames * CURSOR_FILE_ROWS16);
        if (count > frames)
            skip_bytes(handle, (uint16_t)((count - frames) * CURSOR_FILE_ROWS16));
        dos_read(handle, cursor2, frames * CURSOR_FILE_ROWS8);
        size = frames;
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

options_outcome read_options(int argc, char **argv)
{
    for (uint8_t i = 1; i < argc; i++) {
        const char *w = argv[i];
        if (is_colour_option(w)) {
            colour_option(w + 3);
        } else if (compare(w, "/?") || w[0] == '?') {
            show_usage();
            return OPTIONS_USAGE_SHOWN;
        } else if (compare(w, "/OFF")) {
            mux_request(MUX_OFF);
            return OPTIONS_RUN_DONE;
        } else if (compare(w, "/ON")) {
            mux_request(MUX_ON);
            return OPTIONS_RUN_DONE;
        } else if (is_remove_option(w)) {
            mux_request(MUX_ON);        // puts back what an earlier /OFF took out
            mux_request(MUX_REMOVE);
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
