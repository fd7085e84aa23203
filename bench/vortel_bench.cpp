// What VORTEL costs its user: conventional memory kept resident, and
// instructions and stack used inside the hooks, measured on the real
// VORTEL.COM in the simulated PC; and, in the figures of whole runs, the
// private stack's deepest use over the test round and the resident block
// once more in DOSBox's own DOS, from its chain of memory control blocks.
//
// Instruction counts are exact and repeatable.  "In VORTEL" counts only the
// instructions executed inside the resident block; "added" figures are the
// whole machine's count with VORTEL resident less the same call on a
// machine without it (the bare BIOS path).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "bench/limits.h"
#include "bench/measures.h"
#include "pcsim/pcsim.h"
#include "support/dosprog.h"
#include "vortel/multiplex.h"
#include "tests/dosbox/dosbox_session.h"
#include "tests/dosbox/probe_dump.h"

namespace bench {
namespace {

namespace lim = limits;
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
// that a pushed byte equal to the paint is not missed.  The paint on the
// private side reaches 16 bytes below its reserve (the block's MCB, put back
// after each call), so that an overrun shows as a use deeper than the
// reserve.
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
    priv_lo_ = v.lin("_image_base") - kBelowReserve;
    priv_hi_ = v.lin("irq_stack_top");
  }

  StackUse interrupt(uint8_t vec, const Regs& in) {
    StackUse use;
    const std::vector<uint8_t> below = v_.m.read(priv_lo_, kBelowReserve);
    for (uint8_t paint : {uint8_t(0xA5), uint8_t(0x5A)}) {
      v_.m.write(caller_top_ - kCallerSpan, std::vector<uint8_t>(kCallerSpan, paint));
      v_.m.write(priv_lo_, std::vector<uint8_t>(priv_hi_ - priv_lo_, paint));
      v_.m.interrupt(vec, in);
      use.caller = std::max(use.caller, depth(caller_top_ - kCallerSpan, caller_top_, paint));
      use.priv = std::max(use.priv, depth(priv_lo_, priv_hi_, paint));
      v_.m.write(priv_lo_, below);
    }
    deepest_private_ = std::max(deepest_private_, use.priv);
    return use;
  }
  unsigned deepest_private() const { return deepest_private_; }

