// Prints what KESTLAN's full-screen editor costs: instructions for one key
// (a pixel toggled, the edit cursor moved, another frame) and for one
// preview tick, and the memory it asks DOS for, measured on the real
// KESTLAN.COM in the simulated PC.
//
// A key's cost is the difference between two runs from the same state, one
// ending at a key more than the other (each run ends when the editor waits
// for a key); a tick's, between a run whose wait brings one timer tick and
// one whose wait does not.  Only instructions inside KESTLAN's own memory
// are counted (not the BIOS's), each run made twice: the first to learn
// where DOS loads the program.  `bench --kestlan FILE` measures another
// build.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/limits.h"
#include "bench/measures.h"
#include "pcsim/pcsim.h"
#include "support/dosprog.h"

namespace bench {
namespace {

namespace lim = limits;
using Keys = std::vector<uint16_t>;
constexpr uint16_t kRight = 0x4D00, kDown = 0x5000, kPgDn = 0x5100, kSpace = 0x3920, kCtrlL = 0x260C;

std::string kestlan;  // the program measured
unsigned deepest_stack = 0;  // over every run measured

// A six-frame design on C:\ as B.CUR: every frame different.
std::string make_drive() {
  char tmpl[] = "/tmp/vk-kbench-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::string bytes(1, char(6));
  for (int i = 0; i < 6 * 16; i++) bytes.push_back(char(i * 37 + 11));
  for (int i = 0; i < 6 * 8; i++) bytes.push_back(char(i * 53 + 7));
  std::ofstream(dir + "/B.CUR", std::ios::binary) << bytes;
  return dir;
}

// Instructions inside KESTLAN for a run with these keys (and idle ticks).
uint64_t counted_run(const std::string& dir, const Keys& keys, int idle_ticks) {
  pcsim::Config cfg;
  cfg.dir = dir;
  cfg.write_watch = false;
  uint16_t psp;
  {
    pcsim::Machine m(cfg);
    for (uint16_t k : keys) m.push_key(k);
    m.set_idle_ticks(idle_ticks);
    psp = m.run(kestlan, "B.CUR").psp;
  }
  pcsim::Machine m(cfg);
  m.count_range(uint32_t(psp) << 4, (uint32_t(psp) << 4) + 0x10000);
  for (uint16_t k : keys) m.push_key(k);
  m.set_idle_ticks(idle_ticks);
  pcsim::RunResult r = m.run(kestlan, "B.CUR");
  if (!r.waiting_for_key) {
    std::fprintf(stderr, "KESTLAN did not wait for a key (exit %d)\n", r.exit_code);
    std::exit(1);
  }
  deepest_stack = std::max(deepest_stack, unsigned(vk::Symbols("KESTLAN")["__stack_top"] - m.min_sp_in_range()));
  return m.counted();
}

// The blocks the editor asks DOS for (INT 21h AH=48h) besides its start
// block, in bytes, on a screen of `rows` rows with the font of that height
// (43 rows: the 8-line font on a 350-line screen, its row count set in the
// BIOS data area).
unsigned blocks_asked_bytes(const std::string& dir, int font_height, int rows) {
  pcsim::Config cfg;
  cfg.dir = dir;
  cfg.write_watch = false;
  pcsim::Machine m(cfg);
  if (font_height != 16) m.load_font(font_height);
  m.wr8(0x484, uint8_t(rows - 1));
  m.clear_trace();
  m.run(kestlan, "B.CUR");
  unsigned bytes = 0;
  for (const auto& c : m.trace())
    if (c.vec == 0x21 && c.in.ah() == 0x48) bytes += c.in.bx * 16u;
  return bytes;
}

uint64_t key_cost(const std::string& dir, const Keys& before, uint16_t key) {
  Keys with = before;
  with.push_back(key);
  return counted_run(dir, with, 0) - counted_run(dir, before, 0);
}

}  // namespace

void kestlan_figures(Table& t, const std::string& kestlan_com) {
  kestlan = kestlan_com;
  deepest_stack = 0;
  const std::string dir = make_drive();
  // The cursor a few pixels into the 16-line grid of frame 2.
  const Keys start = {kPgDn, kRight, kRight, kDown, kDown, kDown};

  t.add("instructions in KESTLAN, one key: Space (a pixel toggled)", key_cost(dir, start, kSpace),
        lim::kKestlanCheapKey);
  t.add("instructions in KESTLAN, one key: Right (the edit cursor moved)", key_cost(dir, start, kRight),
        lim::kKestlanCheapKey);
  t.add("instructions in KESTLAN, one key: PgDn (the next frame)", key_cost(dir, start, kPgDn),
        lim::kKestlanFrameKey);
  t.add("instructions in KESTLAN, one key: Ctrl+L (all drawn again)", key_cost(dir, start, kCtrlL));
  t.add("instructions in KESTLAN, one preview tick (the next frame shown)",
        counted_run(dir, start, 1) - counted_run(dir, start, 0), lim::kKestlanPreviewTick);
  Keys more = start;  // B, U, F4 X Esc, Esc (the question) Esc, F3 Q, two ticks
  more.insert(more.end(), {0x3062, 0x1675, 0x3E00, 'X', 0x011B, 0x3920, 0x011B, 0x011B, 0x3D00, 'Q'});
  counted_run(dir, more, 2);
  t.add("peak stack bytes in the editor's runs above (of the 2 KB stack)", deepest_stack, lim::kForegroundStack);
  const unsigned start_bytes = vk::Symbols("KESTLAN")["__stack_top"];
  const struct { int font_height, rows; } heights[] = {{16, 25}, {14, 28}, {8, 43}, {8, 50}};
  for (const auto& h : heights)
    t.add("memory the editor holds (start + blocks asked for), " + std::to_string(h.rows) + " rows",
          start_bytes + blocks_asked_bytes(dir, h.font_height, h.rows), lim::kKestlanMemory);
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace bench
