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

inline const std::string kUsage =
    "\r\nVORTEL </###> </ON | /OFF> < /C:##> <FILENAME>\r\n\r\n"
    "  /###       = Decimal value of REMAP character\r\n"
    "  /UNINSTALL = Take TSR out of memory if possible\r\n"
    "  /ON | /OFF = Enable or Disable VORTEL cursor\r\n"
    "  /C:##      = Set Cursor attribute color to 1-15\r\n"
    "  /NOINV     = Disable inverting cursor\r\n"
    "  FILENAME   = File name of cursor file to load\r\n"
    "  /?         = Command line options\r\n"
    // the options added since, after the original text
    "  /I[:n]     = Hold the cursor still while typing, animate n ticks after (9)\r\n"
    "  /R:n       = One frame every n ticks, 1-9 (1)\r\n"
    "  /LOW       = Stay in conventional memory, not in upper memory\r\n"
    "  /S         = Show the resident copy's state\r\n"
    "\r\nExit status: 0 done, 1 this text, 2 a cursor file not opened, 3 Windows runs,\r\n"
    "4 not started, 5 not resident, 6 not removed, 7 on but not every hook back\r\n";

// The lines that tell the user what went wrong, after the banner.
inline const std::string kNotResident = "VORTEL is not resident.\r\n";
inline const std::string kNotRemoved =
    "Not removed: a program loaded after VORTEL holds its hooks; remove that first.\r\n";
inline std::string not_opened(const std::string& name) { return "Cannot open the cursor file " + name + ".\r\n"; }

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
