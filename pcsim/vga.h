// The VGA adapter: its four planes of display memory and the sequencer, graphics controller and CRTC
// registers. The CPU reaches it through the window at A0000h and ports 3C4h-3DAh; the video BIOS
// programs it through the calls below, as its own code would through those ports.
#pragma once

#include <cstdint>

namespace pcsim {

class Vga {
 public:
  static constexpr int kGlyphBytes = 32;  // plane 2 holds one 32-byte cell of scan lines per code
  using Font = uint8_t[256][kGlyphBytes];

  // the CPU's view of A0000h-BFFFFh (off from A0000h)
  uint8_t peek(uint32_t off) const;
  void write(uint32_t off, uint8_t v);
  // port access; port_out answers whether the port is the adapter's
  bool port_out(uint16_t port, uint8_t v);
  bool port_in(uint16_t port, uint8_t* v);

  // what a mode set leaves in the registers: text (odd/even, plane 2 the font) or planar graphics
  void set_text_registers();
  void set_graphics_registers();
  void set_cursor_lines(uint8_t start, uint8_t end) { crtc_[0x0A] = start; crtc_[0x0B] = end; }
  void set_char_height(int h) { crtc_[0x09] = uint8_t((crtc_[0x09] & 0xE0) | (h - 1)); }
  void load_font(const Font& f);
  void clear_text();      // blanks, grey on black, in the character and attribute planes
  void clear_planes();

  uint8_t seq(uint8_t i) const { return seq_[i & 7]; }
  uint8_t gc(uint8_t i) const { return gc_[i & 15]; }
  uint8_t crtc(uint8_t i) const { return crtc_[i & 31]; }
  // text cells as the adapter holds them: character in plane 0, attribute in plane 1
  uint8_t& text_char(uint32_t cell) { return planes_[0][(cell * 2) & 0xFFFF]; }
  uint8_t& text_attr(uint32_t cell) { return planes_[1][(cell * 2) & 0xFFFF]; }
  uint8_t text_char(uint32_t cell) const { return planes_[0][(cell * 2) & 0xFFFF]; }
  uint8_t text_attr(uint32_t cell) const { return planes_[1][(cell * 2) & 0xFFFF]; }
  uint8_t* glyph(uint8_t code) { return &planes_[2][code * kGlyphBytes]; }
  const uint8_t* glyph(uint8_t code) const { return &planes_[2][code * kGlyphBytes]; }

 private:
  bool window(uint32_t off, uint32_t* rel) const;
  uint8_t planes_[4][0x10000] = {};
  uint8_t seq_[8] = {}, gc_[16] = {}, crtc_[32] = {};
  uint8_t seq_idx_ = 0, gc_idx_ = 0, crtc_idx_ = 0;
  uint8_t attr_flip_ = 0;
};

}  // namespace pcsim
