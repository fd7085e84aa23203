// The machine every pcsim suite starts from: a fresh simulated PC whose C:
// is a temporary folder, starts of the real VORTEL.COM (and other programs)
// on it, the resident copy's variables by symbol, INT 2Fh requests, the
// machine state that removal must give back, register comparison, and the
// writes each kind of test allows besides what the running program owns.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/builtin_frames.h"
#include "pcsim/pcsim.h"
#include "support/dosprog.h"
#include "vortel/multiplex.h"

namespace pcsim {
inline bool operator==(const Machine::Mcb& a, const Machine::Mcb& b) {
  return a.seg == b.seg && a.owner == b.owner && a.size == b.size;
}
}  // namespace pcsim

namespace vk {

using pcsim::Machine;
using pcsim::Regs;
using pcsim::RunResult;
using Bytes = std::vector<uint8_t>;
using Glyph = std::array<uint8_t, 32>;
// Scan codes for the keyboard of the machine (m().press(scan::f(1)), m().chord({scan::kAlt}, ...)).
namespace scan = pcsim::scan;

constexpr uint32_t kText = 0xB8000;       // B800:0000, the colour text window
constexpr uint32_t kTextWindow = 0x8000;  // its size, 32 KB
constexpr uint32_t kFont = 0xA0000;       // plane 2 while the font plane is open
inline uint32_t glyph_slot(uint8_t code) { return kFont + code * 32u; }

// The vectors VORTEL hooks, in the order it installs them, with their entries.
struct Hook {
  uint8_t vec;
  const char* entry;
};
inline const std::array<Hook, 5> kHooks = {
    {{0x2f, "entry_2f"}, {0x1c, "entry_1c"}, {0x29, "entry_29"}, {0x16, "entry_16"}, {0x10, "entry_10"}}};

// FLAGS bits by name.
namespace flag {
constexpr uint16_t CF = 0x0001, PF = 0x0004, AF = 0x0010, ZF = 0x0040, SF = 0x0080;
constexpr uint16_t TF = 0x0100, IF = 0x0200, DF = 0x0400, OF = 0x0800;
constexpr uint16_t kArithmetic = OF | SF | ZF | AF | PF | CF;
// What a handler that answers a call gives back as the caller had it:
// every flag but the trap flag.
constexpr uint16_t kKept = kArithmetic | IF | DF;
}  // namespace flag

// A start of VORTEL as RunResult reports it, with one difference: a copy
// that moved into a conventional block of its own and ended the run
// (AH=4Ch, the PSP given back) counts as resident, `psp` then being the
// copy's segment (its entries' CS, 6 paragraphs below the block, as the
// image is linked at 60h) and `resident_paragraphs` the block's size.  A
// copy in an upper block stays reported as a run that ended.
RunResult run_vortel(Machine& m, const std::string& tail = "", const std::string& stdin_data = "",
                     uint16_t* run_psp = nullptr);

// Registers with every bit pattern distinct, for checking what comes back;
// all of flag::kKept set.
Regs sample_regs(uint16_t ax);
// a and b alike in every register (CX left out on request) and in the
// flags of `flags`.
void expect_same_regs(const Regs& a, const Regs& b, bool cx_too = true, uint16_t flags = flag::kKept);

// The two frame tables, 16-row frames then 8-row frames.
struct Tables {
  std::array<uint8_t, 160> c16{};
  std::array<uint8_t, 80> c8{};
  bool operator==(const Tables& o) const { return c16 == o.c16 && c8 == o.c8; }
  Bytes bytes() const;  // both, as they lie in memory
};
// VORTEL's tables as the program image holds them (common/builtin_frames.h).
Tables builtin_tables();

// The remap slot after a tick at height h: rows above the frame copied from
// the covered glyph, the frame OR-ed over the covered rows under it, the
// rest of the slot as it was.  Heights above 32 compose 32 rows.
Glyph composed(const Glyph& before, const Glyph& covered, const std::vector<uint8_t>& frame, int h);

// What the machine must look like again after a removal: the vectors, both
// memory chains and the free memory.
struct Snapshot {
  std::vector<uint32_t> vectors;
  std::vector<Machine::Mcb> mcbs, upper_mcbs;
  uint16_t free = 0;
  bool operator==(const Snapshot& o) const {
    return vectors == o.vectors && mcbs == o.mcbs && upper_mcbs == o.upper_mcbs && free == o.free;
  }
};
Snapshot snapshot(const Machine& m);
std::string difference(const Snapshot& want, const Snapshot& got);  // for a failure message

#define EXPECT_RESTORED(pc, before) \
  EXPECT_TRUE(::vk::snapshot((pc).m()) == (before)) << ::vk::difference((before), ::vk::snapshot((pc).m()))

// The command tail DOS passes for these words.
inline std::string tail_of(const std::string& words) { return words.empty() ? "" : " " + words; }
// Printable form of a generated input for failure messages.
std::string shown(const std::string& s);

// What a test lets the watch pass besides the memory of the running program.
enum class Watch {
  kOwnOnly,  // nothing more; a test allows what its case needs (allow_drawing ...)
  kDrawing,  // from installation: page 0's text cells (the mode's rows x columns), remap_char's glyph slot
  kVortel,   // page 0's text cells (the mode's rows x columns at construction), the five hooked
             // vectors, and the glyph slot of each start's remap_char
  kKestlan,  // the glyph slot of character 255, KESTLAN's preview
};

// C: is a new temporary folder, removed with the machine, unless cfg.dir
// names one.
class Pc {
 public:
  explicit Pc(Watch watch = Watch::kOwnOnly, pcsim::Config cfg = {});
  explicit Pc(pcsim::Config cfg) : Pc(Watch::kOwnOnly, std::move(cfg)) {}
  ~Pc();
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  Machine& m() { return *m_; }
  const Machine& m() const { return *m_; }
  const vk::Symbols& sym() const;

