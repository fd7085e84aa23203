// What VORTEL says (banner, usage, the lines after a failure) and the
// cursor files the tests write, with bytes that tell frame and row apart.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vk {

// What every start prints first: the two FFh characters beside the name.
inline const std::string kBanner =
    "\r\n\xFF VORTEL 3.5 \xFF Animated text cursor.\r\n"
    "Copyright (c) the VORTEL developers.\r\n";

// What /?, /H and /HELP print after the banner: with it at most 23 lines,
// none wider than 79 columns.
inline const std::string kUsage =
    "\r\nVORTEL [/C:n] [/I[:n]] [/R:n] [/NOINV] [/LOW] [/n] [FILE] [/ON|/OFF|/U|/S]\r\n\r\n"
    "  FILE     a cursor file to load (VORTEL alone: the built-in cursor again)\r\n"
    "  /C:n     cursor colour 1-15; 0 (the default) keeps the cell's colours\r\n"
    "  /I[:n]   still while typing, animated again n ticks after a key (/I: 9)\r\n"
    "  /R:n     one frame every n ticks, 1-9 (default 1)\r\n"
    "  /NOINV   no inverted frames when a program asks for a block cursor\r\n"
    "  /LOW     stay in conventional memory even where upper memory is free\r\n"
    "  /n       the cursor's character, 1-255 (default 255); used when installing\r\n"
    "  /ON      switch the animated cursor on again\r\n"
    "  /OFF     switch it off: the normal cursor comes back\r\n"
    "  /U       remove VORTEL from memory (also /UNINSTALL)\r\n"
    "  /S       show whether VORTEL is resident, its settings and its memory\r\n"
    "  /?       this help (also /H and /HELP)\r\n"
    "\r\nExit status: 0 done, 1 help, 2 a cursor file not opened, 3 Windows runs,\r\n"
    "4 not started, 5 not resident, 6 not removed, 7 on but not every hook back\r\n";

// The lines that tell the user what went wrong, after the banner.
inline const std::string kNotResident = "VORTEL is not resident.\r\n";
inline const std::string kNotRemoved =
    "Not removed: a program loaded after VORTEL holds its hooks; remove that first.\r\n";
inline std::string not_opened(const std::string& name) { return "Cannot open the cursor file " + name + ".\r\n"; }
inline const std::string kWindows = "VORTEL does not run under Windows.\r\n";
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
