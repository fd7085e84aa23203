// Prints a table of what VORTEL costs its user: conventional memory kept
// resident, and instructions and stack used inside the hooks, measured on
// the real VORTEL.COM in the simulated PC; and the resident block once more
// in DOSBox's own DOS, from its chain of memory control blocks.
//
// Instruction counts are exact and repeatable.  "In VORTEL" counts only the
// instructions executed inside the resident block; "added" figures are the
// whole machine's count with VORTEL resident less the same call on a
// machine without it (the bare BIOS path).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "pcsim/pcsim.h"
#include "support/dosprog.h"
#include "vortel/multiplex.h"
#include "tests/dosbox/dosbox_session.h"
#include "tests/dosbox/probe_dump.h"

namespace {

using pcsim::Machine;
using pcsim::Regs;

pcsim::Config bench_config()
{
    pcsim::Config c;
    c.write_watch = false;  // the bench writes probes and paint into guest memory
    return c;
}

// The longest command tail DOS passes: 126 characters of options.
std::string longest_tail()
{
    std::string t;
    while (t.size() + 5 <= 126) t += " /C:0";
    while (t.size() < 126) t += "0";
    return t;
}

// VORTEL installed without upper memory: it moves into a block of its own
// at the top of conventional memory and ends its run; `psp` is the copy's
// segment (its entries' CS, 6 paragraphs below the block).  A copy that
// stays with its PSP (INT 21h AH=31h) is measured the same way.
struct Installed {
  Machine m{bench_config()};
  uint16_t psp = 0, block = 0;
  uint16_t paragraphs = 0;
  unsigned conventional_bytes = 0;
  vk::Symbols syms{"VORTEL"};

