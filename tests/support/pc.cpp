#include "support/pc.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vk {

Regs sample_regs(uint16_t ax) {
  Regs r;
  r.ax = ax;
  r.bx = 0x2345, r.cx = 0x3456, r.dx = 0x4567;
  r.si = 0x5678, r.di = 0x6789, r.bp = 0x789A, r.ds = 0x1111, r.es = 0x2222;
  r.flags = flag::kKept | 0x0002;  // bit 1 always reads as set
  return r;
}

void expect_same_regs(const Regs& a, const Regs& b, bool cx_too, uint16_t flags) {
  EXPECT_EQ(a.ax, b.ax);
  EXPECT_EQ(a.bx, b.bx);
  if (cx_too) {
    EXPECT_EQ(a.cx, b.cx);
  }
  EXPECT_EQ(a.dx, b.dx);
  EXPECT_EQ(a.si, b.si);
  EXPECT_EQ(a.di, b.di);
  EXPECT_EQ(a.bp, b.bp);
  EXPECT_EQ(a.ds, b.ds);
  EXPECT_EQ(a.es, b.es);
  EXPECT_EQ(a.flags & flags, b.flags & flags);
}

Bytes Tables::bytes() const {
  Bytes b(c16.begin(), c16.end());
  b.insert(b.end(), c8.begin(), c8.end());
  return b;
}

Tables builtin_tables() {
  static const uint8_t rows8[BUILTIN_FRAME_COUNT][8] = {BUILTIN_FRAMES(BUILTIN_ROWS8_BRACED)};
  static const uint8_t rows16[BUILTIN_FRAME_COUNT][16] = {BUILTIN_FRAMES(BUILTIN_ROWS16_BRACED)};
  Tables t;
  for (int f = 0; f < BUILTIN_FRAME_COUNT; f++) {
    std::copy(rows8[f], rows8[f] + 8, t.c8.begin() + f * 8);
    std::copy(rows16[f], rows16[f] + 16, t.c16.begin() + f * 16);
  }
  return t;
}

Glyph composed(const Glyph& before, const Glyph& covered, const std::vector<uint8_t>& frame, int h) {
  Glyph g = before;
  int n = int(frame.size());
  int top = std::max(0, std::min(h, 32) - n);
  for (int r = 0; r < top; r++) g[r] = covered[r];
  for (int j = 0; j < n; j++) g[top + j] = uint8_t(frame[j] | covered[top + j]);
  return g;
}

Snapshot snapshot(const Machine& m) {
  Snapshot s;
  // INT 22h-24h are left out: DOS sets them for every program it starts
  // and takes them back from its PSP when that program ends.
  for (int v = 0; v < 256; v++) s.vectors.push_back(v >= 0x22 && v <= 0x24 ? 0 : m.vector(uint8_t(v)));
  s.mcbs = m.mcb_chain();
  s.upper_mcbs = m.upper_mcb_chain();
  s.free = m.free_paragraphs();
  return s;
}

std::string difference(const Snapshot& want, const Snapshot& got) {
  std::ostringstream o;
  o << std::hex;
  for (int v = 0; v < 256; v++)
    if (want.vectors[v] != got.vectors[v])
      o << "INT " << v << " " << want.vectors[v] << " -> " << got.vectors[v] << "; ";
  if (want.free != got.free) o << "free paragraphs " << want.free << " -> " << got.free << "; ";
  if (want.mcbs != got.mcbs) o << "memory chain " << want.mcbs.size() << " -> " << got.mcbs.size() << " blocks; ";
  if (want.upper_mcbs != got.upper_mcbs)
    o << "upper memory chain " << want.upper_mcbs.size() << " -> " << got.upper_mcbs.size() << " blocks; ";
  return o.str();
}

std::string shown(const std::string& s) {
  std::ostringstream o;
  for (unsigned char c : s)
    if (c >= 0x20 && c < 0x7f && c != '\\')
      o << c;
    else
      o << "\\x" << std::hex << int(c) << std::dec;
  return o.str();
}

namespace {
const vk::Symbols& foreign_sym() {
  static const vk::Symbols s("FOREIGN");
  return s;
}
}  // namespace

