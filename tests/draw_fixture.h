// Shared set-up for the tests of VORTEL's drawing side: a simulated PC with
// the real VORTEL.COM installed, the resident variables by symbol, the
// writes VORTEL is allowed (page-0 text cells, the remap character's glyph
// slot), and the glyph a tick is expected to compose.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pcsim/pcsim.h"
#include "support/dosprog.h"

namespace draw {

using pcsim::Machine;
using pcsim::Regs;
using Glyph = std::array<uint8_t, 32>;

constexpr uint32_t kText = 0xB8000;
constexpr uint32_t kFont = 0xA0000;

class Vortel {
 public:
  explicit Vortel(const pcsim::Config& cfg = {}) : m(cfg) {}

  // Installs VORTEL and allows the writes it may make: every cell of the
  // text window's page 0 plus the row below the last, and the glyph slot
  // of remap_char.  Nothing else outside its own block.
  void install(const std::string& tail = "") {
    auto r = m.run(vk::com_path("VORTEL"), tail);
    ASSERT_TRUE(r.resident) << r.console;
    ASSERT_FALSE(r.crashed);
    psp = r.psp;
    uint32_t cells = uint32_t(m.rows() + 1) * uint32_t(m.columns()) * 2;
    m.allow_writes(kText, cells, "page-0 text cells and the row below");
    allow_glyph(var("remap_char"));
  }
  void allow_glyph(uint8_t code) { m.allow_writes(kFont + code * 32u, 32, "remap_char glyph slot"); }

  uint32_t addr(const std::string& name) const { return vk::linear(psp, sym[name]); }
  uint8_t var(const std::string& name) const { return m.rd8(addr(name)); }
  void set(const std::string& name, uint8_t v) { m.wr8(addr(name), v); }
  uint32_t own(const std::string& entry) const { return (uint32_t(psp) << 16) | sym[entry]; }

  // Frame f of the resident tables, as a tick lays it over a cell of
  // height 16 (16 rows) or any other height (8 rows).
  std::vector<uint8_t> frame(int f, bool sixteen) const {
    return sixteen ? m.read(addr("cursor1") + f * 16, 16) : m.read(addr("cursor2") + f * 8, 8);
  }
  std::vector<uint8_t> tables() const {
    auto a = m.read(addr("cursor1"), 160), b = m.read(addr("cursor2"), 80);
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  // Cursor at (row, col), then the first tick (the height pause) and the
  // first drawing tick.
  void draw_at(int row, int col) {
    m.set_cursor(row, col);
    m.tick(2);
  }

  Machine m;
  vk::Symbols sym{"VORTEL"};
  uint16_t psp = 0;
};

// The remap slot after a tick at height h: rows above the frame copied from
// the covered glyph, the frame OR-ed over the covered rows under it, the
// rest of the slot as it was.  Heights above 32 compose 32 rows.
inline Glyph composed(const Glyph& before, const Glyph& covered, const std::vector<uint8_t>& frame, int h) {
  Glyph g = before;
  int n = int(frame.size());
  int top = std::max(0, std::min(h, 32) - n);
  for (int r = 0; r < top; r++) g[r] = covered[r];
  for (int j = 0; j < n; j++) g[top + j] = uint8_t(frame[j] | covered[top + j]);
  return g;
}

inline void expect_no_violations(const Machine& m) {
  for (const auto& v : m.violations())
    ADD_FAILURE() << std::hex << "write outside allowed memory at " << v.addr << " from " << v.cs << ":" << v.ip;
}

// Registers with every bit pattern distinct, for checking what comes back.
inline Regs sample_regs(uint16_t ax) {
  Regs r;
  r.ax = ax;
  r.bx = 0x2345; r.cx = 0x3456; r.dx = 0x4567;
  r.si = 0x5678; r.di = 0x6789; r.bp = 0x789A; r.ds = 0x1111; r.es = 0x2222;
  r.flags = 0x0ed7;  // OF DF IF SF ZF AF PF CF
  return r;
}

inline void expect_same_regs(const Regs& a, const Regs& b, bool cx_too = true) {
  EXPECT_EQ(a.ax, b.ax);
  EXPECT_EQ(a.bx, b.bx);
  if (cx_too) EXPECT_EQ(a.cx, b.cx);
  EXPECT_EQ(a.dx, b.dx);
  EXPECT_EQ(a.si, b.si);
  EXPECT_EQ(a.di, b.di);
  EXPECT_EQ(a.bp, b.bp);
  EXPECT_EQ(a.ds, b.ds);
  EXPECT_EQ(a.es, b.es);
  EXPECT_EQ(a.flags & 0x0ed5, b.flags & 0x0ed5);
}

}  // namespace draw