 private:
  static constexpr uint32_t kCallerSpan = 1024, kBelowReserve = 16;
  unsigned depth(uint32_t lo, uint32_t hi, uint8_t paint) const {
    auto bytes = v_.m.read(lo, hi - lo);
    for (uint32_t i = 0; i < bytes.size(); i++)
      if (bytes[i] != paint) return unsigned(hi - lo - i);
    return 0;
  }
  Installed& v_;
  uint32_t caller_top_ = 0, priv_lo_ = 0, priv_hi_ = 0;
  unsigned deepest_private_ = 0;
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
// A figure that a run may fail to give.
void add_measured(Table& t, const std::string& figure, std::optional<unsigned> n, Limit limit = {}) {
  if (n) t.add(figure, *n, limit);
  else t.add_na(figure, limit);
}

void dosbox_rows(Table& t) {
  // DOSBox's batch lines stop short of DOS's 126-character tail.
  const std::string tail = longest_tail().substr(0, 120);
  const std::string long_line =
      "DOSBox umb=false: resident bytes in conventional memory, " + num(tail.size()) + "-character command line";
  std::optional<unsigned> short_block, long_block, taken, conventional, upper;
  std::optional<bool> env_back;
  if (vk::dosbox::dosbox_installed()) {
    using namespace vk::dosbox;
    Session s("bench");
    s.add_program("VORTEL");
    s.add_program("PROBE");
    auto r = s.run({"PROBE B0.TXT", "VORTEL", "PROBE B1.TXT", "VORTEL /U", "PROBE B2.TXT",
                    "VORTEL" + tail, "PROBE B3.TXT"}, 60);
    auto owned = [](const ProbeDump& d) {
      std::vector<MemoryBlock> out;
      for (const auto& b : d.blocks_named("VORTEL"))
        if (b.owner != 0) out.push_back(b);
      return out;
    };
    auto block = [&](const char* file) -> std::optional<unsigned> {
      if (!r.exited || !s.has_file(file)) return std::nullopt;
      ProbeDump d = parse_probe_dump(s.file(file));
      auto b = owned(d);
      if (b.size() != 1) return std::nullopt;
      bool back = true;
      for (const auto& m : d.memory)
        if (m.owner == b[0].owner && m.segment + 1 != b[0].owner) back = false;
      env_back = env_back.value_or(true) && back;
      return b[0].paragraphs * 16u;
    };
    short_block = block("B1.TXT");
    long_block = block("B3.TXT");
    if (r.exited && s.has_file("B0.TXT") && s.has_file("B1.TXT")) {
      auto b0 = parse_probe_dump(s.file("B0.TXT")), b1 = parse_probe_dump(s.file("B1.TXT"));
      taken = (b0.available - b1.available) * 16u;
    }

    Session h("bench-umb");
    h.set_umb(true);
    h.add_program("VORTEL");
    h.add_program("PROBE");
    auto rh = h.run({"PROBE H0.TXT", "VORTEL", "PROBE H1.TXT"}, 60);
    if (rh.exited && h.has_file("H0.TXT") && h.has_file("H1.TXT")) {
      auto h0 = parse_probe_dump(h.file("H0.TXT")), h1 = parse_probe_dump(h.file("H1.TXT"));
      conventional = (h0.available - h1.available) * 16u;
      auto b = owned(h1);
      if (b.size() == 1 && b[0].segment >= 0xA000) upper = (b[0].paragraphs + 1) * 16u;
    }
  }
  add_measured(t, "DOSBox umb=false: resident bytes in conventional memory, no arguments", short_block,
               lim::kResidentBlock);
  add_measured(t, long_line, long_block, lim::kResidentBlock);
  add_measured(t, "DOSBox umb=false: memory taken from DOS, MCB header included, bytes", taken);
  if (env_back) t.add_yes("DOSBox umb=false: environment block given back", *env_back, lim::kEnvironmentGivenBack);
  else t.add_na("DOSBox umb=false: environment block given back", lim::kEnvironmentGivenBack);
  add_measured(t, "DOSBox umb=true: conventional memory taken, bytes", conventional, lim::kNoConventionalMemory);
  add_measured(t, "DOSBox umb=true: upper memory block bytes, MCB included", upper, lim::kUpperBlock);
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

// The private stack's lowest bytes are the start-up jump and its fill,
// which the linker script places right below it and nothing needs once the
// program runs.  Its size is set by the worst case worked out from the code
// (vortel/state.S): pcsim's BIOS runs on the host, so the deepest use the
// suite reaches leaves out the BIOS's own pushes.
unsigned private_stack_reserve() {
  const vk::Symbols syms("VORTEL");
  return syms["irq_stack_top"] - syms["_image_base"];
}

}  // namespace

void vortel_figures(Table& t) {
  t.add("VORTEL.COM size, bytes", file_size(vk::com_path("VORTEL")));
  t.add("KESTLAN.COM size, bytes", file_size(vk::com_path("KESTLAN")));

  {
    Installed s;
    Installed l(longest_tail());
    t.add("resident bytes in conventional memory (the block), no arguments", s.paragraphs * 16u,
          lim::kResidentBlock);
    t.add("resident bytes in conventional memory, 126-character command line", l.paragraphs * 16u,
          lim::kResidentBlock);
    Installed k("/K");
    t.add("resident bytes in conventional memory with the hotkey (/K)", k.paragraphs * 16u,
          lim::kResidentBlockWithHotkey);
    t.add("conventional memory taken, MCB included, bytes", s.conventional_bytes);
    t.add_yes("environment block given back",
              environment_released(s.m, s.block) && environment_released(l.m, l.block), lim::kEnvironmentGivenBack);
    InstalledHigh h;
    t.add("upper memory offered: conventional memory taken, bytes", h.conventional_bytes,
          lim::kNoConventionalMemory);
    if (h.block) t.add("upper memory offered: upper block bytes, MCB included", (h.paragraphs + 1u) * 16u,
                       lim::kUpperBlock);
    else t.add_na("upper memory offered: upper block bytes, MCB included", lim::kUpperBlock);
  }

  t.add("memory a start asks for (image, .bss, 2 KB stack): VORTEL / KESTLAN",
        {start_bytes("VORTEL"), start_bytes("KESTLAN")});
  {
    std::string design = "X.CUR\n10\n";
    for (int i = 0; i < 240; i++) design += "255\n";
    unsigned vortel = std::max({
        foreground_stack_peak({"VORTEL", {}, " /C:3 BIG.CUR /NOINV", ""}),
        foreground_stack_peak({"VORTEL", {{"VORTEL", ""}}, " BIG.CUR", ""}),
        foreground_stack_peak({"VORTEL", {{"VORTEL", ""}}, " /S", ""}),
        foreground_stack_peak({"VORTEL", {{"VORTEL", ""}, {"VORTEL", " /OFF"}}, " /U", ""})});
    unsigned kestlan = foreground_stack_peak({"KESTLAN", {}, "", design});
    t.add("peak foreground stack bytes of 2048: VORTEL / KESTLAN", {vortel, kestlan}, lim::kForegroundStack);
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

  t.add("instructions, drawing tick, cursor still, height 16", still16.all, lim::kDrawingTick);
  t.add("instructions, drawing tick, cursor still, height 8", still8.all, lim::kDrawingTick);
  t.add("instructions, drawing tick, cursor moved", moved.all, lim::kDrawingTick);
  {
    InstalledHigh h;
    h.m.set_cursor(5, 10);
    h.m.tick(3);
    h.m.reset_counts();
    h.m.tick(1);
    t.add("instructions, drawing tick, cursor still, h16, in upper memory", h.m.counted(), lim::kDrawingTick);
  }
  t.add("instructions, drawing tick, /I:2 /R:2, right after a key", held.all);
  t.add("instructions, drawing tick, /I:2 /R:2, changing the frame", paced_moving.all);
  t.add("instructions, drawing tick, nothing changed (held frame)", unchanged.all, lim::kUnchangedTick);
  t.add("VGA port writes, drawing tick, nothing changed", vga_writes, lim::kNoPortWrites);
  t.add("instructions, drawing tick, to a frame that looks alike", twin_tick.all, lim::kUnchangedTick);
  t.add("VGA port writes, drawing tick, to a frame that looks alike", twin_vga, lim::kNoPortWrites);
  t.add("instructions, idle tick (dos_flag raised), cursor still", idle.all);
  t.add("instructions, idle tick (dos_flag raised), cursor moved", idle_moved.all);
  t.add("instructions, height-change tick (incl. its shape request)", height.all);
  t.add("instructions, first tick after installation", first.all);
  // With /X and four names: the block, a drawing tick of the same still
  // cursor while the same program runs, and the tick after another
  // program (one of no such name, started from the prompt) became the
  // current one, which compares the names.
  Installed named("/X:EDITLIKE,VIEWER,PAGER,TYPIST");
  named.m.set_cursor(5, 10);
  named.m.tick(3);
  auto named_still = named.tick();
  {
    const uint16_t psp = 0x5000;
    const uint32_t at = named.lin("current_psp_at");
    const uint16_t prompt = named.m.rd16(uint32_t(named.m.rd16(at + 2)) * 16 + named.m.rd16(at));
    named.m.wr16(uint32_t(psp) * 16 + 0x16, prompt);
    named.m.write(uint32_t(psp - 1) * 16 + 8, {'O', 'T', 'H', 'E', 'R', 0, 0, 0});
    named.m.set_current_psp(psp);
  }
  auto named_other = named.tick();
  t.add("resident bytes in conventional memory, /X with four names (the hotkey's part kept too)",
        named.paragraphs * 16u, lim::kNamesBlock);
  Installed both("/K /X:EDITLIKE,VIEWER,PAGER,TYPIST");
  t.add("resident bytes in conventional memory, /K and /X with four names", both.paragraphs * 16u,
        lim::kHotkeyAndNamesBlock);
  t.add("instructions /X adds to a drawing tick, cursor still, same program", named_still.all - still16.all,
        lim::kNamesTickAdded);
  t.add("instructions, /X tick after another program started (names compared)", named_other.all);
  t.add("IF=0 instructions, /X tick same program / another program", {named_still.cli, named_other.cli},
        lim::kInterruptsDisabled);
  t.add("IF=0 instructions, drawing tick, still h16 / h8", {still16.cli, still8.cli}, lim::kInterruptsDisabled);
  t.add("IF=0 instructions, drawing tick, cursor moved", moved.cli, lim::kInterruptsDisabled);
  t.add("IF=0 instructions, idle tick still / moved", {idle.cli, idle_moved.cli}, lim::kInterruptsDisabled);
  t.add("IF=0 instructions, height-change tick / first tick", {height.cli, first.cli}, lim::kInterruptsDisabled);
  uint64_t max_cli = std::max({first.cli, still16.cli, still8.cli, moved.cli, idle.cli, idle_moved.cli,
                               height.cli, held.cli, paced_moving.cli, unchanged.cli, twin_tick.cli});
  t.add("IF=0 instructions, most in any tick", max_cli, lim::kInterruptsDisabled);

  // Console and video calls: in VORTEL, and added over the bare BIOS.
  auto c29 = v.measure([&] { v.m.interrupt(0x29, make(0x0041)); });
  auto c10 = v.measure([&] { v.m.interrupt(0x10, make(0x0E41)); });
  t.add("instructions in VORTEL, one INT 29h character (incl. INT 10h bracket)", c29.all, lim::kConsoleCharacter);
  t.add("instructions added to one INT 29h character over the bare BIOS",
        added_instructions(v, 0x29, make(0x0041)), lim::kConsoleCharacter);
  t.add("instructions in VORTEL, one INT 10h AH=0Eh call", c10.all);
  t.add("instructions added to one INT 10h AH=0Eh call over the bare BIOS", added_instructions(v, 0x10, make(0x0E41)));
  auto shape = v.measure([&] { v.m.interrupt(0x10, make(0x0100, 0, 0x0607)); });
  auto fd00 = v.measure([&] { v.m.interrupt(0x2f, make(MUX_INSTALL_CHECK)); });
  t.add("instructions in VORTEL, INT 10h AH=01h shape request", shape.all);
  t.add("instructions in VORTEL, INT 2Fh AX=FD00h install check", fd00.all);
  auto fd07 = v.measure([&] { v.m.interrupt(0x2f, make(MUX_STATUS)); });
  t.add("instructions in VORTEL, INT 2Fh AX=FD07h status", fd07.all);

  // Stack: bytes on the interrupted program's stack (interrupt frame
  // included) + bytes of the private stack, at the peak of each handler.
  const std::string peak = "peak stack bytes, caller + private: ";
  StackProbe sp(v);
  v.m.set_cursor(5, 10);
  sp.interrupt(0x1c, Regs{});
  t.add_text(peak + "tick, drawing", stack(sp.interrupt(0x1c, Regs{})));
  v.m.load_font(8);
  t.add_text(peak + "tick, height change", stack(sp.interrupt(0x1c, Regs{})));
  v.m.load_font(16);
  sp.interrupt(0x1c, Regs{});
  t.add_text(peak + "INT 10h AH=01h shape", stack(sp.interrupt(0x10, make(0x0100, 0, 0x0607))));
  t.add_text(peak + "INT 10h AH=03h read", stack(sp.interrupt(0x10, make(0x0300))));
  t.add_text(peak + "INT 10h AH=0Eh char", stack(sp.interrupt(0x10, make(0x0E41))));
  t.add_text(peak + "INT 29h char (+ INT 10h)", stack(sp.interrupt(0x29, make(0x0041))));
  t.add_text(peak + "INT 16h AH=01h", stack(sp.interrupt(0x16, make(0x0100))));
  t.add_text(peak + "INT 2Fh FD00h", stack(sp.interrupt(0x2f, make(MUX_INSTALL_CHECK))));
  t.add_text(peak + "INT 2Fh FD07h", stack(sp.interrupt(0x2f, make(MUX_STATUS))));
  t.add_text(peak + "INT 2Fh FD02h", stack(sp.interrupt(0x2f, make(MUX_SET_FRAME, MUX_FRAME_ROW8, 0x0907, 0x55))));
  t.add_text(peak + "INT 2Fh FD04h (switch on)", stack(sp.interrupt(0x2f, make(MUX_ON))));
  t.add_text(peak + "INT 2Fh 1609h broadcast", stack(sp.interrupt(0x2f, make(0x1609))));
  const unsigned reserved = private_stack_reserve();
  t.add("private stack reserved, bytes (the start-up jump below it included)", reserved,
        lim::kPrivateStackReserve);
  t.add("private stack, deepest use by the calls above, bytes", sp.deepest_private(),
        lim::within_private_stack(reserved));
}

void vortel_run_figures(Table& t, const RunOptions& o) {
  if (!o.round_seconds.empty())
    t.add_text("pcsim and host test round, seconds at -j" + o.round_jobs, o.round_seconds, lim::kTestRound);
  const vk::Symbols syms("VORTEL");
  const unsigned reserved = private_stack_reserve();
  StackMark mark = o.stack_log.empty() ? StackMark{}
                                       : deepest_stack_use(o.stack_log, syms["irq_stack_base"], syms["irq_stack_top"]);
  if (mark.known) {
    t.add("private stack, deepest use over every pcsim test run, bytes", mark.deepest,
          lim::within_private_stack(reserved));
    t.add("private stack, pcsim test machines that used it", mark.runs);
    t.add("private stack, reserve above that deepest use, bytes", reserved - std::min(reserved, mark.deepest));
  } else {
    t.add_na("private stack, deepest use over every pcsim test run, bytes", lim::within_private_stack(reserved));
  }
  if (o.dosbox) dosbox_rows(t);
}

}  // namespace bench
