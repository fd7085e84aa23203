// What PROBE.COM wrote, parsed: snapshots of the screen, glyphs, BIOS
// cursor and vectors, and DOS's memory control block chain.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vk::dosbox {

using Glyph = std::array<uint8_t, 32>;
using Frame16 = std::array<uint8_t, 16>;

struct Snapshot {
  std::string label;              // LIVE (the probe's own moment), K1, K2 ... (the typist's)
  unsigned ticks = 0;             // low word of the BIOS tick count
  unsigned video_mode = 0, columns = 0, cursor_row = 0, cursor_col = 0, char_height = 0;
  unsigned bda_cursor_shape = 0;  // 0040:0060
  unsigned crtc_cursor_start = 0, crtc_cursor_end = 0;
  std::map<unsigned, uint32_t> vectors;   // vector number -> segment:offset
  std::map<unsigned, Glyph> glyphs;       // character code -> 32 scan lines
  std::vector<uint8_t> screen;            // 25 x 80 cells, character then attribute

  uint8_t ch(unsigned row, unsigned col) const { return screen.at((row * 80 + col) * 2); }
  uint8_t attr(unsigned row, unsigned col) const { return screen.at((row * 80 + col) * 2 + 1); }
  uint8_t ch_at_cursor() const { return ch(cursor_row, cursor_col); }
  // The characters of one row, trailing blanks removed.
  std::string text(unsigned row) const;
  // Every cell holding `code`, as row * 80 + column.
  std::vector<unsigned> cells_holding(uint8_t code) const;
  // The adapter draws no cursor: CRTC cursor start bit 5 set, or a start
  // line below the end line (DOSBox's BIOS hides the cursor that way).
  bool hardware_cursor_hidden() const
  {
      return (crtc_cursor_start & 0x20) || (crtc_cursor_start & 0x1f) > (crtc_cursor_end & 0x1f);
  }
  uint16_t vector_segment(unsigned n) const { return uint16_t(vectors.at(n) >> 16); }
  const Glyph& glyph(unsigned code) const { return glyphs.at(code); }
};

struct MemoryBlock {
  unsigned segment = 0, owner = 0, paragraphs = 0;
  char kind = 0;                  // 'M', or 'Z' for the last
  std::string name;
};

struct ProbeDump {
  std::vector<Snapshot> snapshots;   // LIVE first, then the typist's in order
  std::vector<MemoryBlock> memory;
  unsigned psp = 0;
  // Paragraphs free or held by the probe itself, block headers included:
  // the memory a program started at that moment could have.
  unsigned long available = 0;

  const Snapshot& live() const { return snapshots.at(0); }
  const Snapshot& typed(unsigned k) const;   // the typist's k-th snapshot, from 1
  unsigned typed_count() const { return unsigned(snapshots.size()) - 1; }
  // Blocks whose name (DOS 4+ MCB name field) is `name`.
  std::vector<MemoryBlock> blocks_named(const std::string& name) const;
};

// Parses the probe's text; throws std::runtime_error on anything malformed.
ProbeDump parse_probe_dump(const std::string& text);

// Which of `frames` the cursor glyph `remap` shows laid over `covered`, or -1.
int frame_shown(const Glyph& remap, const Glyph& covered, const std::vector<Frame16>& frames);

}  // namespace vk::dosbox
