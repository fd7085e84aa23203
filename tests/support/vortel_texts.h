// What VORTEL says (banner, the lines after a failure) and the cursor files
// the tests write, with bytes that tell frame and row apart.  The numbers
// in VORTEL's texts come from vortel/options.h, as the program's do; the
// help is not copied here at all: usage_as_printed() is the real program's.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "vortel/multiplex.h"
#include "vortel/options.h"
#include "vortel/version.h"

namespace vk {

// The name and version the banner shows between its two FFh characters.
inline const std::string kNameAndVersion = " VORTEL " VORTEL_VERSION " ";
// What every start prints first.
inline const std::string kBanner = "\r\n\xFF" + kNameAndVersion + "\xFF Animated text cursor.\r\n"
                                   "Copyright (c) the VORTEL developers.\r\n";

// What /?, /H and /HELP print after the banner: VORTEL.COM's own text, from
// a run of it on a fresh simulated PC (vortel_texts.cpp).
const std::string& usage_as_printed();

// A range as the out-of-range line names it, and each option's.
inline std::string range(int low, int high) { return std::to_string(low) + "-" + std::to_string(high); }
inline const std::string kColourRange = range(COLOUR_KEEP, COLOUR_MAX);
inline const std::string kRemapRange = range(REMAP_CHAR_MIN, REMAP_CHAR_MAX);
inline const std::string kIdleRange = range(IDLE_WAIT_OFF, IDLE_WAIT_MAX);
inline const std::string kRateRange = range(FRAME_RATE_MIN, FRAME_RATE_MAX);

// The lines that tell the user what went wrong, after the banner.
inline const std::string kNotResident = "VORTEL is not resident.\r\n";
inline const std::string kNotRemoved =
    "Not removed: a program loaded after VORTEL holds its hooks; remove that first.\r\n";
inline std::string not_opened(const std::string& name) { return "Cannot open the cursor file " + name + ".\r\n"; }
inline const std::string kWindows = "VORTEL does not run under Windows.\r\n";
inline const std::string kNoNames = "The resident VORTEL was installed without /X and keeps no names.\r\n";
inline std::string names_cut(const std::string& word) {
  return word + ": up to " + std::to_string(MUX_NAMES_MAX) + " names of up to " + std::to_string(MUX_NAME_CHARS) +
         " characters each, the rest ignored.\r\n";
}
inline std::string unknown(const std::string& word) { return "Unknown switch " + word + " ignored.\r\n"; }
inline std::string out_of_range(const std::string& word, const std::string& range, int value, bool kept = false) {
  return word + " is out of range (" + range + "): " + std::to_string(value) + (kept ? " kept.\r\n" : " taken.\r\n");
}
// The confirmations of the options that act on a resident copy.
inline const std::string kSwitchedOff = "VORTEL switched off; VORTEL /ON brings the animated cursor back.\r\n";
inline const std::string kOffAlready = "VORTEL is off already.\r\n";
inline const std::string kSwitchedOn = "VORTEL switched on: the animated cursor is back.\r\n";
inline const std::string kOnAlready = "VORTEL is on already.\r\n";
inline const std::string kHooksNotBack =
    "VORTEL switched on, but a later program holds a hook: the normal cursor stays.\r\n";
// The hotkey's lines: a later start's /K:ON and /K (listening), /K:OFF,
// a copy installed without /K, and a name that is no key's.
inline std::string hotkey_listens(const std::string& key) {
  return key + " switches the animated cursor off and on.\r\n";
}
inline std::string hotkey_silenced(const std::string& key) {
  return key + " no longer switches VORTEL; VORTEL /K:ON lets it again.\r\n";
}
inline const std::string kNoHotkey = "VORTEL was installed without /K: it has no hotkey.\r\n";
inline std::string no_such_key(const std::string& word) { return word + " names no key: Ctrl+Alt+K taken.\r\n"; }
// A byte count as VORTEL prints it: 2,816.
inline std::string grouped(int n) {
  std::string s = std::to_string(n);
  for (int i = int(s.size()) - 3; i > 0; i -= 3) s.insert(size_t(i), ",");
  return s;
}
inline std::string removed(int bytes, bool upper) {
  return "VORTEL removed; " + grouped(bytes) + " bytes of " + (upper ? "upper" : "conventional") + " memory free again.\r\n";
}
inline std::string loaded(const std::string& name, int frames) {
  return name + " loaded into the resident VORTEL: " + std::to_string(frames) + (frames == 1 ? " frame.\r\n" : " frames.\r\n");
}

// Console output cut into its lines (CR LF ends each).
inline std::vector<std::string> console_lines(const std::string& out) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at; (at = out.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(out.substr(from, at - from));
  if (from < out.size()) lines.push_back(out.substr(from));
  return lines;
}

// Recognisable frame bytes: row r of 16-row frame f, and of 8-row frame f.
// Distinct for every frame a test file holds (up to 14), and the 8-row bytes
// run another way, so bytes read from a wrong offset show.
inline uint8_t row16(int f, int r) { return uint8_t(f * 16 + r + 1); }
inline uint8_t row8(int f, int r) { return uint8_t(0xFF - (f * 8 + r)); }

// A cursor file with count byte `count` and `frames` frames of each part.
inline std::vector<uint8_t> cursor_file(uint8_t count, int frames) {
  std::vector<uint8_t> b{count};
  for (int f = 0; f < frames; f++)
    for (int r = 0; r < 16; r++) b.push_back(row16(f, r));
  for (int f = 0; f < frames; f++)
    for (int r = 0; r < 8; r++) b.push_back(row8(f, r));
  return b;
}

}  // namespace vk
