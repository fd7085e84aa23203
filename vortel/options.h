// What a user and a batch file see of VORTEL's command line: the ranges and
// defaults of the options, the exit statuses, and how wide and long its
// texts may be.  Each is written here only: the option code, the resident
// data's first values, the help and the messages that state them, and the
// tests all take it from here.  Plain enums, so that the host's tests
// include this as the DOS program does.
#pragma once

enum {
    // /C:n, the cursor's foreground colour; COLOUR_KEEP, the default,
    // leaves each cell's colours as they are.
    COLOUR_KEEP = 0,
    COLOUR_MAX = 15,

    // /I[:n], keyless ticks before a held animation resumes: IDLE_WAIT_OFF
    // (the default) never holds it, /I alone waits IDLE_WAIT_DEFAULT.
    IDLE_WAIT_OFF = 0,
    IDLE_WAIT_DEFAULT = 9,
    IDLE_WAIT_MAX = 255,

    // /R:n, ticks per frame (FD0Ah takes the same numbers).
    FRAME_RATE_MIN = 1,
    FRAME_RATE_DEFAULT = 1,
    FRAME_RATE_MAX = 9,

    // /n, the character put on the screen as the cursor.
    REMAP_CHAR_MIN = 1,
    REMAP_CHAR_MAX = 255,
    REMAP_CHAR_DEFAULT = 255,
};

// The one rule for the width of VORTEL's lines: at most LINE_COLUMNS_MAX
// characters (a file name or word the user typed makes its line longer by
// its own length), one short of the 80-column screen, so that no line's
// last character takes the cursor onto the next row.  options.cpp checks
// the help against it when it is compiled, the tests check every message.
// The help, with the banner above it, is at most USAGE_LINES_MAX lines: a
// 25-line screen shows it whole below the command line and above the next
// prompt.
enum {
    LINE_COLUMNS_MAX = 79,
    USAGE_LINES_MAX = 23,
};

// Exit statuses of the runs that do not install (an installing run ends
// with 0).  Batch files test them with IF ERRORLEVEL.  A status that ends
// the run (1, 3, 4, 5, 6) is the run's; otherwise 7 wins over 2, 2 over 0.
enum run_status {
    STATUS_DONE = 0,              // frames uploaded, or /OFF, /ON, /U or /S done
    STATUS_USAGE = 1,             // the usage text was shown
    STATUS_NO_CURSOR_FILE = 2,    // as 0, but a named cursor file could not be opened
    STATUS_WINDOWS = 3,           // refused: Windows is running
    STATUS_NOT_STARTED = 4,       // dos/crt0.S's, before main: no 386, DOS before 3.0, or not enough memory
    STATUS_NOT_RESIDENT = 5,      // /OFF, /ON, /U or /S found no resident copy
    STATUS_NOT_REMOVED = 6,       // /U refused: a program loaded later holds a hook
    STATUS_HOOKS_NOT_BACK = 7,    // /ON: switched on, but not every hook came back
};
