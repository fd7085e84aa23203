// The command line: option words, their numbers, the usage text, and the
// loading of cursor files into the starting copy's frame tables.
#include "vortel/foreground.h"
#include "vortel/hooks.h"
#include "vortel/hotkeys.h"
#include "vortel/multiplex.h"
#include "vortel/numbered_text.h"
#include "vortel/options.h"
#include "vortel/startup.h"
#include "vortel/state.h"
#include "common/cursorfile.h"
#include "dos/services.h"

bool cursor_file_missing;
const char *cursor_file_loaded;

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

// A number as typed: its low 16 bits (the options that wrap take those)
// and whether it went past them.
struct typed_number { uint16_t low; bool big; };

static typed_number digits_at(const char *s)
{
    typed_number n = {0, false};
    for (; is_digit(*s); s++) {
        uint32_t next = (uint32_t)n.low * 10 + (uint32_t)(*s - '0');
        n.big |= next > 0xffff;
        n.low = (uint16_t)next;
    }
    return n;
}

// The ranges the out-of-range line names.
NUMBERED_TEXT(colour_range, NUMBER "-" NUMBER, COLOUR_KEEP, COLOUR_MAX);
NUMBERED_TEXT(remap_range, NUMBER "-" NUMBER, REMAP_CHAR_MIN, REMAP_CHAR_MAX);
NUMBERED_TEXT(idle_range, NUMBER "-" NUMBER, IDLE_WAIT_OFF, IDLE_WAIT_MAX);
NUMBERED_TEXT(rate_range, NUMBER "-" NUMBER, FRAME_RATE_MIN, FRAME_RATE_MAX);

// One line for a number outside its range: the word as typed, the range,
// and what the run goes on with.
static void out_of_range(const char *word, const char *range, uint8_t value, bool kept)
{
    print_text(word);
    print_text(" is out of range (");
    print_text(range);
    print_text("): ");
    print_decimal(value);
    print_text(kept ? " kept.\n" : " taken.\n");
}

// The colour number: leading white space, an optional sign, digits.  Only
// the low 8 bits matter (COLOUR_KEEP when above COLOUR_MAX), so the number
// may wrap.
static void colour_option(const char *word)
{
    const char *s = word + 3;
    while (*s == ' ' || (*s >= '\t' && *s <= '\r'))
        s++;
    bool negative = *s == '-';
    if (*s == '-' || *s == '+')
        s++;
    typed_number n = digits_at(s);
    uint8_t low = (uint8_t)(negative ? -n.low : n.low);
    attr = low > COLOUR_MAX ? (uint8_t)COLOUR_KEEP : low;
    if (n.big || n.low > COLOUR_MAX || (negative && n.low))
        out_of_range(word, colour_range.text, attr, false);
    mux_request(MUX_SET_COLOUR, 0, attr);
}

// The remap number: digits right after the slash.  Its low 16 bits, taken
// as a signed number, set the character when above 0 (its low 8 bits, as
// REMAP_CHAR_MAX is the last character).
static_assert(REMAP_CHAR_MAX == 255, "the remap number is cut to 8 bits");
static void remap_option(const char *word)
{
    typed_number n = digits_at(word + 1);
    bool taken = (int16_t)n.low > 0;
    if (taken)
        remap_char = (uint8_t)n.low;
    if (n.big || n.low < REMAP_CHAR_MIN || n.low > REMAP_CHAR_MAX)
        out_of_range(word, remap_range.text, remap_char, !taken);
}

// "/I" alone or "/I:n"; "/R:n".  Numbers are cut to the range they take.
static bool is_setting(const char *w, char letter)
{
    return w[0] == '/' && (w[1] == letter || w[1] == letter + 32) && (w[2] == ':' || w[2] == 0);
}

static void idle_option(const char *w)
{
    typed_number n = w[2] ? digits_at(w + 3) : typed_number{IDLE_WAIT_DEFAULT, false};
    bool over = n.big || n.low > IDLE_WAIT_MAX;
    idle_wait = over ? (uint8_t)IDLE_WAIT_MAX : (uint8_t)n.low;
    if (over)
        out_of_range(w, idle_range.text, idle_wait, false);
    mux_request(MUX_SET_IDLE, 0, idle_wait);
}