Pc::Pc(Watch watch, pcsim::Config cfg) : watch_(watch), owns_dir_(cfg.dir.empty()) {
  if (owns_dir_) {
    char tmpl[] = "/tmp/vortel-test-XXXXXX";
    cfg.dir = mkdtemp(tmpl);
  }
  dir_ = cfg.dir;
  m_ = std::make_unique<Machine>(cfg);
  switch (watch_) {
    case Watch::kVortel:
      allow_text_rows(m_->rows());
      for (const Hook& h : kHooks) m_->allow_writes(h.vec * 4u, 4, "hooked vector");
      break;
    case Watch::kKestlan:
      allow_glyph(255);
      break;
    case Watch::kOwnOnly:
    case Watch::kDrawing:
      break;
  }
}

Pc::~Pc() {
  if (owns_dir_) std::system(("rm -rf '" + dir_ + "'").c_str());
}

const vk::Symbols& Pc::sym() const {
  static const vk::Symbols s("VORTEL");
  return s;
}

void Pc::write_file(const std::string& name, const Bytes& bytes) {
  std::ofstream(dir_ + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
void Pc::write_file(const std::string& name, const std::string& bytes) {
  std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
}
bool Pc::read_file(const std::string& name, Bytes& out) const {
  std::ifstream f(dir_ + "/" + name, std::ios::binary);
  if (!f) return false;
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}
Bytes Pc::file(const std::string& name) const {
  Bytes b;
  EXPECT_TRUE(read_file(name, b)) << name << " was not written";
  return b;
}
bool Pc::exists(const std::string& name) const { return std::ifstream(dir_ + "/" + name).good(); }

RunResult run_vortel(Machine& m, const std::string& tail, const std::string& stdin_data, uint16_t* run_psp) {
  static const vk::Symbols sym("VORTEL");
  const uint32_t before = m.vector(0x2f);
  RunResult r = m.run(vk::com_path("VORTEL"), tail, stdin_data);
  if (run_psp) *run_psp = r.psp;
  const uint32_t v = m.vector(0x2f);
  const uint16_t seg = uint16_t(v >> 16);
  const uint32_t e = v & 0xFFFF;  // the outermost front: asleep_2f with /X, entry_2f_hotkey with /K
  const bool ours = e == sym["entry_2f"] || e == sym["entry_2f_hotkey"] || e == sym["asleep_2f"];
  if (!r.resident && v != before && ours && seg < 0xA000 - 0x10) {
    for (const auto& b : m.mcb_chain())
      if (b.seg == seg + 5 && b.owner == b.seg + 1) {
        r.resident = true;
        r.psp = seg;
        r.resident_paragraphs = b.size;
      }
  }
  return r;
}

RunResult Pc::run_tail(const std::string& tail) {
  uint16_t run_psp = 0;
  RunResult r = run_vortel(*m_, tail, "", &run_psp);
  EXPECT_FALSE(r.crashed) << "VORTEL" << shown(tail);
  EXPECT_FALSE(r.runaway) << "VORTEL" << shown(tail);
  sort_writes(run_psp, sym()["__stack_top"]);
  const bool moved_high = !r.resident && r.exit_code == 0 && runs_high();
  if (r.resident) psp_ = r.psp;
  if (moved_high) psp_ = uint16_t(m_->vector(0x2f) >> 16);
  if (watch_ == Watch::kVortel && (r.resident || moved_high)) allow_glyph(var8("remap_char"));
  return r;
}

RunResult Pc::start_redirected(const std::string& words, const std::string& target) {
  m_->redirect_stdout(target == "NUL" ? target : dir_ + "/" + target);
  RunResult r = start(words);
  m_->redirect_stdout("");
  return r;
}

RunResult Pc::install(const std::string& words) {
  RunResult r = start(words);
  EXPECT_TRUE(r.resident || runs_high()) << "VORTEL " << words << " did not install\n" << r.console;
  if (watch_ == Watch::kDrawing) {
    allow_drawing(var8("remap_char"));
  }
  return r;
}

bool Pc::runs_high() const {
  uint32_t v = m_->vector(0x2f);
  const uint32_t e = v & 0xFFFF;  // the outermost front: asleep_2f with /X, entry_2f_hotkey with /K
  const bool ours = e == sym()["entry_2f"] || e == sym()["entry_2f_hotkey"] || e == sym()["asleep_2f"];
  return ours && (v >> 16) >= 0xA000 - 0x10;
}

RunResult Pc::run_foreign(const std::string& vectors) {
  RunResult r = m_->run(vk::com_path("FOREIGN"), tail_of(vectors));
  EXPECT_TRUE(r.resident);
  sort_writes(r.psp, foreign_sym()["__stack_top"]);
  foreign_psp_ = r.psp;
  return r;
}
uint16_t Pc::foreign_counter(const std::string& name) const {
  return m_->rd16(vk::linear(foreign_psp_, foreign_sym()[name]));
}

Tables Pc::resident_tables() const {
  Tables t;
  Bytes a = m_->read(addr("cursor1"), t.c16.size()), b = m_->read(addr("cursor2"), t.c8.size());
  std::copy(a.begin(), a.end(), t.c16.begin());
  std::copy(b.begin(), b.end(), t.c8.begin());
  return t;
}
void Pc::set_resident_tables(uint8_t fill) {
  m_->write(addr("cursor1"), Bytes(160, fill));
  m_->write(addr("cursor2"), Bytes(80, fill));
}
std::vector<uint8_t> Pc::frame(int f, bool sixteen) const {
  return sixteen ? m_->read(addr("cursor1") + f * 16, 16) : m_->read(addr("cursor2") + f * 8, 8);
}

Bytes Pc::fixed_image() const {
  Bytes b = m_->read(addr("_resident_code"), sym()["_resident_end"] - sym()["_resident_code"]);
  b.push_back(var8("remap_char"));
  for (const char* v : {"oldint10", "oldint16", "oldint29", "oldint2f", "oldtimer", "ourpsp"}) {
    Bytes x = m_->read(addr(v), std::string(v) == "ourpsp" ? 2 : 4);
    b.insert(b.end(), x.begin(), x.end());
  }
  return b;
}

Regs Pc::mux(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
  Regs in;
  in.ax = ax, in.bx = bx, in.cx = cx, in.dx = dx;
  return m_->interrupt(0x2f, in);
}

void Pc::expect_sane(const std::string& context) {
  EXPECT_TRUE(answers()) << context << ": FD00h not answered";
  EXPECT_LE(var8("size"), 9) << context;
  EXPECT_LE(var8("cur_char_num"), 9) << context;
}

void Pc::draw_at(int row, int col) {
  m_->set_cursor(row, col);
  m_->tick(2);
}

void Pc::allow_glyph(uint8_t code) { m_->allow_writes(glyph_slot(code), 32, "remap_char glyph slot"); }
void Pc::allow_text_window() { m_->allow_writes(kText, kTextWindow, "colour text window"); }
void Pc::allow_text_rows(int rows, int columns) {
  m_->allow_writes(kText, uint32_t(rows) * uint32_t(columns ? columns : m_->columns()) * 2, "page-0 text cells");
}

void Pc::allow_editor_screen() {
  const uint32_t page = uint32_t(m_->rows()) * uint32_t(m_->columns()) * 2;
  allow_text_rows(m_->rows());
  m_->allow_writes(kText + kTextWindow - page, page, "KESTLAN's copy of the page");
}

void Pc::expect_no_stray_writes(const std::string& context) {
  sort_writes(0);
  for (const auto& v : stray_)
    ADD_FAILURE() << context << std::hex << ": write of " << int(v.size) << " outside owned memory at " << v.addr
                  << " from " << v.cs << ":" << v.ip;
  stray_.clear();
}

// A resident handler that returns to a program's INT gives that program its
// flags back through the interrupt frame on the program's stack (the top of
// its stack), while SS is the handler's own stack: the watch cannot tell
// that from a stray write, so it is told here.
void Pc::sort_writes(uint16_t foreground_psp, uint32_t stack_top) {
  const uint32_t frame_area = uint32_t(foreground_psp) * 16 + stack_top - 0x200;
  for (const auto& v : m_->violations()) {
    bool resident_cs = v.cs == psp_ || v.cs == foreign_psp_;
    bool into_callers_frame = foreground_psp && v.addr >= frame_area && v.addr < frame_area + 0x200;
    bool programs_screen = programs_text_window_ && !resident_cs && v.addr >= kText && v.addr < kText + kTextWindow;
    if (!(watch_ == Watch::kOwnOnly && resident_cs && into_callers_frame) && !programs_screen) stray_.push_back(v);
  }
  m_->clear_violations();
}

}  // namespace vk
