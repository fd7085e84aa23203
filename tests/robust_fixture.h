// Shared set-up for the robustness suite: a fresh simulated PC with the
// write watch limited to what VORTEL may touch, a seeded generator, the
// scale of the run (ROBUST_SCALE), and the checks that every generated
// case must pass: nothing written where it must not be, no crash or
// runaway, the resident copy's state within its tables, and a final "/U"
// that gives the machine back exactly as it was.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "pcsim/pcsim.h"
#include "support/dosprog.h"

namespace robust {

using pcsim::Machine;
using pcsim::Regs;
using pcsim::RunResult;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kText = 0xB8000;    // B800:0000, the colour text window (32 KB)
constexpr uint32_t kFont = 0xA0000;    // plane 2 while the font plane is open
constexpr uint8_t kVectors[5] = {0x2f, 0x1c, 0x29, 0x16, 0x10};

// How many generated cases each test tries: its base count times
// ROBUST_SCALE (default 1; scripts/robust-long.sh runs 100).
inline int scale() {
  const char* s = std::getenv("ROBUST_SCALE");
  int n = s ? std::atoi(s) : 1;
  return n > 0 ? n : 1;
}
inline int cases(int base) { return base * scale(); }

// Every generator starts from ROBUST_SEED (a fixed default) mixed with a
// per-test salt, so that a failure names everything needed to repeat it.
inline uint32_t seed(uint32_t salt) {
  const char* s = std::getenv("ROBUST_SEED");
  uint32_t base = s ? uint32_t(std::strtoul(s, nullptr, 0)) : 20261222u;
  return base * 2654435761u ^ salt;
}

class Rng {
 public:
  explicit Rng(uint32_t seed) : g_(seed) {}
  uint32_t below(uint32_t n) { return n ? uint32_t(g_() % n) : 0; }
  bool chance(int percent) { return below(100) < uint32_t(percent); }
  uint8_t byte() { return uint8_t(g_()); }
  uint16_t word() { return uint16_t(g_()); }
  template <class T> const T& pick(const std::vector<T>& v) { return v[below(uint32_t(v.size()))]; }
 private:
  std::mt19937 g_;
};

// Printable form of a generated input for failure messages.
inline std::string shown(const std::string& s) {
  std::ostringstream o;
  for (unsigned char c : s)
    if (c >= 0x20 && c < 0x7f && c != '\\') o << c;
    else o << "\\x" << std::hex << int(c) << std::dec;
  return o.str();
}

struct Snapshot {
  std::vector<uint32_t> vectors;
  std::vector<std::array<uint16_t, 3>> mcbs;
  uint16_t free = 0;
  bool operator==(const Snapshot& o) const { return vectors == o.vectors && mcbs == o.mcbs && free == o.free; }
};

// INT 22h to 24h are left out: DOS sets them for every program it starts.
inline Snapshot snapshot(const Machine& m) {
  Snapshot s;
  for (int v = 0; v < 256; v++) s.vectors.push_back(v >= 0x22 && v <= 0x24 ? 0 : m.vector(uint8_t(v)));
  for (const auto& b : m.mcb_chain()) s.mcbs.push_back({b.seg, b.owner, b.size});
  s.free = m.free_paragraphs();
  return s;
}

// What differs between two snapshots, for a failure message.
inline std::string difference(const Snapshot& want, const Snapshot& got) {
  std::ostringstream o;
  o << std::hex;
  for (int v = 0; v < 256; v++)
    if (want.vectors[v] != got.vectors[v])
      o << "INT " << v << " " << want.vectors[v] << " -> " << got.vectors[v] << "; ";
  if (want.free != got.free) o << "free paragraphs " << want.free << " -> " << got.free << "; ";
  if (want.mcbs != got.mcbs) o << "memory chain " << want.mcbs.size() << " -> " << got.mcbs.size() << " blocks; ";
  return o.str();
}

// A fresh PC with a directory for files, VORTEL's and KESTLAN's starts,
// and the resident copy's variables by symbol.
class Pc {
 public:
  enum Allow { kVortel, kKestlan };
  explicit Pc(Allow allow = kVortel, pcsim::Config cfg = {}) {
    char tmpl[] = "/tmp/vortel-robust-XXXXXX";
    dir_ = mkdtemp(tmpl);
    cfg.dir = dir_;
    m_ = std::make_unique<Machine>(cfg);
    if (allow == kKestlan) {
      // KESTLAN's preview: the glyph of character 255, nothing else.
      allow_glyph(255);
      return;
    }
    // What VORTEL may write besides its own block: the text window and the
    // entries of its five vectors.  The glyph slot follows remap_char.
    m_->allow_writes(kText, 0x8000, "colour text window");
    for (uint8_t v : kVectors) m_->allow_writes(v * 4u, 4, "hooked vector");
  }
  ~Pc() { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  Machine& m() { return *m_; }
  const vk::Symbols& sym() const {
    static const vk::Symbols s("VORTEL");
    return s;
  }
  const std::string& dir() const { return dir_; }

  void write_file(const std::string& name, const Bytes& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  bool read_file(const std::string& name, Bytes& out) const {
    std::ifstream f(dir_ + "/" + name, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
  }

  // VORTEL with a command tail exactly as DOS would pass it.
  RunResult vortel(const std::string& tail) {
    RunResult r = m_->run(vk::com_path("VORTEL"), tail);
    EXPECT_FALSE(r.crashed) << "VORTEL" << shown(tail);
    EXPECT_FALSE(r.runaway) << "VORTEL" << shown(tail);
    if (r.resident) psp_ = r.psp;
    if (!r.resident && r.exit_code == 0 && runs_high()) psp_ = uint16_t(m_->vector(0x2f) >> 16);
    if (r.resident || (r.exit_code == 0 && runs_high())) allow_glyph(var8("remap_char"));
    return r;
  }
  void allow_glyph(uint8_t code) { m_->allow_writes(kFont + code * 32u, 32, "remap_char glyph slot"); }
  // Installed in an upper memory block: INT 2Fh holds our entry in a segment whose image lies above 640 KB.
  bool runs_high() const {
    uint32_t v = m_->vector(0x2f);
    return (v & 0xFFFF) == sym()["entry_2f"] && (v >> 16) >= 0xA000 - 0x10;
  }

  uint16_t psp() const { return psp_; }
  uint32_t addr(const std::string& v) const { return vk::linear(psp_, sym()[v]); }
  uint8_t var8(const std::string& v) const { return m_->rd8(addr(v)); }

  Regs mux(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    Regs in;
    in.ax = ax, in.bx = bx, in.cx = cx, in.dx = dx;
    return m_->interrupt(0x2f, in);
  }
  bool answers() { return mux(0xFD00).ax == 0x00FD; }

  // The parts of the resident image that nothing may change after the
  // installation: the handlers' code, the remap character, the saved
  // vectors and the PSP it will free.
  Bytes fixed_image() const {
    Bytes b = m_->read(addr("_resident_start"), sym()["dos_self_seg"] - sym()["_resident_start"]);
    b.push_back(var8("remap_char"));
    for (const char* v : {"oldint10", "oldint16", "oldint29", "oldint2f", "oldtimer", "ourpsp"}) {
      Bytes x = m_->read(addr(v), std::string(v) == "ourpsp" ? 2 : 4);
      b.insert(b.end(), x.begin(), x.end());
    }
    return b;
  }

  // The invariants of a resident copy between any two requests.
  void expect_sane(const std::string& context) {
    EXPECT_TRUE(answers()) << context << ": FD00h not answered";
    EXPECT_LE(var8("size"), 9) << context;
    EXPECT_LE(var8("cur_char_num"), 9) << context;
  }

 private:
  std::string dir_;
  std::unique_ptr<Machine> m_;
  uint16_t psp_ = 0;
};

#define EXPECT_RESTORED(pc, before) \
  EXPECT_TRUE(snapshot((pc).m()) == (before)) << difference((before), snapshot((pc).m()))

// Every write outside what the program owns fails the test that made it.
inline void expect_no_violations(Machine& m, const std::string& context) {
  for (const auto& v : m.violations())
    ADD_FAILURE() << context << std::hex << ": write of " << int(v.size) << " at " << v.addr << " from " << v.cs
                  << ":" << v.ip;
  m.clear_violations();
}

}  // namespace robust