static void rate_option(const char *w)
{
    typed_number n = w[2] ? digits_at(w + 3) : typed_number{FRAME_RATE_DEFAULT, false};
    uint8_t rate = n.big || n.low > FRAME_RATE_MAX ? (uint8_t)FRAME_RATE_MAX
                   : n.low < FRAME_RATE_MIN        ? (uint8_t)FRAME_RATE_MIN
                                                   : (uint8_t)n.low;
    if (n.big || rate != n.low)
        out_of_range(w, rate_range.text, rate, false);
    frame_hold = (uint8_t)(rate - 1);
    mux_request(MUX_SET_RATE, 0, rate);
}

// ---- /X -------------------------------------------------------------------

NUMBERED_TEXT(names_cut, ": up to " NUMBER " names of up to " NUMBER " characters each, the rest ignored.\n",
              MUX_NAMES_MAX, MUX_NAME_CHARS);

// "/X:NAME[,NAME...]" into the table as the resident copy keeps it
// (vortel/multiplex.h): each name in upper case, an extension typed with
// it left out, NUL-padded; the entries not used start with a dot.  "/X:"
// alone leaves every entry unused.  Then into the resident copy, when one
// answers, else into this copy's own table, which installation keeps.
static void names_option(const char *w)
{
    uint8_t table[MUX_NAMES_MAX][MUX_NAME_CHARS] = {};
    uint8_t count = 0, length = 0;
    bool cut = false, in_extension = false;
    for (const char *c = w + 3;; c++) {
        if (*c == ',' || *c == 0) {
            if (length)
                count++;
            length = 0;
            in_extension = false;
            if (*c == 0)
                break;
        } else if (*c == '.' || in_extension) {
            in_extension = true;
        } else if (count == MUX_NAMES_MAX || length == MUX_NAME_CHARS) {
            cut = true;
        } else {
            table[count][length++] = (uint8_t)(*c >= 'a' && *c <= 'z' ? *c - 32 : *c);
        }
    }
    for (uint8_t i = count; i < MUX_NAMES_MAX; i++)
        table[i][0] = '.';
    if (cut) {
        print_text(w);
        print_text(names_cut.text);
    }
    if (!store_resident_names(&table[0][0])) {
        keep_names = true;
        for (uint8_t i = 0; i < sizeof table; i++)
            asleep_names[i] = (&table[0][0])[i];
    }
}

static bool is_names_option(const char *w)
{
    return w[0] == '/' && (w[1] == 'X' || w[1] == 'x') && w[2] == ':';
}

// The help.  Its numbers are the constants of options.h, written in by the
// compiler; the compiler also holds every line to LINE_COLUMNS_MAX
// (options.h), and the tests the whole, with the banner, to
// USAGE_LINES_MAX.  README.TXT quotes it indented, and the package test
// holds that file to its own width.
NUMBERED_TEXT(usage,
    "\nVORTEL [FILE] [/C:n /I[:n] /R:n /K /X:A,B /NOINV /LOW /n] [/ON|/OFF|/U|/S]\n\n"
    "  FILE     a cursor file to load (VORTEL alone: the built-in cursor again)\n"
    "  /C:n     cursor colour " NUMBER "-" NUMBER "; " NUMBER " (the default) keeps the cell's colours\n"
    "  /I[:n]   still while typing, animated again n ticks after a key (/I: " NUMBER ")\n"
    "  /R:n     one frame every n ticks, " NUMBER "-" NUMBER " (default " NUMBER ")\n"
    "  /NOINV   no inverted frames when a program asks for a block cursor\n"
    "  /LOW     stay in conventional memory even where upper memory is free\n"
    "  /X:A,B   the normal cursor while program A or B runs (up to " NUMBER " names)\n"
    "  /n       the cursor's character, " NUMBER "-" NUMBER " (default " NUMBER "); used when installing\n"
    "  /K[:key] a key switches it off and on: CTRLALTK (default), CTRLALTJ or\n"
    "           CTRLALTV; /K:OFF silences it, /K:ON lets it listen again\n"
    "  /ON /OFF switch the animated cursor on, or off: the normal cursor back\n"
    "  /U /S    remove VORTEL (also /UNINSTALL), or show its settings and memory\n"
    "  /?       this help (also /H and /HELP)\n"
    "\nExit status: " NUMBER " done, " NUMBER " help, " NUMBER " a cursor file not opened, " NUMBER " Windows runs,\n"
    NUMBER " not started, " NUMBER " not resident, " NUMBER " not removed, " NUMBER " on but not every hook back\n",
    COLOUR_KEEP + 1, COLOUR_MAX, COLOUR_KEEP,
    IDLE_WAIT_DEFAULT,
    FRAME_RATE_MIN, FRAME_RATE_MAX, FRAME_RATE_DEFAULT,
    MUX_NAMES_MAX,
    REMAP_CHAR_MIN, REMAP_CHAR_MAX, REMAP_CHAR_DEFAULT,
    STATUS_DONE, STATUS_USAGE, STATUS_NO_CURSOR_FILE, STATUS_WINDOWS,
    STATUS_NOT_STARTED, STATUS_NOT_RESIDENT, STATUS_NOT_REMOVED, STATUS_HOOKS_NOT_BACK);
