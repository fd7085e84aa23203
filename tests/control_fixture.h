// Shared set-up for the tests of VORTEL's control side: a fresh simulated
// PC with a directory for cursor files, starts of the real VORTEL.COM, and
// access to the resident copy's variables by symbol.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "pcsim/pcsim.h"
#include "support/dosprog.h"

namespace pcsim {
inline bool operator==(const Machine::Mcb& a, const Machine::Mcb& b) {
  return a.seg == b.seg && a.owner == b.owner && a.size == b.size;
}
}  // namespace pcsim

namespace ctl {

using pcsim::Machine;
using pcsim::Regs;
using pcsim::RunResult;
using Bytes = std::vector<uint8_t>;

// The vectors VORTEL hooks, in the order it installs them, with their entries.
struct Hook { uint8_t vec; const char* entry; };
inline const std::array<Hook, 5> kHooks = {{
    {0x2f, "entry_2f"}, {0x1c, "entry_1c"}, {0x29, "entry_29"}, {0x16, "entry_16"}, {0x10, "entry_10"}}};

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

// The two frame tables, 16-row frames then 8-row frames.
struct Tables {
  std::array<uint8_t, 160> c16{};
  std::array<uint8_t, 80> c8{};
  bool operator==(const Tables& o) const { return c16 == o.c16 && c8 == o.c8; }
};

inline Tables builtin_tables() {
  static const uint8_t rows8[6][8] = {
      {0x00, 0x60, 0xB0, 0x18, 0x18, 0x0D, 0x06, 0x00}, {0x30, 0x58, 0x08, 0x18, 0x18, 0x10, 0x1A, 0x0C},
      {0x18, 0x08, 0x08, 0x18, 0x18, 0x10, 0x10, 0x18}, {0x04, 0x02, 0x06, 0x1C, 0x38, 0x60, 0x40, 0x20},
      {0x00, 0x02, 0x01, 0x7B, 0xDE, 0x80, 0x40, 0x00}, {0x00, 0x00, 0x00, 0xF9, 0x9F, 0x00, 0x00, 0x00}};
  Tables t;
  for (int f = 0; f < 6; f++)
    for (int r = 0; r < 8; r++) {
      t.c8[f * 8 + r] = rows8[f][r];
      t.c16[f * 16 + 4 + r] = rows8[f][r];
    }
  return t;
}

// Recognisable frame bytes: row r of 16-row frame f, and of 8-row frame f.
// Distinct for every frame a test file holds (up to 14), and the 8-row bytes
// run another way, so bytes read from a wrong offset show.
inline uint8_t row16(int f, int r) { return uint8_t(f * 16 + r + 1); }
inline uint8_t row8(int f, int r) { return uint8_t(0xFF - (f * 8 + r)); }

// A cursor file with count byte `count` and `frames` frames of each part.
inline Bytes cursor_file(uint8_t count, int frames) {
  Bytes b{count};
  for (int f = 0; f < frames; f++)
    for (int r = 0; r < 16; r++) b.push_back(row16(f, r));
  for (int f = 0; f < frames; f++)
    for (int r = 0; r < 8; r++) b.push_back(row8(f, r));
  return b;
}

inline std::string tail_of(const std::string& words) { return words.empty() ? "" : " " + words; }

class Session {
 public:
  explicit Session(pcsim::Config cfg = {}) {
    char tmpl[] = "/tmp/vortel-ctl-XXXXXX";
    dir_ = mkdtemp(tmpl);
    cfg.dir = dir_;
    m_ = std::make_unique<Machine>(cfg);
  }
  ~Session() { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  Machine& m() { return *m_; }
  const vk::Symbols& sym() const { return sym_; }

  void write_file(const std::string& name, const Bytes& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                             std::streamsize(bytes.size()));
  }

