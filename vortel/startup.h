// The transient part of VORTEL: what a start from the command line runs
// before it either hands its frames to a resident copy or installs itself.
// None of this stays in memory.
#pragma once
#include "dos/types.h"

// Exit statuses of the runs that do not install (an installing run ends
// with 0).  Batch files test them with IF ERRORLEVEL.
enum run_status {
    STATUS_DONE = 0,              // frames uploaded, or /OFF, /ON, /U sent
    STATUS_USAGE = 1,             // the usage text was shown
    STATUS_NO_CURSOR_FILE = 2,    // as 0, but a named cursor file could not be opened
    STATUS_WINDOWS = 3,           // refused: Windows is running
};

// All text goes out through INT 29h: exactly count characters, each line
// feed preceded by a carriage return.
void print(const char *text, uint8_t count);

// One INT 2Fh request from the foreground; gives back the AX that returns.
uint16_t mux_request(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0);

// Reads the command-line words after argv[0] from left to right, acting on
// each at once.
enum options_outcome {
    OPTIONS_GO_ON,                // all words read: go on to install or upload
    OPTIONS_RUN_DONE,             // /OFF, /ON or /U was sent: the run ends
    OPTIONS_USAGE_SHOWN,          // the usage text was shown: the run ends
};
options_outcome read_options(int argc, char **argv);
extern bool cursor_file_missing;  // some named cursor file could not be opened

// 1 when word matches option as the command line compares them: letters of
// the word may be the option's plus 32 (lower case), and a blank after a
// full match still matches.
uint8_t compare(const char *word, const char *option);

// Installation: hooks the five vectors, gives back the environment block
// and everything past the resident part, and stays resident: in an upper
// memory block of its own when DOS has one that fits (the run then ends and
// gives all of its conventional memory back), otherwise where DOS loaded it.
[[noreturn]] void install(void);
extern bool load_low;             // /LOW: no upper memory block, stay where loaded
uint16_t resident_paragraphs(void);
