// ROM BIOS services of the simulated PC: the service dispatcher, video BIOS (INT 10h), keyboard (INT 16h),
// time (INT 1Ah), multiplex defaults (INT 2Fh), the BIOS data area, and Machine's screen and BIOS accessors.
#include <cstring>

#include "impl.h"

namespace pcsim {

void Machine::Impl::service(uint8_t vec, Ctx& c) {
  bool retry = vec == 0x16 && key_wait_traced;
  if (!retry) calls.push_back({vec, get_regs()});
  key_wait_traced = false;
  switch (vec) {
    case 0x00: case 0x01: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07:
      fault = true; stop = Stop::Fault; uc_emu_stop(uc); break;
    case 0x10: int10(c); break;
    case 0x11: set_reg16(UC_X86_REG_AX, 0x0027); break;
    case 0x12: set_reg16(UC_X86_REG_AX, 640); break;
    case 0x15: set_reg16(UC_X86_REG_AX, uint16_t((reg16(UC_X86_REG_AX) & 0xFF) | 0x8600)); c.set_cf(true); break;
    case 0x16: int16(c); break;
    case 0x1A: int1a(c); break;
    case 0x20: terminate(0, false, 0); break;
    case 0x21: int21(c); break;
    case 0x2F: int2f(c); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------- video

uint32_t Machine::Impl::cell_addr(int page, int row, int col) const {
  uint32_t off = uint32_t(page) * mem16(0x44C) + uint32_t(row * cols() + col) * 2;
  return 0xB8000 + (off & 0x7FFF);
}

void Machine::Impl::bda_init() {
  for (uint32_t a = 0x400; a < 0x500; a++) set_mem8(a, 0);
  set_mem16(0x410, 0x0027);                   // equipment: colour 80x25
  set_mem16(0x413, 640);
  set_mem16(0x41A, 0x1E); set_mem16(0x41C, 0x1E);
  set_mem16(0x480, 0x1E); set_mem16(0x482, 0x3E);
}

void Machine::Impl::set_mode(uint8_t mode) {
  bool clear = !(mode & 0x80);
  mode &= 0x7F;
  bool graphics = mode >= 4 && mode != 7;
  int ncols = (mode <= 1 || mode == 4 || mode == 5 || mode == 0x0D || mode == 0x13) ? 40 : 80;
  int nrows = (mode == 0x11 || mode == 0x12) ? 30 : 25;
  memset(seq, 0, sizeof seq); memset(gc, 0, sizeof gc);
  seq[0] = 0x03;
  if (!graphics) {
    seq[1] = 0x00; seq[2] = 0x03; seq[4] = 0x02;
    gc[5] = 0x10; gc[6] = 0x0E; gc[7] = 0x00; gc[8] = 0xFF;
    crtc[0x0A] = 0x0D; crtc[0x0B] = 0x0E; crtc[0x09] = 0x4F;
  } else {
    seq[1] = 0x01; seq[2] = 0x0F; seq[4] = 0x06;
    gc[5] = 0x00; gc[6] = 0x05; gc[7] = 0x0F; gc[8] = 0xFF;
  }
  set_mem8(0x449, mode);
  set_mem16(0x44A, uint16_t(ncols));
  set_mem16(0x44C, graphics ? 0 : uint16_t(ncols == 40 ? 0x800 : 0x1000));
  set_mem16(0x44E, 0);
  for (int i = 0; i < 16; i++) set_mem8(0x450 + i, 0);
  set_mem8(0x460, 0x07); set_mem8(0x461, 0x06);
  set_mem8(0x462, 0);
  set_mem16(0x463, 0x3D4);
  set_mem8(0x465, graphics ? 0x1E : 0x29);
  set_mem8(0x484, uint8_t(nrows - 1));
  set_mem16(0x485, 16);
  set_mem8(0x487, 0x60); set_mem8(0x488, 0x09); set_mem8(0x489, 0x11);
  if (!graphics) {
    for (int c = 0; c < 256; c++) memcpy(&planes[2][c * 32], font16[c], 32);
    if (clear) for (int i = 0; i < 0x8000; i += 2) { planes[0][i] = 0x20; planes[1][i] = 0x07; }
  } else if (clear) {
    for (auto& p : planes) memset(p, 0, sizeof p);
  }
}

void Machine::Impl::load_font(int h) {
  uint8_t (*f)[32] = h == 8 ? font8 : h == 14 ? font14 : font16;
  for (int c = 0; c < 256; c++) memcpy(&planes[2][c * 32], f[c], 32);
  int nrows = 400 / h;
  set_mem16(0x485, uint16_t(h));
  set_mem8(0x484, uint8_t(nrows - 1));
  set_mem16(0x44C, uint16_t(nrows * cols() * 2));
  set_mem8(0x461, uint8_t(h - 2)); set_mem8(0x460, uint8_t(h - 1));
  crtc[0x09] = uint8_t((crtc[0x09] & 0xE0) | (h - 1));
}

void Machine::Impl::scroll(bool up, int n, uint8_t attr, int r0, int c0, int r1, int c1, int page) {
  int lastc = cols() - 1, lastr = nrows() - 1;
  if (c1 > lastc) c1 = lastc;
  if (r1 > lastr) r1 = lastr;
  if (r0 > r1 || c0 > c1) return;
  int h = r1 - r0 + 1;
  if (n <= 0 || n > h) n = h;
  for (int i = 0; i < h; i++) {
    int r = up ? r0 + i : r1 - i;
    int src = up ? r + n : r - n;
    bool fill = up ? src > r1 : src < r0;
    for (int c = c0; c <= c1; c++) {
      uint32_t d = cell_addr(page, r, c);
      if (fill) { set_mem8(d, 0x20); set_mem8(d + 1, attr); }
      else { uint32_t s = cell_addr(page, src, c); set_mem8(d, mem8(s)); set_mem8(d + 1, mem8(s + 1)); }
    }
  }
}

void Machine::Impl::tty(uint8_t ch, uint8_t page) {
  page &= 7;
  int col = mem8(0x450 + page * 2), row = mem8(0x451 + page * 2);
  int nc = cols(), lastr = nrows() - 1;
  switch (ch) {
    case 0x07: ++n_beeps; return;
    case 0x08: if (col > 0) col--; break;
    case 0x0D: col = 0; break;
    case 0x0A: row++; break;
    default:
      set_mem8(cell_addr(page, row, col), ch);
      if (++col >= nc) { col = 0; row++; }
  }
  if (row > lastr) {
    uint8_t attr = mem8(cell_addr(page, lastr, col) + 1);
    scroll(true, 1, attr, 0, 0, lastr, nc - 1, page);
    row = lastr;
  }
  set_mem8(0x450 + page * 2, uint8_t(col));
  set_mem8(0x451 + page * 2, uint8_t(row));
}

void Machine::Impl::int10(Ctx& c) {
  Regs r = get_regs();
  int page = r.bh() & 7;
  auto pos = [&](int pg, int* row, int* col) { *col = mem8(0x450 + pg * 2); *row = mem8(0x451 + pg * 2); };
  switch (r.ah()) {
    case 0x00: set_mode(r.al()); break;
    case 0x01:
      last_shape = r.cx; ++n_shape;
      set_mem8(0x460, r.cl()); set_mem8(0x461, r.ch());
      crtc[0x0A] = r.ch(); crtc[0x0B] = r.cl();
      break;
    case 0x02: set_mem8(0x450 + page * 2, r.dl()); set_mem8(0x451 + page * 2, r.dh()); break;
    case 0x03:
      set_reg16(UC_X86_REG_DX, mem16(0x450 + page * 2));  // DH row, DL column
      set_reg16(UC_X86_REG_CX, uint16_t(mem8(0x461) << 8 | mem8(0x460)));
      break;
    case 0x05: set_mem8(0x462, r.al() & 7); set_mem16(0x44E, uint16_t((r.al() & 7) * mem16(0x44C))); break;
    case 0x06: case 0x07:
      scroll(r.ah() == 6, r.al(), r.bh(), r.ch(), r.cl(), r.dh(), r.dl(), mem8(0x462));
      break;
    case 0x08: {
      int row, col; pos(page, &row, &col);
      uint32_t a = cell_addr(page, row, col);
      set_reg16(UC_X86_REG_AX, uint16_t(mem8(a + 1) << 8 | mem8(a)));
      break;
    }
    case 0x09: case 0x0A: {
      int row, col; pos(page, &row, &col);
      uint32_t a = cell_addr(page, row, col);
      for (unsigned i = 0; i < r.cx && a < 0xC0000; i++, a += 2) {
        set_mem8(a, r.al());
        if (r.ah() == 0x09) set_mem8(a + 1, r.bl());
      }
      break;
    }
    case 0x0E: tty(r.al(), uint8_t(mem8(0x462))); break;
    case 0x0F:
      set_reg16(UC_X86_REG_AX, uint16_t(cols() << 8 | mem8(0x449)));
      set_reg16(UC_X86_REG_BX, uint16_t((r.bx & 0xFF) | mem8(0x462) << 8));
      break;
    case 0x11:
      switch (r.al()) {
        case 0x01: case 0x11: load_font(14); break;
        case 0x02: case 0x12: load_font(8); break;
        case 0x04: case 0x14: load_font(16); break;
        case 0x30:
          set_reg16(UC_X86_REG_CX, mem16(0x485));
          set_reg16(UC_X86_REG_DX, uint16_t((r.dx & 0xFF00) | mem8(0x484)));
          break;
        default: break;
      }
      break;
    case 0x12:
      if (r.bl() == 0x10) { set_reg16(UC_X86_REG_BX, 0x0003); set_reg16(UC_X86_REG_CX, 0x0009); }
      break;
    case 0x1A:
      if (r.al() == 0) { set_reg16(UC_X86_REG_AX, 0x001A); set_reg16(UC_X86_REG_BX, 0x0008); }
      break;
    default: break;
  }
  (void)c;
}

void Machine::Impl::int16(Ctx& c) {
  Regs r = get_regs();
  ram[kRomBase + kRomWait16] = 0;
  switch (r.ah()) {
    case 0x00: case 0x10:
      if (keys.empty()) { ram[kRomBase + kRomWait16] = 1; key_wait_traced = true; break; }
      set_reg16(UC_X86_REG_AX, keys.front());
      keys.erase(keys.begin());
      break;
    case 0x01: case 0x11:
      c.set_zf(keys.empty());
      if (!keys.empty()) set_reg16(UC_X86_REG_AX, keys.front());
      break;
    case 0x02: case 0x12: set_reg16(UC_X86_REG_AX, uint16_t((r.ax & 0xFF00) | mem8(0x417))); break;
    case 0x03:
      if (r.al() == 0x05) { typematic.set = true; typematic.delay = r.bh(); typematic.rate = r.bl(); }
      break;
    case 0x05: keys.push_back(r.cx); set_reg16(UC_X86_REG_AX, uint16_t(r.ax & 0xFF00)); break;
    default: break;
  }
}

void Machine::Impl::int1a(Ctx& c) {
  Regs r = get_regs();
  if (r.ah() == 0x00) {
    set_reg16(UC_X86_REG_CX, mem16(0x46E));
    set_reg16(UC_X86_REG_DX, mem16(0x46C));
    set_reg16(UC_X86_REG_AX, uint16_t((r.ax & 0xFF00) | mem8(0x470)));
    set_mem8(0x470, 0);
  } else {
    c.set_cf(true);
  }
}

void Machine::Impl::int2f(Ctx&) {
  if (!cfg.windows) return;
  uint16_t ax = reg16(UC_X86_REG_AX);
  if (ax == 0x160A) {
    set_reg16(UC_X86_REG_AX, 0);
    set_reg16(UC_X86_REG_BX, 0x030A);
    set_reg16(UC_X86_REG_CX, cfg.win_160a_cx);
  } else if (ax == 0x1600) {
    set_reg16(UC_X86_REG_AX, uint16_t((ax & 0xFF00) | cfg.win_1600_al));
  }
}

// ------------------------------------------------------------------------------------------ Machine API

uint8_t Machine::cell_char(int row, int col) const {
  return p_->planes[0][((row * p_->cols() + col) * 2) & 0xFFFF];
}
uint8_t Machine::cell_attr(int row, int col) const {
  return p_->planes[1][((row * p_->cols() + col) * 2) & 0xFFFF];
}
void Machine::set_cell(int row, int col, uint8_t ch, uint8_t attr) {
  p_->planes[0][((row * p_->cols() + col) * 2) & 0xFFFF] = ch;
  p_->planes[1][((row * p_->cols() + col) * 2) & 0xFFFF] = attr;
}
std::string Machine::screen_text() const {
  std::string out;
  for (int r = 0; r < rows(); r++) {
    std::string line;
    for (int c = 0; c < columns(); c++) {
      uint8_t ch = cell_char(r, c);
      line.push_back(ch == 0 ? ' ' : char(ch));
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (r) out.push_back('\n');
    out += line;
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}
int Machine::columns() const { return p_->cols(); }
int Machine::rows() const { return p_->nrows(); }
void Machine::set_cursor(int row, int col) { p_->set_mem8(0x450, uint8_t(col)); p_->set_mem8(0x451, uint8_t(row)); }
int Machine::cursor_row() const { return p_->mem8(0x451); }
int Machine::cursor_col() const { return p_->mem8(0x450); }

std::array<uint8_t, 32> Machine::glyph(uint8_t code) const {
  std::array<uint8_t, 32> g;
  memcpy(g.data(), &p_->planes[2][code * 32], 32);
  return g;
}
void Machine::set_glyph(uint8_t code, const std::array<uint8_t, 32>& rows) { memcpy(&p_->planes[2][code * 32], rows.data(), 32); }
std::array<uint8_t, 32> Machine::rom_glyph(uint8_t code, int height) const {
  std::array<uint8_t, 32> g;
  memcpy(g.data(), (height == 8 ? p_->font8 : height == 14 ? p_->font14 : p_->font16)[code], 32);
  return g;
}
bool Machine::real_font_loaded() const { return p_->real_font; }

uint8_t Machine::seq_reg(uint8_t i) const { return p_->seq[i & 7]; }
uint8_t Machine::gc_reg(uint8_t i) const { return p_->gc[i & 15]; }
uint8_t Machine::crtc_reg(uint8_t i) const { return p_->crtc[i & 31]; }
const std::vector<Machine::PortWrite>& Machine::port_writes() const { return p_->port_log; }
void Machine::clear_port_writes() { p_->port_log.clear(); }

uint16_t Machine::last_shape_request() const { return p_->last_shape; }
int Machine::shape_requests() const { return p_->n_shape; }
bool Machine::hw_cursor_visible() const {
  uint8_t start = p_->mem8(0x461), end = p_->mem8(0x460);
  return !(start & 0x20) && (start & 0x1F) <= (end & 0x1F);
}
Machine::Typematic Machine::typematic() const { return p_->typematic; }
void Machine::push_key(uint16_t k) { p_->keys.push_back(k); }
size_t Machine::keys_pending() const { return p_->keys.size(); }
void Machine::set_video_mode(uint8_t mode) { p_->set_mode(mode); }
void Machine::load_font(int h) { p_->load_font(h == 8 ? 8 : h == 14 ? 14 : 16); }
int Machine::beeps() const { return p_->n_beeps; }

Regs Machine::broadcast_2f(uint16_t ax) {
  Regs r;
  r.ax = ax;
  if (ax == 0x1605) { r.dx = 0; r.di = 0x030A; }
  return interrupt(0x2F, r);
}

}  // namespace pcsim