  // VORTEL started with these command-line words.
  RunResult start(const std::string& words = "") {
    RunResult r = m_->run(vk::com_path("VORTEL"), tail_of(words));
    EXPECT_FALSE(r.crashed) << words;
    EXPECT_FALSE(r.runaway) << words;
    keep_unexplained_writes(r.psp, sym_["__stack_top"]);
    if (r.resident) psp_ = r.psp;
    if (!r.resident && r.exit_code == 0 && runs_high()) psp_ = uint16_t(m_->vector(0x2f) >> 16);
    return r;
  }
  // A first start that must install: resident where DOS loaded it, or
  // moved into an upper memory block (the run then ends with AH=4Ch).
  RunResult install(const std::string& words = "") {
    RunResult r = start(words);
    EXPECT_TRUE(r.resident || runs_high()) << "VORTEL " << words << " did not install";
    return r;
  }
  // INT 2Fh holds our entry in a segment whose image lies above 640 KB.
  bool runs_high() const {
    uint32_t v = m_->vector(0x2f);
    return (v & 0xFFFF) == sym_["entry_2f"] && (v >> 16) >= 0xA000 - 0x10;
  }
  RunResult run_foreign(const std::string& vectors) {
    RunResult r = m_->run(vk::com_path("FOREIGN"), tail_of(vectors));
    EXPECT_TRUE(r.resident);
    static const vk::Symbols fsym("FOREIGN");
    keep_unexplained_writes(r.psp, fsym["__stack_top"]);
    foreign_psp_ = r.psp;
    return r;
  }
  uint16_t foreign_counter(const std::string& name) const {
    static const vk::Symbols fsym("FOREIGN");
    return m_->rd16(vk::linear(foreign_psp_, fsym[name]));
  }

  uint16_t psp() const { return psp_; }
  uint32_t addr(const std::string& var) const { return vk::linear(psp_, sym_[var]); }
  uint8_t var8(const std::string& var) const { return m_->rd8(addr(var)); }
  void set_var8(const std::string& var, uint8_t v) { m_->wr8(addr(var), v); }
  uint32_t own(const std::string& entry) const { return (uint32_t(psp_) << 16) | sym_[entry]; }
  bool holds_own(const Hook& h) const { return m_->vector(h.vec) == own(h.entry); }

  Tables resident_tables() const {
    Tables t;
    Bytes a = m_->read(addr("cursor1"), t.c16.size()), b = m_->read(addr("cursor2"), t.c8.size());
    std::copy(a.begin(), a.end(), t.c16.begin());
    std::copy(b.begin(), b.end(), t.c8.begin());
    return t;
  }
  void set_resident_tables(uint8_t fill) {
    m_->write(addr("cursor1"), Bytes(160, fill));
    m_->write(addr("cursor2"), Bytes(80, fill));
  }

  // An INT 2Fh request from the host (as another program would make it).
  Regs mux(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    Regs in;
    in.ax = ax, in.bx = bx, in.cx = cx, in.dx = dx;
    return m_->interrupt(0x2f, in);
  }

  // Every write outside owned memory so far, less those that a resident
  // handler makes into the interrupt frame of the start that called it.
  void expect_no_stray_writes() {
    keep_unexplained_writes(0);
    for (const auto& v : stray_)
      ADD_FAILURE() << std::hex << "write outside owned memory at " << v.addr << " from " << v.cs << ":" << v.ip;
    stray_.clear();
  }

  // The machine state that removal must give back exactly.
  struct Snapshot {
    std::vector<uint32_t> vectors;
    std::vector<pcsim::Machine::Mcb> mcbs, upper_mcbs;
    uint16_t free = 0;
  };
  Snapshot snapshot() const {
    Snapshot s;
    // INT 22h-24h are left out: DOS sets them for every program it starts
    // and takes them back from its PSP when that program ends.
    for (int v = 0; v < 256; v++) s.vectors.push_back(v >= 0x22 && v <= 0x24 ? 0 : m_->vector(uint8_t(v)));
    s.mcbs = m_->mcb_chain();
    s.upper_mcbs = m_->upper_mcb_chain();
    s.free = m_->free_paragraphs();
    return s;
  }

 private:
  // A resident handler that returns to a program's INT gives that program
  // its flags back through the interrupt frame on the program's stack (the
  // top of its stack), while SS is the handler's own stack: the watch
  // cannot tell that from a stray write, so it is told here.
  void keep_unexplained_writes(uint16_t foreground_psp, uint32_t stack_top = 0) {
    const uint32_t frame_area = uint32_t(foreground_psp) * 16 + stack_top - 0x200;
    for (const auto& v : m_->violations()) {
      bool resident_cs = v.cs == psp_ || v.cs == foreign_psp_;
      bool into_callers_frame = foreground_psp && v.addr >= frame_area && v.addr < frame_area + 0x200;
      if (!(resident_cs && into_callers_frame)) stray_.push_back(v);
    }
    m_->clear_violations();
  }

  std::vector<pcsim::Machine::Violation> stray_;
  std::string dir_;
  std::unique_ptr<Machine> m_;
  vk::Symbols sym_{"VORTEL"};
  uint16_t psp_ = 0, foreign_psp_ = 0;
};

}  // namespace ctl