  // The folder the machine has as C:.
  const std::string& dir() const { return dir_; }
  void write_file(const std::string& name, const Bytes& bytes);
  void write_file(const std::string& name, const std::string& bytes);
  bool read_file(const std::string& name, Bytes& out) const;
  Bytes file(const std::string& name) const;  // a failure when it is not there
  bool exists(const std::string& name) const;

  // VORTEL with a command tail exactly as DOS would pass it, or with these
  // command-line words; install() expects it to stay resident.
  RunResult run_tail(const std::string& tail);
  RunResult start(const std::string& words = "") { return run_tail(tail_of(words)); }
  RunResult install(const std::string& words = "");
  // VORTEL WORDS > target (NUL, or a file in C:): what it wrote is in
  // standard_output, and the file holds it.  Later starts write to the
  // console again.
  RunResult start_redirected(const std::string& words, const std::string& target = "NUL");
  // Installed in an upper memory block: INT 2Fh holds our entry in a
  // segment whose image lies above 640 KB.
  bool runs_high() const;

  // The resident test program that hooks the named vectors (e.g. "10 2f")
  // and counts the calls that reach it.
  RunResult run_foreign(const std::string& vectors);
  uint16_t foreign_counter(const std::string& name) const;

  // The resident copy's variables and entries.
  uint16_t psp() const { return psp_; }
  uint32_t addr(const std::string& var) const { return vk::linear(psp_, sym()[var]); }
  uint8_t var8(const std::string& var) const { return m_->rd8(addr(var)); }
  void set_var8(const std::string& var, uint8_t v) { m_->wr8(addr(var), v); }
  uint32_t own(const std::string& entry) const { return (uint32_t(psp_) << 16) | sym()[entry]; }
  bool holds_own(const Hook& h) const { return m_->vector(h.vec) == own(h.entry); }

  Tables resident_tables() const;
  void set_resident_tables(uint8_t fill);
  // Frame f of the resident tables, as a tick lays it over a cell of
  // height 16 (16 rows) or any other height (8 rows).
  std::vector<uint8_t> frame(int f, bool sixteen) const;
  // The parts of the resident image that nothing may change after the
  // installation: the handlers' code, the remap character, the saved
  // vectors and the PSP it will free.
  Bytes fixed_image() const;

  // An INT 2Fh request from the host (as another program would make it).
  Regs mux(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0);
  bool answers() { return mux(MUX_INSTALL_CHECK).ax == MUX_INSTALLED; }
  // The invariants of a resident copy between any two requests.
  void expect_sane(const std::string& context);

  // Cursor at (row, col), then the first tick (the height pause) and the
  // first drawing tick.
  void draw_at(int row, int col);

  Snapshot snapshot() const { return vk::snapshot(*m_); }

  // The write-watch allowances, all here.
  void allow_glyph(uint8_t code);            // one glyph slot of plane 2
  void allow_text_window();                  // all of B800:0000-7FFF
  // Page 0's first rows at `columns` (0: the current width).
  void allow_text_rows(int rows, int columns = 0);
  // KESTLAN's editor on page 0: the page, and the copy of it that the
  // editor keeps at the end of the text window.
  void allow_editor_screen();
  // What a drawing VORTEL writes besides its block: the glyph slot, and
  // page 0's rows x columns of the current mode, which is all a cursor on
  // the screen can stand in.  A test that switches to more rows allows the
  // most it uses (allow_text_rows).
  void allow_drawing(uint8_t code = 0xFF) {
    allow_text_rows(m_->rows());
    allow_glyph(code);
  }
  // The programs a test runs (not the resident copies) may write the whole
  // text window: they keep screen copies beyond the shown page and on
  // other pages.  VORTEL's own writes there still count.
  void allow_programs_text_window() { programs_text_window_ = true; }

  // Every write outside owned and allowed memory so far fails the test;
  // with Watch::kOwnOnly less those that a resident handler makes into the
  // interrupt frame of the start that called it.
  void expect_no_stray_writes(const std::string& context = "");

 private:
  void sort_writes(uint16_t foreground_psp, uint32_t stack_top = 0);

  Watch watch_;
  bool owns_dir_;
  std::string dir_;
  std::unique_ptr<Machine> m_;
  std::vector<Machine::Violation> stray_;
  uint16_t psp_ = 0, foreign_psp_ = 0;
  bool programs_text_window_ = false;
};

}  // namespace vk
