// The real VORTEL.COM run on the simulated PC with a cursor file: one
// capture a tick of the cursor cell and its neighbours, and the pictures
// made from them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "design.h"
#include "picture.h"

namespace curtool {

struct PreviewOptions {
  std::string vortel_com;      // host path of VORTEL.COM
  uint8_t covered = ' ';       // the character the cursor stands on
  uint8_t left = '[', right = ']';  // its neighbours, which show where the cell is
  int colour = 0;              // VORTEL /C:n; 0 leaves the cell its own colour
  int zoom = 4;
};

struct TickCapture {
  std::array<uint8_t, 32> glyph{};  // the cursor character's glyph slot after the tick
  uint8_t cell_char = 0;            // what the cursor cell holds on the screen
  Picture cells;                    // the cursor cell and its left and right neighbours, unzoomed
};

struct HeightPreview {
  int height = 16;                  // character height the run used (16 or 8)
  std::array<uint8_t, 32> covered_glyph{};  // the font's glyph of the covered character
  uint8_t remap_char = 0xFF;
  // One capture for each frame VORTEL shows (at most 10), frame 0 first.
  std::vector<TickCapture> frames;
  bool aligned = false;             // the captures were matched to frames 0, 1, ... of the file
  std::vector<std::string> problems;  // VORTEL did not install, wrote outside what it may, ...
};

// The frames VORTEL shows for a file, in the order it shows them.
int frames_shown(const Design& d);

// Installs VORTEL with the cursor file on a fresh machine with characters
// `height` lines high, puts the cursor on the covered character and
// captures the ticks.
HeightPreview run_preview(const std::vector<uint8_t>& cursor_file, int height, const PreviewOptions& opt);

// The strip: the 16-line frames in a row above the 8-line frames, zoomed,
// on a dark grey ground.
Picture strip_picture(const HeightPreview& h16, const HeightPreview& h8, int zoom);
// One zoomed frame a capture, and the GIF delays that keep the tick rate
// (18.2 a second: 5 and 6 hundredths in turn).
std::vector<Picture> gif_frames(const HeightPreview& h, int zoom);
std::vector<int> tick_delays(size_t frames);

}  // namespace curtool