  explicit Installed(const std::string& tail = "") {
    uint16_t free_before = m.free_paragraphs();
    auto r = m.run(vk::com_path("VORTEL"), tail);
    conventional_bytes = unsigned(free_before - m.free_paragraphs()) * 16u;
    if (r.resident) {
      psp = block = r.psp;
      paragraphs = r.resident_paragraphs;
    } else {
      uint16_t seg = uint16_t(m.vector(0x2f) >> 16);
      for (const auto& b : m.mcb_chain())
        if (b.seg == seg + 5 && b.owner == b.seg + 1) psp = seg, block = b.owner, paragraphs = b.size;
    }
    if (!block) {
      std::fprintf(stderr, "VORTEL did not install (exit %d)\n%s\n", r.exit_code, r.console.c_str());
      std::exit(1);
    }
    m.count_range(uint32_t(block) << 4, (uint32_t(block) + paragraphs) << 4);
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

// VORTEL started on a machine that offers upper memory (D000h-EFFFh): it
// moves into an upper block of its own.  Conventional memory taken is what
// the chain lost in free paragraphs (headers included).
struct InstalledHigh {
  Machine m{upper_config()};
  uint16_t block = 0, paragraphs = 0;
  unsigned conventional_bytes = 0;

  static pcsim::Config upper_config() {
    pcsim::Config c = bench_config();
    c.umb_first = 0xD000;
    c.umb_end = 0xF000;
    return c;
  }
  InstalledHigh() {
    uint16_t free_before = m.free_paragraphs();
    auto upper_before = m.upper_mcb_chain();
    m.run(vk::com_path("VORTEL"));
    conventional_bytes = unsigned(free_before - m.free_paragraphs()) * 16u;
    for (const auto& b : m.upper_mcb_chain())
      if (b.owner == b.seg + 1) block = b.owner, paragraphs = b.size;
    if (block) m.count_range(uint32_t(block) << 4, (uint32_t(block) + paragraphs) << 4);
  }
};

// Stack use of one interrupt, found by painting: the bytes below the
// caller's SS:SP (the 6-byte interrupt frame included) and the private
// stack are filled with a pattern, the interrupt is issued, and the lowest
// byte that no longer holds the pattern marks the peak.  Two patterns, so
// that a pushed byte equal to the paint is not missed.
struct StackUse { unsigned caller = 0, priv = 0; };

class StackProbe {
 public:
  explicit StackProbe(Installed& v) : v_(v) {
    // A stub that records the SS:SP it is entered with: mov [cs:10h],sp;
    // mov [cs:12h],ss; iret.  It sits in free memory, reached through an
    // unused vector, and tells where Machine::interrupt's stack is.
    const uint32_t stub = 0x80000;
    v.m.write(stub, {0x2E, 0x89, 0x26, 0x10, 0x00, 0x2E, 0x8C, 0x16, 0x12, 0x00, 0xCF});
    uint32_t saved = v.m.vector(0xF1);
    v.m.set_vector(0xF1, 0x80000000u);
    v.m.interrupt(0xF1, Regs{});
    v.m.set_vector(0xF1, saved);
    caller_top_ = uint32_t(v.m.rd16(stub + 0x12)) * 16 + v.m.rd16(stub + 0x10) + 6;
    priv_lo_ = v.lin("irq_stack_base");
    priv_hi_ = v.lin("irq_stack_top");
  }

  StackUse interrupt(uint8_t vec, const Regs& in) {
    StackUse use;
    for (uint8_t paint : {uint8_t(0xA5), uint8_t(0x5A)}) {
      v_.m.write(caller_top_ - kCallerSpan, std::vector<uint8_t>(kCallerSpan, paint));
      v_.m.write(priv_lo_, std::vector<uint8_t>(priv_hi_ - priv_lo_, paint));
      v_.m.interrupt(vec, in);
      use.caller = std::max(use.caller, depth(caller_top_ - kCallerSpan, caller_top_, paint));
      use.priv = std::max(use.priv, depth(priv_lo_, priv_hi_, paint));
    }
    return use;
  }

 private:
  static constexpr uint32_t kCallerSpan = 1024;
  unsigned depth(uint32_t lo, uint32_t hi, uint8_t paint) const {
    auto bytes = v_.m.read(lo, hi - lo);
    for (uint32_t i = 0; i < bytes.size(); i++)
      if (bytes[i] != paint) return unsigned(hi - lo - i);
    return 0;
  }
  Installed& v_;
  uint32_t caller_top_ = 0, priv_lo_ = 0, priv_hi_ = 0;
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

void row(const std::string& what, const std::string& value, const char* goal = "") {
  std::printf("| %-64s | %12s | %-16s |\n", what.c_str(), value.c_str(), goal);
}
std::string num(uint64_t v) { return std::to_string(v); }

// The memory a start asks DOS for (image, .bss and stack, from the PSP),
// and the deepest its own stack goes in a run: each run is made twice on
// machines set up alike, the first to learn where DOS puts the program,
// the second counting in its block, where SS is its PSP.
unsigned start_bytes(const char* program) { return vk::Symbols(program)["__stack_top"]; }

struct ForegroundRun {
  const char* program;
  std::vector<std::pair<std::string, std::string>> before;  // runs first: program, tail
  std::string tail, stdin_data;
};

unsigned foreground_stack_peak(const ForegroundRun& run) {
  char tmpl[] = "/tmp/vk-bench-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  std::string big(1, char(12));
  big.append(12 * 24, char(0x18));
  std::FILE* f = std::fopen((dir + "/BIG.CUR").c_str(), "wb");
  std::fwrite(big.data(), 1, big.size(), f);
  std::fclose(f);
  pcsim::Config cfg = bench_config();
  cfg.dir = dir;
  auto prepare = [&](Machine& m) {
    for (const auto& [prog, tail] : run.before) m.run(vk::com_path(prog), tail);
  };
  uint16_t psp;
  {
    Machine m(cfg);
    prepare(m);
    psp = m.run(vk::com_path(run.program), run.tail, run.stdin_data).psp;
  }
  Machine m(cfg);
  prepare(m);
  m.count_range(uint32_t(psp) << 4, (uint32_t(psp) << 4) + 0x10000);
  m.run(vk::com_path(run.program), run.tail, run.stdin_data);
  std::system(("rm -rf '" + dir + "'").c_str());
  return start_bytes(run.program) - m.min_sp_in_range();
}
std::string stack(StackUse s) { return num(s.caller) + " + " + num(s.priv); }

Regs make(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  return r;
}

// Whole-machine instructions of one call, on a machine with VORTEL and on a
// bare one in the same state (cursor at 5,10, text mode 3).
uint64_t added_instructions(Installed& v, uint8_t vec, const Regs& in) {
  Machine bare(bench_config());
  bare.set_cursor(5, 10);
  v.m.set_cursor(5, 10);
  bare.interrupt(vec, in);
  v.m.interrupt(vec, in);
  int64_t d = int64_t(v.m.last_instructions()) - int64_t(bare.last_instructions());
  return uint64_t(std::max<int64_t>(d, 0));
}

// DOSBox: the resident block from the memory chain before and after
// installation, with a short and with the longest command line, without
// upper memory; then with DOSBox's default upper memory, where VORTEL
// moves into an upper block.
void dosbox_rows() {
  const char* na = "n/a";
  if (!vk::dosbox::dosbox_installed()) {
    row("DOSBox umb=false: resident bytes in conventional memory, no arguments", na, "<= 2816 (2560)");
    row("DOSBox umb=false: resident bytes in conventional memory, long command line", na, "<= 2816 (2560)");
    row("DOSBox umb=false: memory taken from DOS, headers included, bytes", na);
    row("DOSBox umb=false: environment block given back", na);
    row("DOSBox umb=true: conventional memory taken, bytes", na, "0");
    row("DOSBox umb=true: upper memory block bytes, MCB included", na, "<= 2736 (2480)");
    return;
  }
  using namespace vk::dosbox;
  Session s("bench");
  s.add_program("VORTEL");
  s.add_program("PROBE");
  // DOSBox's batch lines stop short of DOS's 126-character tail.
  std::string tail = longest_tail().substr(0, 120);
  auto r = s.run({"PROBE B0.TXT", "VORTEL", "PROBE B1.TXT", "VORTEL /U", "PROBE B2.TXT",
                  "VORTEL" + tail, "PROBE B3.TXT"}, 60);
  auto owned = [](const ProbeDump& d) {
    std::vector<MemoryBlock> out;
    for (const auto& b : d.blocks_named("VORTEL"))
      if (b.owner != 0) out.push_back(b);
    return out;
  };
  auto block = [&](const char* file, bool& env_back) -> std::string {
    if (!r.exited || !s.has_file(file)) return "n/a";
    ProbeDump d = parse_probe_dump(s.file(file));
    auto b = owned(d);
    if (b.size() != 1) return "n/a";
    env_back = true;
    for (const auto& m : d.memory)
      if (m.owner == b[0].owner && m.segment + 1 != b[0].owner) env_back = false;
    return num(b[0].paragraphs * 16u);
  };
  bool env1 = false, env3 = false;
  std::string short_line = block("B1.TXT", env1), long_line = block("B3.TXT", env3);
  std::string taken = "n/a";
  if (r.exited && s.has_file("B0.TXT") && s.has_file("B1.TXT")) {
    auto b0 = parse_probe_dump(s.file("B0.TXT")), b1 = parse_probe_dump(s.file("B1.TXT"));
    taken = num((b0.available - b1.available) * 16u);
  }
  row("DOSBox umb=false: resident bytes in conventional memory, no arguments", short_line, "<= 2816 (2560)");
  row("DOSBox umb=false: resident bytes in conventional memory, " + num(tail.size()) + "-character command line",
      long_line, "<= 2816 (2560)");
  row("DOSBox umb=false: memory taken from DOS, MCB header included, bytes", taken);
  row("DOSBox umb=false: environment block given back", short_line == "n/a" ? na : env1 && env3 ? "yes" : "NO");

  Session h("bench-umb");
  h.set_umb(true);
  h.add_program("VORTEL");
  h.add_program("PROBE");
  auto rh = h.run({"PROBE H0.TXT", "VORTEL", "PROBE H1.TXT"}, 60);
  std::string conventional = na, upper = na;
  if (rh.exited && h.has_file("H0.TXT") && h.has_file("H1.TXT")) {
    auto h0 = parse_probe_dump(h.file("H0.TXT")), h1 = parse_probe_dump(h.file("H1.TXT"));
    conventional = num((h0.available - h1.available) * 16u);
    auto b = owned(h1);
    if (b.size() == 1 && b[0].segment >= 0xA000) upper = num((b[0].paragraphs + 1) * 16u);
  }
  row("DOSBox umb=true: conventional memory taken, bytes", conventional, "0");
  row("DOSBox umb=true: upper memory block bytes, MCB included", upper, "<= 2736 (2480)");
}

// The private stack's deepest use over whole runs: the lowest offset that
// any run of the pcsim suite wrote near SP in VORTEL's own segment (pcsim's
// PCSIM_STACK_LOG, one line per machine: block name, SS, lowest offset).
// Lines whose lowest offset lies outside the private stack (and a margin
// below it for an overrun) are other stacks of the segment.
struct StackMark { bool known = false; unsigned deepest = 0; unsigned runs = 0; };
StackMark deepest_stack_use(const std::string& log, unsigned base, unsigned top) {
  StackMark mark;
  FILE* f = std::fopen(log.c_str(), "r");
  if (!f) return mark;
  char name[16];
  unsigned ss, low;
  while (std::fscanf(f, "%15s %x %x", name, &ss, &low) == 3) {
    if (std::string(name) != "VORTEL" || low >= top || low + 512 < base) continue;
    mark.known = true;
    mark.runs++;
    mark.deepest = std::max(mark.deepest, top - low);
  }
  std::fclose(f);
  return mark;
}

}  // namespace

int main(int argc, char** argv) {
  bool with_dosbox = true;
  std::string stack_log, round_seconds, round_jobs;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--no-dosbox") with_dosbox = false;
    else if (a == "--stack-log" && i + 1 < argc) stack_log = argv[++i];
    else if (a == "--round" && i + 2 < argc) {
      round_seconds = argv[++i];
      round_jobs = argv[++i];
    }
  }
  std::printf("| %-64s | %12s | %-16s |\n", "figure", "value", "goal");
  std::printf("|%s|%s|%s|\n", std::string(66, '-').c_str(), std::string(14, '-').c_str(),
              std::string(18, '-').c_str());

  if (!round_seconds.empty())
    row("pcsim and host test round, seconds at -j" + round_jobs, round_seconds, "< 40 at -j4");
  row("VORTEL.COM size, bytes", num(file_size(vk::com_path("VORTEL"))));
  row("KESTLAN.COM size, bytes", num(file_size(vk::com_path("KESTLAN"))));

  {
    Installed s;
    Installed l(longest_tail());
    row("resident bytes in conventional memory (the block), no arguments", num(s.paragraphs * 16u),
        "<= 2816 (2560)");
    row("resident bytes in conventional memory, 126-character command line", num(l.paragraphs * 16u),
        "<= 2816 (2560)");
    row("conventional memory taken, MCB included, bytes", num(s.conventional_bytes));
    row("environment block given back", environment_released(s.m, s.block) && environment_released(l.m, l.block)
                                             ? "yes" : "NO");
    InstalledHigh h;
    row("upper memory offered: conventional memory taken, bytes", num(h.conventional_bytes), "0");
    row("upper memory offered: upper block bytes, MCB included",
        h.block ? num((h.paragraphs + 1u) * 16u) : "n/a", "<= 2736 (2480)");
  }

  row("memory a start asks for (image, .bss, 2 KB stack): VORTEL / KESTLAN",
      num(start_bytes("VORTEL")) + " / " + num(start_bytes("KESTLAN")));
  {
    std::string design = "X.CUR\n10\n";
    for (int i = 0; i < 240; i++) design += "255\n";
    unsigned vortel = std::max({
        foreground_stack_peak({"VORTEL", {}, " /C:3 BIG.CUR /NOINV", ""}),
        foreground_stack_peak({"VORTEL", {{"VORTEL", ""}}, " BIG.CUR", ""}),
        foreground_stack_peak({"VORTEL", {{"VORTEL", ""}}, " /S", ""}),
        foreground_stack_peak({"VORTEL", {{"VORTEL", ""}, {"VORTEL", " /OFF"}}, " /U", ""})});
    unsigned kestlan = foreground_stack_peak({"KESTLAN", {}, "", design});
    row("peak foreground stack bytes of 2048: VORTEL / KESTLAN", num(vortel) + " / " + num(kestlan));
  }

  // Ticks, counted from the entry of INT 1Ch to the chain to the previous
  // handler (instructions inside VORTEL only).
  Installed v;
  v.m.set_cursor(5, 10);
  auto first = v.tick();  // the first tick: a new height, the shape request
  v.m.tick(2);
  auto still16 = v.tick();
  v.m.set_cursor(5, 11);
  auto moved = v.tick();
  v.tick();
  v.m.interrupt(0x10, make(0x0100, 0, 0x2000));  // cursor off: dos_flag raised
  auto idle = v.tick();
  v.m.set_cursor(5, 12);
  auto idle_moved = v.tick();
  v.m.interrupt(0x10, make(0x0100, 0, 0x0607));  // on again
  v.m.load_font(8);
  auto height = v.tick();
  v.m.tick(2);
  auto still8 = v.tick();
  v.m.load_font(16);
  v.m.tick(3);

  // The same still cursor with the idle wait and the frame hold set: a tick
  // right after a key (held at frame 0), and a tick that changes the frame.
  Installed paced("/I:2 /R:2");
  paced.m.set_cursor(5, 10);
  paced.m.tick(3);
  paced.m.wr16(0x41C, uint16_t(paced.m.rd16(0x41C) + 2));
  auto held = paced.tick();
  paced.m.tick(3);
  auto paced_moving = paced.tick();
  // Nothing changed: keys typed on two ticks in a row, frame 0 both times;
  // the second finds the glyph composed already.
  paced.m.wr16(0x41C, uint16_t(paced.m.rd16(0x41C) + 2));
  paced.m.tick(1);
  paced.m.wr16(0x41C, uint16_t(paced.m.rd16(0x41C) + 2));
  paced.m.clear_port_writes();
  auto unchanged = paced.tick();
  unsigned vga_writes = 0;
  for (const auto& w : paced.m.port_writes()) vga_writes += w.port >= 0x3C0 && w.port <= 0x3DF;

  // Frames that look alike: frame 1 given frame 0's rows and made its
  // alias, the tick that moves from frame 0 to frame 1.
  Installed twin;
  twin.m.set_cursor(5, 10);
  for (int r = 0; r < 16; r++)
    twin.m.interrupt(0x2f,
                     make(MUX_SET_FRAME, MUX_FRAME_ROW16, uint16_t(0x0100 | r), twin.m.rd8(twin.lin("cursor1") + r)));
  for (int r = 0; r < 8; r++)
    twin.m.interrupt(0x2f,
                     make(MUX_SET_FRAME, MUX_FRAME_ROW8, uint16_t(0x0100 | r), twin.m.rd8(twin.lin("cursor2") + r)));
  twin.m.interrupt(0x2f, make(MUX_SET_FRAME, MUX_FRAME_ALIAS, 0x0100));
  twin.m.wr8(twin.lin("size"), 1);
  twin.m.tick(3);
  while (twin.m.rd8(twin.lin("cur_char_num")) != 0) twin.m.tick(1);
  twin.m.clear_port_writes();
  auto twin_tick = twin.tick();
  unsigned twin_vga = 0;
  for (const auto& w : twin.m.port_writes()) twin_vga += w.port >= 0x3C0 && w.port <= 0x3DF;

  row("instructions, drawing tick, cursor still, height 16", num(still16.all), "<= 400 (250)");
  row("instructions, drawing tick, cursor still, height 8", num(still8.all), "<= 400 (250)");
  row("instructions, drawing tick, cursor moved", num(moved.all), "<= 400 (250)");
  {
    InstalledHigh h;
    h.m.set_cursor(5, 10);
    h.m.tick(3);
    h.m.reset_counts();
    h.m.tick(1);
    row("instructions, drawing tick, cursor still, h16, in upper memory", num(h.m.counted()), "<= 400 (250)");
  }
  row("instructions, drawing tick, /I:2 /R:2, right after a key", num(held.all));
  row("instructions, drawing tick, /I:2 /R:2, changing the frame", num(paced_moving.all));
  row("instructions, drawing tick, nothing changed (held frame)", num(unchanged.all), "<= 90");
  row("VGA port writes, drawing tick, nothing changed", num(vga_writes), "0");
  row("instructions, drawing tick, to a frame that looks alike", num(twin_tick.all), "<= 90");
  row("VGA port writes, drawing tick, to a frame that looks alike", num(twin_vga), "0");
  row("instructions, idle tick (dos_flag raised), cursor still", num(idle.all));
  row("instructions, idle tick (dos_flag raised), cursor moved", num(idle_moved.all));
  row("instructions, height-change tick (incl. its shape request)", num(height.all));
  row("instructions, first tick after installation", num(first.all));
  row("IF=0 instructions, drawing tick, still h16 / h8", num(still16.cli) + " / " + num(still8.cli), "<= 120");
  row("IF=0 instructions, drawing tick, cursor moved", num(moved.cli), "<= 120");
  row("IF=0 instructions, idle tick still / moved", num(idle.cli) + " / " + num(idle_moved.cli), "<= 120");
  row("IF=0 instructions, height-change tick / first tick", num(height.cli) + " / " + num(first.cli), "<= 120");
  uint64_t max_cli = std::max({first.cli, still16.cli, still8.cli, moved.cli, idle.cli, idle_moved.cli,
                               height.cli});
  row("IF=0 instructions, most in any tick", num(max_cli), "<= 120");

  // Console and video calls: in VORTEL, and added over the bare BIOS.
  auto c29 = v.measure([&] { v.m.interrupt(0x29, make(0x0041)); });
  auto c10 = v.measure([&] { v.m.interrupt(0x10, make(0x0E41)); });
  row("instructions in VORTEL, one INT 29h character (incl. INT 10h bracket)", num(c29.all), "<= 60");
  row("instructions added to one INT 29h character over the bare BIOS",
      num(added_instructions(v, 0x29, make(0x0041))), "<= 60");
  row("instructions in VORTEL, one INT 10h AH=0Eh call", num(c10.all));
  row("instructions added to one INT 10h AH=0Eh call over the bare BIOS",
      num(added_instructions(v, 0x10, make(0x0E41))));
  auto shape = v.measure([&] { v.m.interrupt(0x10, make(0x0100, 0, 0x0607)); });
  auto fd00 = v.measure([&] { v.m.interrupt(0x2f, make(MUX_INSTALL_CHECK)); });
  row("instructions in VORTEL, INT 10h AH=01h shape request", num(shape.all));
  row("instructions in VORTEL, INT 2Fh AX=FD00h install check", num(fd00.all));
  auto fd07 = v.measure([&] { v.m.interrupt(0x2f, make(MUX_STATUS)); });
  row("instructions in VORTEL, INT 2Fh AX=FD07h status", num(fd07.all));

  // Stack: bytes on the interrupted program's stack (interrupt frame
  // included) + bytes of the private stack, at the peak of each handler.
  StackProbe sp(v);
  v.m.set_cursor(5, 10);
  sp.interrupt(0x1c, Regs{});
  row("peak stack bytes, caller + private: tick, drawing", stack(sp.interrupt(0x1c, Regs{})));
  v.m.load_font(8);
  row("peak stack bytes, caller + private: tick, height change", stack(sp.interrupt(0x1c, Regs{})));
  v.m.load_font(16);
  sp.interrupt(0x1c, Regs{});
  row("peak stack bytes, caller + private: INT 10h AH=01h shape", stack(sp.interrupt(0x10, make(0x0100, 0, 0x0607))));
  row("peak stack bytes, caller + private: INT 10h AH=03h read", stack(sp.interrupt(0x10, make(0x0300))));
  row("peak stack bytes, caller + private: INT 10h AH=0Eh char", stack(sp.interrupt(0x10, make(0x0E41))));
  row("peak stack bytes, caller + private: INT 29h char (+ INT 10h)", stack(sp.interrupt(0x29, make(0x0041))));
  row("peak stack bytes, caller + private: INT 16h AH=01h", stack(sp.interrupt(0x16, make(0x0100))));
  row("peak stack bytes, caller + private: INT 2Fh FD00h", stack(sp.interrupt(0x2f, make(MUX_INSTALL_CHECK))));
  row("peak stack bytes, caller + private: INT 2Fh FD07h", stack(sp.interrupt(0x2f, make(MUX_STATUS))));
  row("peak stack bytes, caller + private: INT 2Fh FD02h",
      stack(sp.interrupt(0x2f, make(MUX_SET_FRAME, MUX_FRAME_ROW8, 0x0907, 0x55))));
  row("peak stack bytes, caller + private: INT 2Fh FD04h (switch on)", stack(sp.interrupt(0x2f, make(MUX_ON))));
  row("peak stack bytes, caller + private: INT 2Fh 1609h broadcast", stack(sp.interrupt(0x2f, make(0x1609))));
  // The private stack's lowest bytes are the start-up jump and its fill,
  // which the linker script places right below it and nothing needs once
  // the program runs.  Its size is set by the worst case worked out from the
  // code (vortel/state.S, docs/bench.md): pcsim's BIOS runs on the host, so
  // the deepest use the suite reaches leaves out the BIOS's own pushes.
  const unsigned stack_base = v.syms["irq_stack_base"], stack_top = v.syms["irq_stack_top"];
  const unsigned stack_bytes = stack_top - v.syms["_image_base"];
  row("private stack reserved, bytes (the start-up jump below it included)", num(stack_bytes),
      ">= 120 (worked case)");
  StackMark mark = stack_log.empty() ? StackMark{} : deepest_stack_use(stack_log, stack_base, stack_top);
  row("private stack, deepest use over every pcsim test run, bytes",
      mark.known ? num(mark.deepest) + " (" + num(mark.runs) + " machines)" : "n/a");
  row("private stack, reserve above that deepest use, bytes",
      mark.known ? num(stack_bytes - mark.deepest) : "n/a");

  if (with_dosbox) dosbox_rows();
  return 0;
}
