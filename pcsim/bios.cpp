// ROM BIOS services of the simulated PC: the service dispatcher, video BIOS (INT 10h), time (INT 1Ah),
// multiplex defaults (INT 2Fh), the BIOS data area, and Machine's screen and video BIOS accessors. The
// keyboard BIOS (INT 09h, 15h, 16h) is in keyboard.cpp.
// Each service works on the call's registers (ServiceCall) and programs the adapter through the Vga device.
#include <cstring>

#include "impl.h"

namespace pcsim {

void Machine::Impl::service(uint8_t vec, Ctx& ctx) {
  const Regs in = get_regs();
  bool retry = vec == 0x16 && bios.key_wait_traced;
  if (!retry) { keep_newest(calls, kTraceKeep); calls.push_back({vec, in}); }
  bios.key_wait_traced = false;
  ServiceCall c{in};
  switch (vec) {
    case 0x00: case 0x01: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07:
      fault = true; stop = Stop::Fault; uc_emu_stop(uc); break;
    case 0x10: int10(c); break;
    case 0x11: c.r.ax = 0x0027; break;  // colour 80x25, two floppies
    case 0x12: c.r.ax = 640; break;     // KB of conventional memory
    case 0x15: int15(c); break;
    case 0x16: int16(c); break;
    case 0x1A: int1a(c); break;
    case 0x20: terminate(0, false, 0); break;
    case 0x21: int21(c); break;
    case 0x2F: int2f(c); break;
    default: break;
  }
  write_back(in, c, ctx);
}

// ---------------------------------------------------------------------------------------------- video

uint32_t Machine::Impl::cell_addr(int page, int row, int col) const {
  uint32_t off = uint32_t(page) * mem16(BDA(video_pagesize)) + uint32_t(row * cols() + col) * 2;
  return 0xB8000 + (off & 0x7FFF);
}

void Machine::Impl::bda_init() {
  for (uint32_t a = kBdaBase; a < kBdaBase + sizeof(BiosDataArea); a++) set_mem8(a, 0);
  set_mem16(BDA(equipment_list_flags), 0x0027);  // colour 80x25, two floppies
  set_mem16(BDA(mem_size_kb), 640);
  const uint16_t kbd_buf = uint16_t(BDA(kbd_buf) - kBdaBase);
  set_mem16(BDA(kbd_buf_head), kbd_buf); set_mem16(BDA(kbd_buf_tail), kbd_buf);
  set_mem16(BDA(kbd_buf_start_offset), kbd_buf);
  set_mem16(BDA(kbd_buf_end_offset), uint16_t(kbd_buf + sizeof(BiosDataArea::kbd_buf)));
}

void Machine::Impl::set_mode(uint8_t mode) {
  bool clear = !(mode & 0x80);
  mode &= 0x7F;
  bool graphics = mode >= 4 && mode != 7;
  int ncols = (mode <= 1 || mode == 4 || mode == 5 || mode == 0x0D || mode == 0x13) ? 40 : 80;
  int nrows = (mode == 0x11 || mode == 0x12) ? 30 : 25;
  if (graphics) vga.set_graphics_registers(); else vga.set_text_registers();
  set_mem8(BDA(video_mode), mode);
  set_mem16(BDA(columns), uint16_t(ncols));
  set_mem16(BDA(video_pagesize), graphics ? 0 : uint16_t(ncols == 40 ? 0x800 : 0x1000));
  set_mem16(BDA(video_pagestart), 0);
  for (uint32_t i = 0; i < sizeof(BiosDataArea::cursor_pos); i++) set_mem8(BDA(cursor_pos) + i, 0);
  set_mem8(BDA(cursor_end_line), 0x07); set_mem8(BDA(cursor_start_line), 0x06);
  set_mem8(BDA(video_page), 0);
  set_mem16(BDA(crtc_address), 0x3D4);
  set_mem8(BDA(video_msr), graphics ? 0x1E : 0x29);
  set_mem8(BDA(video_rows), uint8_t(nrows - 1));
  set_mem16(BDA(line_mode), 16);
  set_mem8(BDA(video_ctl), 0x60); set_mem8(BDA(video_switches), 0x09); set_mem8(BDA(modeset_ctl), 0x11);
  if (!graphics) {
    vga.load_font(bios.font16);
    if (clear) vga.clear_text();
  } else if (clear) {
    vga.clear_planes();
  }
}

void Machine::Impl::load_font(int h) {
  vga.load_font(h == 8 ? bios.font8 : h == 14 ? bios.font14 : bios.font16);
  int nrows = 400 / h;
  set_mem16(BDA(line_mode), uint16_t(h));
  set_mem8(BDA(video_rows), uint8_t(nrows - 1));
  set_mem16(BDA(video_pagesize), uint16_t(nrows * cols() * 2));
  set_mem8(BDA(cursor_start_line), uint8_t(h - 2)); set_mem8(BDA(cursor_end_line), uint8_t(h - 1));
  vga.set_char_height(h);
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
  int col = mem8(cursor_addr(page)), row = mem8(cursor_addr(page) + 1);
  int nc = cols(), lastr = nrows() - 1;
  switch (ch) {
    case 0x07: ++bios.n_beeps; return;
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
  set_mem8(cursor_addr(page), uint8_t(col));
  set_mem8(cursor_addr(page) + 1, uint8_t(row));
}

// ------------------------------------------------------------------------------------- INT 10h functions

namespace {
using Impl = Machine::Impl;
using ServiceCall = Machine::Impl::ServiceCall;

void video_set_shape(Impl& m, ServiceCall& c) {  // AH=01h
  m.bios.last_shape = c.r.cx; ++m.bios.n_shape;
  if (c.r.al() != m.mem8(BDA(video_mode))) ++m.bios.n_shape_wrong_al;
  m.set_mem8(BDA(cursor_end_line), c.r.cl()); m.set_mem8(BDA(cursor_start_line), c.r.ch());
  m.vga.set_cursor_lines(c.r.ch(), c.r.cl());
}
void video_set_cursor(Impl& m, ServiceCall& c) {  // AH=02h
  m.set_mem8(Impl::cursor_addr(c.r.bh()), c.r.dl()); m.set_mem8(Impl::cursor_addr(c.r.bh()) + 1, c.r.dh());
}
void video_get_cursor(Impl& m, ServiceCall& c) {  // AH=03h
  c.r.dx = m.mem16(Impl::cursor_addr(c.r.bh()));  // DH row, DL column
  c.r.cx = m.mem16(BDA(cursor_type));             // CH start line, CL end line
}
void video_set_page(Impl& m, ServiceCall& c) {  // AH=05h
  m.set_mem8(BDA(video_page), c.r.al() & 7);
  m.set_mem16(BDA(video_pagestart), uint16_t((c.r.al() & 7) * m.mem16(BDA(video_pagesize))));
}
void video_scroll(Impl& m, ServiceCall& c) {  // AH=06h up, 07h down
  const Regs& r = c.r;
  m.scroll(r.ah() == 6, r.al(), r.bh(), r.ch(), r.cl(), r.dh(), r.dl(), m.mem8(BDA(video_page)));
}
uint32_t cursor_cell(Impl& m, const Regs& r) {
  int page = r.bh() & 7;
  return m.cell_addr(page, m.mem8(Impl::cursor_addr(page) + 1), m.mem8(Impl::cursor_addr(page)));
}
void video_read_cell(Impl& m, ServiceCall& c) {  // AH=08h
  uint32_t a = cursor_cell(m, c.r);
  c.r.ax = uint16_t(m.mem8(a + 1) << 8 | m.mem8(a));
}
void video_write_cells(Impl& m, ServiceCall& c) {  // AH=09h with the attribute, 0Ah without
  uint32_t a = cursor_cell(m, c.r);
  for (unsigned i = 0; i < c.r.cx && a < 0xC0000; i++, a += 2) {
    m.set_mem8(a, c.r.al());
    if (c.r.ah() == 0x09) m.set_mem8(a + 1, c.r.bl());
  }
}
void video_get_mode(Impl& m, ServiceCall& c) {  // AH=0Fh
  c.r.ax = uint16_t(m.cols() << 8 | m.mem8(BDA(video_mode)));
  c.r.set_bh(m.mem8(BDA(video_page)));
}
void video_font(Impl& m, ServiceCall& c) {  // AH=11h
  switch (c.r.al()) {
    case 0x01: case 0x11: m.load_font(14); break;
    case 0x02: case 0x12: m.load_font(8); break;
    case 0x04: case 0x14: m.load_font(16); break;
    case 0x30: c.r.cx = m.mem16(BDA(line_mode)); c.r.set_dl(m.mem8(BDA(video_rows))); break;
    default: break;
  }
}
void video_info(Impl&, ServiceCall& c) {  // AH=12h BL=10h: colour, 256 KB
  if (c.r.bl() == 0x10) { c.r.bx = 0x0003; c.r.cx = 0x0009; }
}
void video_display_code(Impl&, ServiceCall& c) {  // AH=1Ah AL=00h: VGA with colour display
  if (c.r.al() == 0) { c.r.ax = 0x001A; c.r.bx = 0x0008; }
}
}  // namespace

void Machine::Impl::int10(ServiceCall& c) {
  switch (c.r.ah()) {
    case 0x00: set_mode(c.r.al()); break;
    case 0x01: video_set_shape(*this, c); break;
    case 0x02: video_set_cursor(*this, c); break;
    case 0x03: video_get_cursor(*this, c); break;
    case 0x05: video_set_page(*this, c); break;
    case 0x06: case 0x07: video_scroll(*this, c); break;
    case 0x08: video_read_cell(*this, c); break;
    case 0x09: case 0x0A: video_write_cells(*this, c); break;
    case 0x0E: tty(c.r.al(), mem8(BDA(video_page))); break;
    case 0x0F: video_get_mode(*this, c); break;
    case 0x11: video_font(*this, c); break;
    case 0x12: video_info(*this, c); break;
    case 0x1A: video_display_code(*this, c); break;
    default: break;
  }
}

// -------------------------------------------------------------------------------- INT 1Ah, INT 2Fh

void Machine::Impl::int1a(ServiceCall& c) {
  if (c.r.ah() != 0x00) { c.set_cf(true); return; }
  c.r.cx = mem16(BDA(timer_counter) + 2);
  c.r.dx = mem16(BDA(timer_counter));
  c.r.set_al(mem8(BDA(timer_rollover)));
  set_mem8(BDA(timer_rollover), 0);
}

// Windows answers its installation checks when Config::windows says it runs; nothing else is here.
void Machine::Impl::int2f(ServiceCall& c) {
  if (!cfg.windows) return;
  if (c.r.ax == 0x160A) {
    c.r.ax = 0; c.r.bx = 0x030A; c.r.cx = cfg.win_160a_cx;
  } else if (c.r.ax == 0x1600) {
    c.r.set_al(cfg.win_1600_al);
  }
}

// ------------------------------------------------------------------------------------------ Machine API

uint8_t Machine::cell_char(int row, int col) const {
  return p_->vga.text_char(uint32_t(row * p_->cols() + col));
}
uint8_t Machine::cell_attr(int row, int col) const {
  return p_->vga.text_attr(uint32_t(row * p_->cols() + col));
}
void Machine::set_cell(int row, int col, uint8_t ch, uint8_t attr) {
  p_->vga.text_char(uint32_t(row * p_->cols() + col)) = ch;
  p_->vga.text_attr(uint32_t(row * p_->cols() + col)) = attr;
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
void Machine::set_cursor(int row, int col) {
  p_->set_mem8(BDA(cur_cursor_col), uint8_t(col));
  p_->set_mem8(BDA(cur_cursor_row), uint8_t(row));
}
int Machine::cursor_row() const { return p_->mem8(BDA(cur_cursor_row)); }
int Machine::cursor_col() const { return p_->mem8(BDA(cur_cursor_col)); }

std::array<uint8_t, 32> Machine::glyph(uint8_t code) const {
  std::array<uint8_t, 32> g;
  memcpy(g.data(), p_->vga.glyph(code), g.size());
  return g;
}
void Machine::set_glyph(uint8_t code, const std::array<uint8_t, 32>& rows) {
  memcpy(p_->vga.glyph(code), rows.data(), rows.size());
}
std::array<uint8_t, 32> Machine::rom_glyph(uint8_t code, int height) const {
  std::array<uint8_t, 32> g;
  memcpy(g.data(), (height == 8 ? p_->bios.font8 : height == 14 ? p_->bios.font14 : p_->bios.font16)[code], 32);
  return g;
}
bool Machine::real_font_loaded() const { return p_->bios.real_font; }

uint8_t Machine::seq_reg(uint8_t i) const { return p_->vga.seq(i); }
uint8_t Machine::gc_reg(uint8_t i) const { return p_->vga.gc(i); }
uint8_t Machine::crtc_reg(uint8_t i) const { return p_->vga.crtc(i); }
const std::vector<Machine::PortWrite>& Machine::port_writes() const { return p_->port_log; }
void Machine::clear_port_writes() { p_->port_log.clear(); }

uint16_t Machine::last_shape_request() const { return p_->bios.last_shape; }
int Machine::shape_requests() const { return p_->bios.n_shape; }
int Machine::shape_requests_with_wrong_al() const { return p_->bios.n_shape_wrong_al; }
bool Machine::hw_cursor_visible() const {
  uint8_t start = p_->mem8(BDA(cursor_start_line)), end = p_->mem8(BDA(cursor_end_line));
  return !(start & 0x20) && (start & 0x1F) <= (end & 0x1F);
}
void Machine::set_video_mode(uint8_t mode) { p_->set_mode(mode); }
void Machine::load_font(int h) { p_->load_font(h == 8 ? 8 : h == 14 ? 14 : 16); }
int Machine::beeps() const { return p_->bios.n_beeps; }

Regs Machine::broadcast_2f(uint16_t ax) {
  Regs r;
  r.ax = ax;
  if (ax == 0x1605) { r.dx = 0; r.di = 0x030A; }
  return interrupt(0x2F, r);
}

}  // namespace pcsim
