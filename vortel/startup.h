// The transient part of VORTEL: what a start from the command line runs
// before it either hands its frames to a resident copy or installs itself.
// None of this stays in memory.
#pragma once
#include "dos/types.h"
#include "vortel/options.h"   // run_status

// Reads the command-line words after argv[0] from left to right, acting on
// each at once.
enum options_outcome {
    OPTIONS_GO_ON,                // all words read: go on to install or upload
    OPTIONS_RUN_DONE,             // /OFF, /ON, /U or /S was handled: the run ends
    OPTIONS_USAGE_SHOWN,          // the usage text was shown: the run ends
};
// For OPTIONS_RUN_DONE, *done_status is the status of the option that ended
// the run (before a missing cursor file is weighed in).
options_outcome read_options(int argc, char **argv, run_status *done_status);
extern bool cursor_file_missing;  // some named cursor file could not be opened
extern const char *cursor_file_loaded;  // the last cursor file that gave frames, or null

// 1 when word matches option as the command line compares them: letters of
// the word may be the option's plus 32 (lower case), and a blank after a
// full match still matches.
uint8_t compare(const char *word, const char *option);

// The options that talk to a resident copy and end the run (control.cpp).
// Each first makes sure that a copy answers, and says so when none does.
run_status switch_off_resident(void);   // /OFF
run_status switch_on_resident(void);    // /ON
run_status remove_resident(void);       // /U
run_status show_status(void);           // /S
// The names of /X into the resident copy (MUX_NAMES), the table as
// vortel/multiplex.h lays it out: false where no copy answers.  A copy
// installed without /X keeps no names, which is said.
bool store_resident_names(const uint8_t *table);
run_status hotkey_listen_resident(bool listen);  // /K:ON, /K:OFF
// /K or /K:name with a copy resident: the key (MUX_HOTKEY's word) for its
// hotkey, listening, or a line that it has none.  Nothing without a copy.
void hotkey_to_resident(uint16_t key);
// A resident copy that is on may draw again (the end of a start that
// talked to it, its text shown or not).
void let_resident_draw(void);

// Installation: hooks the five vectors, gives back the environment block
// and everything past the resident part, and stays resident with `status`
// (2 when a named cursor file could not be opened, else 0): in an upper
// memory block of its own when DOS has one that fits (the run then ends and
// gives all of its conventional memory back), otherwise where DOS loaded it.
[[noreturn]] void install(run_status status);
extern bool load_low;             // /LOW: no upper memory block, stay where loaded
extern bool keep_names;           // /X: the names and their code stay too
extern bool with_hotkey;          // /K: the hotkey's part kept and its hook added
uint16_t resident_paragraphs(void);
