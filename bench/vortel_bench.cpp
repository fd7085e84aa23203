// Prints a table of what VORTEL costs its user: conventional memory kept
// resident, and instructions run inside the hooks, measured on the real
// VORTEL.COM in the simulated PC.  Instruction counts are exact and
// repeatable (they count only instructions executed inside VORTEL's
// resident block; the ROM BIOS's own work is not included).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "pcsim/pcsim.h"
#include "support/dosprog.h"

namespace {

using pcsim::Machine;
using pcsim::Regs;

struct Installed {
  Machine m;
  uint16_t psp = 0;
  uint16_t paragraphs = 0;
  vk::Symbols syms{"VORTEL"};

  explicit Installed(const std::string& tail = "") {
    auto r = m.run(vk::com_path("VORTEL"), tail);
    if (!r.resident) {
      std::fprintf(stderr, "VORTEL did not stay resident (exit %d)\n%s\n", r.exit_code, r.console.c_str());
      std::exit(1);
    }
    psp = r.psp;
    paragraphs = r.resident_paragraphs;
    m.count_range(uint32_t(psp) << 4, (uint32_t(psp) << 4) + uint32_t(paragraphs) * 16);
  }
  uint32_t lin(const char* sym) const { return vk::linear(psp, syms[sym]); }

  struct Cost { uint64_t all, cli; };
  template <class F> Cost measure(F&& f) {
    m.reset_counts();
    f();
    return {m.counted(), m.counted_cli()};
  }
  Cost tick() { return measure([&] { m.tick(1); }); }
};

bool environment_released(const Machine& m, uint16_t psp) {
  for (const auto& b : m.mcb_chain())
    if (b.owner == psp && b.seg + 1 != psp) return false;
  return true;
}

long file_size(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

void row(const char* what, const std::string& value, const char* goal = "") {
  std::printf("| %-58s | %12s | %-16s |\n", what, value.c_str(), goal);
}
std::string num(uint64_t v) { return std::to_string(v); }

}  // namespace

int main() {
  std::printf("| %-58s | %12s | %-16s |\n", "figure", "value", "goal");
  std::printf("|%s|%s|%s|\n", std::string(60, '-').c_str(), std::string(14, '-').c_str(), std::string(18, '-').c_str());

  row("VORTEL.COM size, bytes", num(file_size(vk::com_path("VORTEL"))));
  row("KESTLAN.COM size, bytes", num(file_size(vk::com_path("KESTLAN"))));

  {
    Installed s;
    std::string longest;
    while (longest.size() + 5 <= 126) longest += " /C:0";
    while (longest.size() < 126) longest += "0";
    Installed l(longest);
    row("resident bytes, PSP included, no arguments", num(s.paragraphs * 16u), "<= 2048 (1536)");
    row("resident bytes, PSP included, 126-character command line", num(l.paragraphs * 16u), "<= 2048 (1536)");
    row("environment block given back", environment_released(s.m, s.psp) ? "yes" : "NO");
  }

  Installed v;
  v.m.set_cursor(5, 10);
  v.m.tick(3);  // first tick pauses for the height; then drawing
  auto still16 = v.tick();
  v.m.set_cursor(5, 11);
  auto moved = v.tick();
  auto still16b = v.tick();

  Regs off;
  off.ax = 0x0100;
  off.cx = 0x2000;  // a program switches the cursor off: ticks only track
  v.m.interrupt(0x10, off);
  auto idle = v.tick();
  Regs on;
  on.ax = 0x0100;
  on.cx = 0x0607;
  v.m.interrupt(0x10, on);

  Regs ch;
  ch.ax = 0x0e41;
  auto int10 = v.measure([&] { v.m.interrupt(0x10, ch); });
  Regs c29;
  c29.ax = 0x0041;
  auto int29 = v.measure([&] { v.m.interrupt(0x29, c29); });

  v.m.load_font(8);
  v.m.tick(2);
  auto still8 = v.tick();

  row("instructions, drawing tick, cursor still, height 16", num(still16.all), "<= 400 (250)");
  row("instructions, drawing tick, cursor still, height 16 (again)", num(still16b.all), "<= 400 (250)");
  row("instructions, drawing tick, cursor still, height 8", num(still8.all), "<= 400 (250)");
  row("instructions, tick on which the cursor moved", num(moved.all), "<= 400 (250)");
  row("instructions, idle tick (drawing held back)", num(idle.all));
  uint64_t max_cli = std::max({still16.cli, still16b.cli, still8.cli, moved.cli, idle.cli});
  row("most instructions with interrupts disabled in one tick", num(max_cli), "<= 120");
  row("instructions added to one INT 29h character", num(int29.all), "<= 60");
  row("instructions added to one INT 10h AH=0Eh call", num(int10.all));

  uint16_t sp = v.m.min_sp_in_range();
  if (sp != 0xFFFF && v.syms.has("irq_stack_top"))
    row("peak private stack bytes used (all hooks)", num(v.syms["irq_stack_top"] - sp));
  return 0;
}
