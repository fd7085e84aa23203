// VGA adapter of the simulated PC: sequencer, graphics controller and CRTC registers, the routing of CPU
// accesses at A0000h-BFFFFh to the four planes; the machine's ports (the PIC's end-of-interrupt, the
// keyboard); and the video BIOS's fonts read from the host's console fonts.
#include <zlib.h>

#include <cstring>

#include "impl.h"

namespace pcsim {

namespace {
// Code page 437 in Unicode, used to put a console font's glyphs in character-code order.
const uint16_t kCp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640,
    0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC,
    0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF,
    0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C,
    0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584,
    0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398,
    0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

bool gunzip_file(const std::string& path, std::vector<uint8_t>* out) {
  gzFile g = gzopen(path.c_str(), "rb");
  if (!g) return false;
  uint8_t buf[16384];
  int n;
  while ((n = gzread(g, buf, sizeof buf)) > 0) out->insert(out->end(), buf, buf + n);
  gzclose(g);
  return !out->empty();
}

// Reads a PSF1/PSF2 console font and fills glyphs[code] (h rows each) in code page 437 order.
bool load_psf(const std::string& path, int h, Vga::Font& glyphs) {
  std::vector<uint8_t> d;
  if (!gunzip_file(path, &d)) return false;
  size_t nglyph, bytes_per, hdr, height;
  bool psf2 = d.size() > 32 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86;
  bool has_table;
  if (d.size() > 4 && d[0] == 0x36 && d[1] == 0x04) {
    nglyph = (d[2] & 1) ? 512 : 256; bytes_per = d[3]; hdr = 4; height = d[3]; has_table = d[2] & 2;
  } else if (psf2) {
    auto u32 = [&](size_t o) { return uint32_t(d[o] | d[o + 1] << 8 | d[o + 2] << 16 | uint32_t(d[o + 3]) << 24); };
    hdr = u32(8); has_table = u32(12) & 1; nglyph = u32(16); bytes_per = u32(20); height = u32(24);
    if (u32(28) != 8) return false;
  } else {
    return false;
  }
  if (int(height) != h || d.size() < hdr + nglyph * bytes_per) return false;
  std::map<uint32_t, size_t> by_uni;
  if (has_table) {
    size_t pos = hdr + nglyph * bytes_per;
    for (size_t g = 0; g < nglyph && pos < d.size(); g++) {
      bool seq = false;
      if (!psf2) {
        while (pos + 1 < d.size()) {
          uint16_t u = uint16_t(d[pos] | d[pos + 1] << 8); pos += 2;
          if (u == 0xFFFF) break;
          if (u == 0xFFFE) seq = true;
          else if (!seq && !by_uni.count(u)) by_uni[u] = g;
        }
      } else {
        while (pos < d.size()) {
          uint8_t c = d[pos];
          if (c == 0xFF) { pos++; break; }
          if (c == 0xFE) { seq = true; pos++; continue; }
          uint32_t u; int extra;
          if (c < 0x80) { u = c; extra = 0; } else if ((c & 0xE0) == 0xC0) { u = c & 0x1F; extra = 1; }
          else if ((c & 0xF0) == 0xE0) { u = c & 0x0F; extra = 2; } else { u = c & 0x07; extra = 3; }
          pos++;
          for (int i = 0; i < extra && pos < d.size(); i++) u = (u << 6) | (d[pos++] & 0x3F);
          if (!seq && !by_uni.count(u)) by_uni[u] = g;
        }
      }
    }
  }
  for (int code = 0; code < 256; code++) {
    memset(glyphs[code], 0, 32);
    size_t g;
    if (code == 0) continue;  // NUL shows blank
    if (has_table) {
      auto it = by_uni.find(kCp437[code]);
      if (it == by_uni.end()) it = by_uni.find(0xFFFD);
      if (it == by_uni.end()) it = by_uni.find('?');
      if (it == by_uni.end()) continue;
      g = it->second;
    } else {
      g = size_t(code);
    }
    memcpy(glyphs[code], &d[hdr + g * bytes_per], size_t(h));
  }
  return true;
}

// Without the console fonts: an outlined box for every visible code, so the screen layout still shows.
void fallback_font(int h, Vga::Font& glyphs) {
  for (int c = 0; c < 256; c++) {
    memset(glyphs[c], 0, 32);
    if (c == 0 || c == 0x20 || c == 0xFF) continue;
    for (int r = 1; r < h - 1; r++) glyphs[c][r] = (r == 1 || r == h - 2) ? 0x7C : 0x44;
  }
}
}  // namespace

bool Machine::Impl::load_fonts() {
  std::string d = cfg.font_dir + "/";
  bool a = load_psf(d + "Uni2-VGA16.psf.gz", 16, bios.font16);
  bool b = load_psf(d + "Uni2-VGA14.psf.gz", 14, bios.font14);
  bool c = load_psf(d + "Uni2-VGA8.psf.gz", 8, bios.font8);
  if (!a) fallback_font(16, bios.font16);
  if (!b) fallback_font(14, bios.font14);
  if (!c) fallback_font(8, bios.font8);
  bios.real_font = a && b && c;
  return bios.real_font;
}

// CPU view of the 128 KB window at A0000h, following the graphics controller's memory map select, the
// sequencer's map mask and odd/even mode, and the read map select.
bool Vga::window(uint32_t off, uint32_t* rel) const {
  switch ((gc_[6] >> 2) & 3) {
    case 0: *rel = off; return true;
    case 1: *rel = off; return off < 0x10000;
    case 2: *rel = off - 0x10000; return off >= 0x10000 && off < 0x18000;
    default: *rel = off - 0x18000; return off >= 0x18000;
  }
}

uint8_t Vga::peek(uint32_t off) const {
  uint32_t a;
  if (!window(off, &a)) return 0xFF;
  a &= 0xFFFF;
  if (gc_[5] & 0x10) return planes_[(gc_[4] & 2) | (a & 1)][a & ~1u];
  return planes_[gc_[4] & 3][a];
}

void Vga::write(uint32_t off, uint8_t v) {
  uint32_t a;
  if (!window(off, &a)) return;  // unmapped: the write is lost
  a &= 0xFFFF;
  uint8_t mask = seq_[2] & 0x0F;
  if (!(seq_[4] & 0x04)) {  // odd/even: even addresses to planes 0/2, odd to 1/3
    mask &= (a & 1) ? 0x0A : 0x05;
    a &= ~1u;
  }
  for (int p = 0; p < 4; p++) if (mask & (1 << p)) planes_[p][a] = v;
}

bool Vga::port_out(uint16_t port, uint8_t v) {
  switch (port) {
    case 0x3C4: seq_idx_ = v & 7; return true;
    case 0x3C5: seq_[seq_idx_ & 7] = v; return true;
    case 0x3CE: gc_idx_ = v & 15; return true;
    case 0x3CF: gc_[gc_idx_ & 15] = v; return true;
    case 0x3D4: crtc_idx_ = v & 31; return true;
    case 0x3D5: crtc_[crtc_idx_ & 31] = v; return true;
    default: return false;
  }
}

bool Vga::port_in(uint16_t port, uint8_t* v) {
  switch (port) {
    case 0x3C4: *v = seq_idx_; return true;
    case 0x3C5: *v = seq_[seq_idx_ & 7]; return true;
    case 0x3CE: *v = gc_idx_; return true;
    case 0x3CF: *v = gc_[gc_idx_ & 15]; return true;
    case 0x3D4: *v = crtc_idx_; return true;
    case 0x3D5: *v = crtc_[crtc_idx_ & 31]; return true;
    case 0x3DA: attr_flip_ ^= 0x09; *v = attr_flip_; return true;  // retrace bits toggle so polling loops end
    default: return false;
  }
}

void Vga::set_text_registers() {
  memset(seq_, 0, sizeof seq_); memset(gc_, 0, sizeof gc_);
  seq_[0] = 0x03; seq_[1] = 0x00; seq_[2] = 0x03; seq_[4] = 0x02;
  gc_[5] = 0x10; gc_[6] = 0x0E; gc_[7] = 0x00; gc_[8] = 0xFF;
  crtc_[0x0A] = 0x0D; crtc_[0x0B] = 0x0E; crtc_[0x09] = 0x4F;
}

void Vga::set_graphics_registers() {
  memset(seq_, 0, sizeof seq_); memset(gc_, 0, sizeof gc_);
  seq_[0] = 0x03; seq_[1] = 0x01; seq_[2] = 0x0F; seq_[4] = 0x06;
  gc_[5] = 0x00; gc_[6] = 0x05; gc_[7] = 0x0F; gc_[8] = 0xFF;
}

void Vga::load_font(const Font& f) {
  for (int c = 0; c < 256; c++) memcpy(glyph(uint8_t(c)), f[c], kGlyphBytes);
}

void Vga::clear_text() {
  for (int i = 0; i < 0x8000; i += 2) { planes_[0][i] = 0x20; planes_[1][i] = 0x07; }
}

void Vga::clear_planes() {
  for (auto& p : planes_) memset(p, 0, sizeof p);
}

void Machine::Impl::port_out(uint16_t port, uint8_t v) {
  keep_newest(port_log, kPortLogKeep);
  port_log.push_back({port, v});
  if (port == 0x20) {
    // A non-specific EOI ends the highest-priority interrupt in service: IRQ0 before IRQ1.
    if (v == 0x20) (irq0_in_service ? irq0_in_service : irq1_in_service) = false;
    if (v == 0x60) irq0_in_service = false;  // specific EOIs
    if (v == 0x61) irq1_in_service = false;
    return;
  }
  vga.port_out(port, v);
}

uint8_t Machine::Impl::port_in(uint16_t port) {
  uint8_t v;
  if (vga.port_in(port, &v)) return v;
  switch (port) {
    case 0x21: return 0x00;
    case 0x60: return kbd_data;
    default: return 0xFF;
  }
}

}  // namespace pcsim
