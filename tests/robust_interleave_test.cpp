// Ticks at the worst moments: for each handled path of int10, int29 and
// int2f, and for the installation while it replaces the vectors, one run
// per instruction boundary at which interrupts are enabled, with a timer
// tick landing exactly there.  Two ticks later the text screen (characters
// and attributes) must be what it is without the extra tick, nothing may
// have been written where it must not be, and the hardware cursor must be
// hidden wherever VORTEL stays on.
#include <functional>

#include "support/generated.h"
#include "support/pc.h"

namespace vk {
namespace {

// Every cell of the text window, character and attribute.
std::vector<uint16_t> screen(const Machine& m) {
  std::vector<uint16_t> s;
  for (int r = 0; r < 0x4000 / 80; r++)
    for (int c = 0; c < 80; c++) s.push_back(uint16_t(m.cell_char(r, c) << 8 | m.cell_attr(r, c)));
  return s;
}

std::string first_difference(const std::vector<uint16_t>& want, const std::vector<uint16_t>& got) {
  for (size_t i = 0; i < want.size(); i++)
    if (want[i] != got[i]) {
      std::ostringstream o;
      o << std::hex << "row " << std::dec << i / 80 << " col " << i % 80 << std::hex << ": " << want[i] << " -> "
        << got[i];
      return o.str();
    }
  return "";
}

// A screen with text in several colours around the cursor, VORTEL
// installed with a cursor colour, the cursor drawn at 12,40.
void ready(Pc& pc) {
  for (int r = 10; r < 15; r++)
    for (int c = 30; c < 50; c++) pc.m().set_cell(r, c, uint8_t('a' + (r * 7 + c) % 26), uint8_t(0x17 + r));
  pc.m().set_cursor(12, 40);
  ASSERT_TRUE(pc.run_tail(" /C:12").resident);
  // The banner's two FFh characters would be taken for stray cursor
  // characters next to the cursor, and restored with whatever the cursor
  // last covered, which depends on when the tick came: they go.
  for (int r = 0; r < pc.m().rows(); r++)
    for (int c = 0; c < 80; c++)
      if (pc.m().cell_char(r, c) == 0xFF) pc.m().set_cell(r, c, '.', pc.m().cell_attr(r, c));
  pc.m().set_cursor(12, 40);
  pc.m().tick(2);
  ASSERT_EQ(pc.m().cell_char(12, 40), 0xFF);
}

Regs regs(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  Regs r;
  r.ax = ax, r.bx = bx, r.cx = cx, r.dx = dx;
  return r;
}

struct Path {
  const char* name;
  uint8_t vec;
  Regs in;
  bool hides;                                 // the hardware cursor stays hidden
  std::function<void(Pc&)> before = nullptr;  // state the path needs
};

const std::vector<Path>& paths() {
  static const std::vector<Path> p = {
      {"int10 cursor off", 0x10, regs(0x0100, 0, 0x2000), true},
      {"int10 tall shape", 0x10, regs(0x0100, 0, 0x0007), true},
      {"int10 short shape after tall", 0x10, regs(0x0100, 0, 0x0607), true,
       [](Pc& pc) { pc.m().interrupt(0x10, regs(0x0100, 0, 0x000F)); }},
      {"int10 shape read", 0x10, regs(0x0300), true},
      {"int10 teletype", 0x10, regs(0x0E41, 0x0007), true},
      {"int10 character and attribute", 0x10, regs(0x0942, 0x0007, 3), true},
      {"int10 character", 0x10, regs(0x0A43, 0x0000, 2), true},
      {"int10 scroll up 3 rows", 0x10, regs(0x0603, 0x0700, 0x0000, 0x184F), true},
      {"int29 letter", 0x29, regs(0x0041), true},
      {"int29 carriage return", 0x29, regs(0x000D), true},
      {"int29 line feed", 0x29, regs(0x000A), true},
      {"int2f install check", 0x2f, regs(MUX_INSTALL_CHECK), true},
      {"int2f frame byte", 0x2f, regs(MUX_SET_FRAME, MUX_FRAME_ROW16, 0x0102, 0x00AA), true},
      {"int2f last frame", 0x2f, regs(MUX_SET_FRAME, MUX_LAST_FRAME, 0x0001), true},
      {"int2f colour", 0x2f, regs(MUX_SET_COLOUR, 0, 0x0003), true},
      {"int2f no inversion", 0x2f, regs(MUX_NO_INVERT), true},
      {"int2f switch off", 0x2f, regs(MUX_OFF), false},
      // Switching on does not hide the hardware cursor that switching off
      // showed: a start of VORTEL hides it before it sends FD04h.
      {"int2f switch on", 0x2f, regs(MUX_ON), false, [](Pc& pc) { pc.mux(MUX_OFF); }},
      {"int2f switch on, reported", 0x2f, regs(MUX_ON_REPORTED), false, [](Pc& pc) { pc.mux(MUX_OFF); }},
      {"int2f remove", 0x2f, regs(MUX_REMOVE), false},
      {"int2f Windows start", 0x2f, regs(0x1605), true},
      {"int2f Windows end", 0x2f, regs(0x1609), true, [](Pc& pc) { pc.mux(0x1605); }},
      {"int2f Windows end, standard mode", 0x2f, regs(0x1606), true, [](Pc& pc) { pc.mux(0x1605); }},
      {"int2f passed on", 0x2f, regs(0x1234), true},
  };
  return p;
}

struct Outcome {
  std::vector<uint16_t> screen;
  bool hw_cursor = false;
};

Outcome after_two_ticks(Pc& pc) {
  pc.m().tick(2);
  return {screen(pc.m()), pc.m().hw_cursor_visible()};
}

// A run of one path with a tick due after k instructions.  False when the
// tick did not land inside the call (k is past its last boundary).
bool run_with_tick(const Path& p, uint64_t k, Outcome& out, pcsim::Machine::TickLanding& landing) {
  Pc pc(Watch::kVortel);
  ready(pc);
  if (p.before) p.before(pc);
  pc.m().tick_once_after(k);
  pc.m().interrupt(p.vec, p.in);
  landing = pc.m().tick_once_landing();
  if (!landing.landed) return false;
  out = after_two_ticks(pc);
  pc.expect_no_stray_writes(std::string(p.name) + ", tick after " + std::to_string(landing.after));
  return true;
}

TEST(RobustInterleave, TickAtEveryBoundaryOfEveryHandledPath) {
  int total = 0;
  std::ostringstream per_path;
  for (const Path& p : paths()) {
    SCOPED_TRACE(p.name);
    Outcome base;
    {
      Pc pc(Watch::kVortel);
      ready(pc);
      if (p.before) p.before(pc);
      pc.m().interrupt(p.vec, p.in);
      base = after_two_ticks(pc);
      pc.expect_no_stray_writes(std::string(p.name) + " without a tick");
    }
    if (p.hides) EXPECT_FALSE(base.hw_cursor) << "hardware cursor shown without an extra tick";
    int boundaries = 0;
    Outcome o;
    pcsim::Machine::TickLanding at;
    for (uint64_t k = 0; run_with_tick(p, k, o, at); k = at.after + 1) {
      boundaries++;
      std::ostringstream where;
      where << "tick after " << at.after << " instructions, at " << std::hex << at.cs << ":" << at.ip;
      EXPECT_EQ(first_difference(base.screen, o.screen), "") << where.str();
      EXPECT_EQ(o.hw_cursor, base.hw_cursor) << where.str();
      if (HasFailure()) return;
    }
    EXPECT_GT(boundaries, 0);
    total += boundaries;
    per_path << " " << p.name << " " << boundaries << ";";
  }
  std::printf("[ figures  ] %d boundaries interleaved over %zu paths:%s\n", total, paths().size(),
              per_path.str().c_str());
}

// The first trace entry of INT vec (with AX = ax unless ax is -1), or the
// trace's length.
size_t trace_index(const Machine& m, uint8_t vec, int ax = -1) {
  const auto& t = m.trace();
  for (size_t i = 0; i < t.size(); i++)
    if (t[i].vec == vec && (ax < 0 || t[i].in.ax == ax)) return i;
  return t.size();
}

// The installation: a tick at every boundary from just before the first
// vector is read to the end of the run, which covers every moment at which
// some of the five vectors are VORTEL's and the others not yet; with upper
// memory, also the copy into the upper block and the release of the
// program's own memory.
void interleave_installation(const pcsim::Config& cfg, bool high) {
  auto start = [&](Pc& pc) {
    pc.m().set_cursor(12, 40);
    pc.m().clear_trace();
    RunResult r = pc.run_tail("");
    EXPECT_EQ(r.resident, !high);
    EXPECT_EQ(pc.runs_high(), high);
  };
  Outcome base;
  {
    Pc pc(Watch::kVortel, cfg);
    start(pc);
    base = after_two_ticks(pc);
  }
  EXPECT_FALSE(base.hw_cursor);

  // Whether a tick due after k instructions comes after VORTEL has read
  // INT 2Fh (its first vector); the first such k is found by halving.
  auto after_first_read = [&](uint64_t k) {
    Pc pc(Watch::kVortel, cfg);
    pc.m().tick_once_after(k);
    start(pc);
    if (!pc.m().tick_once_landing().landed) return true;
    return trace_index(pc.m(), 0x08) > trace_index(pc.m(), 0x21, 0x352F);
  };
  uint64_t lo = 0, hi = 1;
  while (!after_first_read(hi)) hi *= 2;
  while (lo < hi) {
    uint64_t mid = (lo + hi) / 2;
    if (after_first_read(mid)) hi = mid; else lo = mid + 1;
  }
  uint64_t from = lo > 40 ? lo - 40 : 0;  // a little before the first read, to take in its call

  int boundaries = 0;
  for (uint64_t k = from;;) {
    Pc pc(Watch::kVortel, cfg);
    pc.m().tick_once_after(k);
    start(pc);
    auto at = pc.m().tick_once_landing();
    if (!at.landed) break;
    Outcome o = after_two_ticks(pc);
    std::ostringstream where;
    where << "tick after " << at.after << " instructions, at " << std::hex << at.cs << ":" << at.ip;
    EXPECT_EQ(first_difference(base.screen, o.screen), "") << where.str();
    EXPECT_FALSE(o.hw_cursor) << where.str();
    EXPECT_TRUE(pc.answers()) << where.str();
    pc.expect_no_stray_writes(where.str());
    if (::testing::Test::HasFailure()) return;
    boundaries++;
    k = at.after + 1;
  }
  EXPECT_GT(boundaries, 20);
  std::printf("[ figures  ] %d boundaries interleaved in the installation%s (from instruction %llu on)\n",
              boundaries, high ? " into upper memory" : "", static_cast<unsigned long long>(from));
}

TEST(RobustInterleave, TickAtEveryBoundaryWhileTheVectorsAreReplaced) {
  interleave_installation(pcsim::Config{}, false);
}

TEST(RobustInterleave, TickAtEveryBoundaryWhileMovingIntoUpperMemory) {
  pcsim::Config cfg;
  cfg.umb_first = 0xD000;
  cfg.umb_end = 0xF000;
  interleave_installation(cfg, true);
}

}  // namespace
}  // namespace vk