static_assert(numbered::widest_line(usage.text) <= LINE_COLUMNS_MAX,
              "a line of the help is wider than LINE_COLUMNS_MAX");

static bool asks_for_help(const char *w)
{
    return compare(w, "/?") || w[0] == '?' || compare(w, "/H") || compare(w, "/HELP");
}

// A word with a slash that is no option (and no character number): said,
// and passed over, so that a batch file written for another version runs.
static void unknown_switch(const char *w)
{
    print_text("Unknown switch ");
    print_text(w);
    print_text(" ignored.\n");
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

NUMBERED_TEXT(first_frames_taken, " frames: the first " NUMBER " were taken.\n", FRAMES);
NUMBERED_TEXT(frame_of_16, " frame of " NUMBER " lines and ", CURSOR_FILE_ROWS16);
NUMBERED_TEXT(frames_of_16, " frames of " NUMBER " lines and ", CURSOR_FILE_ROWS16);
NUMBERED_TEXT(of_8_loaded, " of " NUMBER " lines were loaded.\n", CURSOR_FILE_ROWS8);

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
    cursor_file_loaded = path;

    if (unused) {
        print_text(path);
        print_text(" has ");
        print_decimal(count);
        print_text(first_frames_taken.text);
    }
    bool cut_short = got16 + skipped16 < count * CURSOR_FILE_ROWS16 ||
                     got8 + skipped8 < count * CURSOR_FILE_ROWS8;
    uint8_t extra;
    if (cut_short) {
        print_text(path);
        print_text(" is short: ");
        uint16_t whole16 = got16 / CURSOR_FILE_ROWS16;
        print_decimal(whole16);
        print_text(whole16 == 1 ? frame_of_16.text : frames_of_16.text);
        print_decimal(got8 / CURSOR_FILE_ROWS8);
        print_text(of_8_loaded.text);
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

// /K, /K:name: the hotkey, for this copy should it install, and for a
// resident copy that has one.  A name that is none of HOTKEYS is said and
// the default taken.
static void hotkey_option(const char *w)
{
    const hotkey_choice *key = &HOTKEYS[0];
    if (w[2]) {
        uint8_t i = 0;
        while (i < HOTKEY_CHOICES && !compare(w + 3, HOTKEYS[i].name))
            i++;
        if (i < HOTKEY_CHOICES) {
            key = &HOTKEYS[i];
        } else {
            print_text(w);
            print_text(" names no key: ");
            print_text(key->label);
            print_text(" taken.\n");
        }
    }
    with_hotkey = true;
    hotkey_key = hotkey_word(*key);
    hotkey_to_resident(hotkey_key);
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
            colour_option(w);
        } else if (asks_for_help(w)) {
            print_text(usage.text);
            return OPTIONS_USAGE_SHOWN;
        } else if (compare(w, "/OFF")) {
            *done_status = switch_off_resident();
            return OPTIONS_RUN_DONE;
        } else if (compare(w, "/K:OFF") || compare(w, "/K:ON")) {
            *done_status = hotkey_listen_resident(w[4] == 'N' || w[4] == 'n');
            return OPTIONS_RUN_DONE;
        } else if (is_setting(w, 'K')) {
            hotkey_option(w);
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
        } else if (is_names_option(w)) {
            names_option(w);
        } else if (compare(w, "/LOW")) {
            load_low = true;
        } else if (compare(w, "/NOINV")) {
            mux_request(MUX_NO_INVERT);
            invert_ok = 0;              // and for this copy, should it install
        } else if (w[0] == '/' && is_digit(w[1])) {
            remap_option(w);
        } else if (w[0] == '/') {
            unknown_switch(w);
        } else {
            load_cursor_file(w);
        }
    }
    return OPTIONS_GO_ON;
}
