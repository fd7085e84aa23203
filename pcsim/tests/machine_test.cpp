// pcsim's own tests: each runs a tiny program of its own on a fresh machine.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bda.h"
#include "pcsim.h"

using pcsim::Machine;
using pcsim::Regs;

namespace {
std::string com(const std::string& name) { return std::string(PCSIM_TEST_COM_DIR) + "/" + name + ".COM"; }
uint32_t lin(uint16_t seg, uint16_t off) { return uint32_t(seg) * 16 + off; }
uint32_t segoff(uint16_t seg, uint16_t off) { return uint32_t(seg) << 16 | off; }
}  // namespace

TEST(Shell, RunsProgramWithConsoleOutputAndExitStatus) {
  Machine m;
  auto r = m.run(com("HELLO"));
  EXPECT_EQ(r.exit_code, 7);
  EXPECT_EQ(r.console, "Hello, world\r\n");
  EXPECT_FALSE(r.runaway);
  EXPECT_EQ(m.screen_text(), "Hello, world");
  EXPECT_EQ(m.cursor_row(), 1);
  EXPECT_TRUE(m.mcb_chain_ok());
  EXPECT_EQ(m.largest_free(), m.free_paragraphs());  // everything given back
  Regs q; q.ax = 0x4D00;
  EXPECT_EQ(m.interrupt(0x21, q).ax, 0x0007);
}

// As `HELLO > FILE` and `HELLO > NUL`: AH=09h and handle 1 leave no trace on
// the screen or in INT 29h, handle 1 reports a file or the NUL device, and
// each run starts its file anew.
TEST(Shell, RedirectedStandardOutputBypassesTheScreen) {
  char tmpl[] = "/tmp/pcsim-stdout-XXXXXX";
  const std::string dir = mkdtemp(tmpl), file = dir + "/out.txt";
  Machine m;
  m.redirect_stdout(file);
  Regs info;
  info.ax = 0x4400, info.bx = 1;
  for (int i = 0; i < 2; i++) {
    auto r = m.run(com("HELLO"));
    EXPECT_EQ(r.exit_code, 7);
    EXPECT_EQ(r.console, "");
    EXPECT_EQ(r.standard_output, "Hello, world\r\n");
    std::ifstream f(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "Hello, world\r\n");
  }
  EXPECT_EQ(m.screen_text(), "");
  EXPECT_EQ(m.interrupt(0x21, info).dx, 0x0002);
  m.redirect_stdout("nul");
  EXPECT_EQ(m.run(com("HELLO")).standard_output, "Hello, world\r\n");
  EXPECT_EQ(m.interrupt(0x21, info).dx, 0x8084);
  EXPECT_EQ(m.screen_text(), "");
  m.redirect_stdout("");
  EXPECT_EQ(m.run(com("HELLO")).console, "Hello, world\r\n");
  EXPECT_EQ(m.interrupt(0x21, info).dx, 0x80D2);
  unlink(file.c_str());
  rmdir(dir.c_str());
}

TEST(Shell, RunawayProgramIsStoppedAndMachineStaysUsable) {
  pcsim::Config cfg;
  cfg.max_instructions = 100000;
  Machine m(cfg);
  auto r = m.run(com("LOOP"));
  EXPECT_TRUE(r.runaway);
  EXPECT_GE(r.instructions, 100000u);
  EXPECT_EQ(m.run(com("HELLO")).exit_code, 7);
}

TEST(Shell, PspAndEnvironmentAsDosBuildsThem) {
  Machine m;
  auto r = m.run(com("TSR"), "/A b");
  ASSERT_TRUE(r.resident);
  uint16_t psp = r.psp;
  EXPECT_EQ(m.rd16(lin(psp, 0)), 0x20CD);
  EXPECT_EQ(m.rd8(lin(psp, 0x80)), 5);
  EXPECT_EQ(m.read(lin(psp, 0x81), 6), (std::vector<uint8_t>{' ', '/', 'A', ' ', 'b', '\r'}));
  uint16_t env = m.rd16(lin(psp, 0x2C));
  std::string e;
  for (uint8_t c : m.read(lin(env, 0), 64)) e.push_back(char(c));
  EXPECT_EQ(e.find("COMSPEC=C:\\COMMAND.COM"), 0u);
  EXPECT_NE(e.find(std::string("\0\0\x01\0C:\\TSR.COM\0", 16)), std::string::npos);
}

TEST(Interrupts, DispatchThroughHookedVectorAndChainToRom) {
  Machine m;
  auto r = m.run(com("CHAIN"));
  ASSERT_TRUE(r.resident);
  EXPECT_EQ(m.vector(0x10) >> 16, r.psp);
  m.clear_trace();
  Regs in; in.ax = 0xEE00;
  EXPECT_EQ(m.interrupt(0x10, in).ax, 0x1234);
  EXPECT_TRUE(m.trace().empty());  // answered by the hook alone

  in.ax = 0xEF41;  // the hook calls the ROM "as an interrupt" and comes back
  EXPECT_EQ(m.interrupt(0x10, in).ax, 0x5678);
  ASSERT_EQ(m.trace().size(), 1u);
  EXPECT_EQ(m.trace()[0].vec, 0x10);
  EXPECT_EQ(m.cell_char(0, 0), 'A');

  m.clear_trace();
  in.ax = 0x0042;  // INT 29h: ROM code issues INT 10h AH=0Eh, which passes the hook and is chained
  m.interrupt(0x29, in);
  EXPECT_EQ(m.rd16(lin(r.psp, 0x102)), 1);
  ASSERT_EQ(m.trace().size(), 2u);
  EXPECT_EQ(m.trace()[0].vec, 0x29);
  EXPECT_EQ(m.trace()[1].vec, 0x10);
  EXPECT_EQ(m.trace()[1].in.ax, 0x0E42);
  EXPECT_EQ(m.cell_char(0, 1), 'B');
}

TEST(Interrupts, RomServicesReturnResultsInRegistersAndFlags) {
  pcsim::Config cfg;
  cfg.dos_major = 5; cfg.dos_minor = 0;
  cfg.windows = 1; cfg.win_160a_cx = 3; cfg.win_1600_al = 3;
  Machine m(cfg);
  Regs in; in.ax = 0x3000;
  EXPECT_EQ(m.interrupt(0x21, in).ax, 0x0005);
  in.ax = 0x160A; in.cx = 0;
  EXPECT_EQ(m.interrupt(0x2F, in).cx, 3);
  in.ax = 0x4900; in.es = 0x1234;  // not a block: carry and error 9
  Regs out = m.interrupt(0x21, in);
  EXPECT_TRUE(out.cf());
  EXPECT_EQ(out.ax, 9);
  in.ax = 0x0100;
  EXPECT_TRUE(m.interrupt(0x16, in).zf());
  m.push_key(0x1C0D);
  Regs k = m.interrupt(0x16, in);
  EXPECT_FALSE(k.zf());
  EXPECT_EQ(k.ax, 0x1C0D);
  in.ax = 0x0305; in.bx = 0x0006;
  m.interrupt(0x16, in);
  EXPECT_TRUE(m.typematic().set);
  EXPECT_EQ(m.typematic().rate, 6);
  in.ax = 0x0100; in.cx = 0x2000;
  m.interrupt(0x10, in);
  EXPECT_EQ(m.last_shape_request(), 0x2000);
  EXPECT_FALSE(m.hw_cursor_visible());
}

TEST(Ticks, ResidentTimerHandlerRunsOnEveryTick) {
  Machine m;
  auto r = m.run(com("TSR"));
  ASSERT_TRUE(r.resident);
  EXPECT_EQ(r.exit_code, 0);
  uint16_t paras = r.resident_paragraphs;
  EXPECT_EQ(m.mcb_chain()[1].size, paras);  // the block after the environment is the program's
  EXPECT_EQ(m.rd8(lin(r.psp, uint16_t(paras * 16 + 16))), 0xCC);  // released tail is poisoned
  uint32_t ticks0 = m.rd16(BDA(timer_counter));
  m.tick(5);
  EXPECT_EQ(m.rd16(lin(r.psp, 0x102)), 5);
  EXPECT_EQ(m.rd16(BDA(timer_counter)), ticks0 + 5);
  m.count_range(lin(r.psp, 0), lin(r.psp, uint16_t(paras * 16)));
  m.tick(1);
  EXPECT_EQ(m.counted(), 2u);  // incw; ljmp
  EXPECT_EQ(m.counted_cli(), 2u);
  EXPECT_TRUE(m.violations().empty());
}

TEST(Ticks, TickEveryLandsInsideARunningProgram) {
  Machine m;
  m.set_tick_every(5000);
  auto r = m.run(com("SPIN"));
  m.set_tick_every(0);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_GT(m.ticks_delivered(), 10u);
  EXPECT_FALSE(r.runaway);
}

TEST(Vga, FontPlaneWindowSwitchesWithTheRegisterSequences) {
  Machine m;
  auto before = m.glyph(0xFE);
  auto r = m.run(com("FONT"));
  EXPECT_EQ(r.exit_code, 0x5A);            // read back from plane 2 at A000h:1FE0h
  EXPECT_EQ(m.glyph(0xFF)[0], 0x5A);
  EXPECT_EQ(m.glyph(0xFE), before);
  EXPECT_NE(m.cell_char(0, 0), 'X');       // text window unmapped while the plane was open
  EXPECT_EQ(m.cell_char(0, 1), 'Y');       // and mapped again after the close sequence
  EXPECT_EQ(m.gc_reg(6), 0x0E);
  EXPECT_EQ(m.seq_reg(2), 0x03);
  const auto& w = m.port_writes();
  ASSERT_GE(w.size(), 20u);
  EXPECT_EQ(w[0].port, 0x3C4); EXPECT_EQ(w[0].value, 0x02);
  EXPECT_EQ(w[1].port, 0x3C5); EXPECT_EQ(w[1].value, 0x04);
}

TEST(Vga, ModeSetLoadsARealFont) {
  Machine m;
  if (!m.real_font_loaded()) GTEST_SKIP() << "console fonts not installed";
  auto a = m.glyph('A');
  EXPECT_NE(a, (std::array<uint8_t, 32>{}));
  EXPECT_EQ(m.glyph(0xB3), m.rom_glyph(0xB3));
  uint8_t bar = m.glyph(0xB3)[8];  // the vertical line of U+2502 in its middle row
  EXPECT_NE(bar, 0);
  m.load_font(8);
  EXPECT_EQ(m.rd8(BDA(line_mode)), 8);
  EXPECT_EQ(m.rows(), 50);
}

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/pcsim-files-XXXXXX";
    root_ = mkdtemp(tmpl);
    dir_ = root_ + "/c";
    mkdir(dir_.c_str(), 0755);
    std::ofstream(dir_ + "/DATA.TXT") << "abc";
    std::ofstream(root_ + "/SECRET.TXT") << "secret";
    symlink((root_ + "/SECRET.TXT").c_str(), (dir_ + "/LINK.TXT").c_str());
  }
  void TearDown() override { system(("rm -rf " + root_).c_str()); }
  std::string root_, dir_;
};

TEST_F(Files, OpenReadInsideTheDirectory) {
  pcsim::Config cfg;
  cfg.dir = dir_;
  Machine m(cfg);
  auto r = m.run(com("FILES"), "data.txt");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.console, "abc");
  EXPECT_EQ(Machine(cfg).run(com("FILES"), "C:\\DATA.TXT").console, "abc");
}

TEST_F(Files, NamesLeavingTheDirectoryAreRefused) {
  pcsim::Config cfg;
  cfg.dir = dir_;
  struct Case { std::string name; int error; } cases[] = {
      {"..\\SECRET.TXT", 3}, {"C:\\..\\SECRET.TXT", 3}, {"D:\\DATA.TXT", 3},
      {root_ + "/SECRET.TXT", 3}, {"LINK.TXT", 3}, {"NOTHERE.TXT", 2}};
  for (const auto& c : cases) {
    Machine m(cfg);
    auto r = m.run(com("FILES"), c.name);
    EXPECT_EQ(r.exit_code, c.error) << c.name;
    EXPECT_EQ(r.console, "") << c.name;
  }
}

// Runs WRITE.COM in a child process whose files may grow to at most limit bytes (RLIMIT_FSIZE, the host's
// own full disk), and returns its exit status.
int write_with_size_limit(const pcsim::Config& cfg, const std::string& tail, rlim_t limit) {
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead of ending the process
    rlimit rl{limit, limit};
    setrlimit(RLIMIT_FSIZE, &rl);
    Machine m(cfg);
    _exit(m.run(com("WRITE"), tail).exit_code & 0xFF);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST_F(Files, AFullDiskGivesAShortCountOfWhatReachedTheFile) {
  pcsim::Config cfg;
  cfg.dir = dir_;
  struct Case { rlim_t room; int count; } cases[] = {{1000, 100}, {100, 100}, {37, 37}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("room for " + std::to_string(c.room) + " bytes");
    EXPECT_EQ(write_with_size_limit(cfg, "C OUT.BIN", c.room), c.count);  // no carry: DOS's own full disk
    struct stat st;
    ASSERT_EQ(stat((dir_ + "/OUT.BIN").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, c.count);
  }
}

TEST_F(Files, WritesTheHostRefusesAreDosErrors) {
  pcsim::Config cfg;
  cfg.dir = dir_;
  struct Case { const char* tail; int status; } cases[] = {
      {"R DATA.TXT", 0x80 | 5},    // a handle open for reading: access denied
      {"R NOTHERE.TXT", 0xC0 | 2}, // file not found
      {"C NODIR\\X.BIN", 0xC0 | 3},  // path not found
  };
  for (const auto& c : cases) EXPECT_EQ(Machine(cfg).run(com("WRITE"), c.tail).exit_code, c.status) << c.tail;
  std::ifstream data(dir_ + "/DATA.TXT");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(data), {}), "abc");
}

// INT 21h issued by the host with its names in low memory (DS:DX, and ES:DI for a second name).
class DosCalls {
 public:
  explicit DosCalls(Machine& m) : m_(m) {}
  pcsim::Regs call(uint16_t ax, const std::string& name, const std::string& second = "", uint16_t bx = 0,
                   uint16_t cx = 0) {
    put(kName, name);
    put(kSecond, second);
    pcsim::Regs in;
    in.ax = ax, in.bx = bx, in.cx = cx, in.dx = kName, in.di = kSecond;
    return m_.interrupt(0x21, in);
  }
  // AX on success, or -(DOS error code).
  int result(uint16_t ax, const std::string& name, const std::string& second = "", uint16_t bx = 0,
             uint16_t cx = 0) {
    pcsim::Regs r = call(ax, name, second, bx, cx);
    return r.cf() ? -int(r.ax) : int(r.ax);
  }
  int device_info(uint16_t handle) {
    pcsim::Regs in;
    in.ax = 0x4400, in.bx = handle;
    pcsim::Regs r = m_.interrupt(0x21, in);
    return r.cf() ? -int(r.ax) : int(r.dx);
  }

 private:
  static constexpr uint16_t kName = 0x600, kSecond = 0x700;
  void put(uint16_t at, const std::string& s) {
    std::vector<uint8_t> b(s.begin(), s.end());
    b.push_back(0);
    m_.write(at, b);
  }
  Machine& m_;
};

TEST_F(Files, RenameMovesAFileAndRenamesOverNothing) {
  pcsim::Config cfg;
  cfg.dir = dir_;
  mkdir((dir_ + "/SUB").c_str(), 0755);
  std::ofstream(dir_ + "/TAKEN.TXT") << "taken";
  struct Case { const char* from; const char* to; int result; const char* now_there; } cases[] = {
      {"DATA.TXT", "TAKEN.TXT", -5, "DATA.TXT"},       // DOS cannot rename over a file
      {"DATA.TXT", "SUB", -5, "DATA.TXT"},             // nor over a folder
      {"NOTHERE.TXT", "NEW.TXT", -2, nullptr},
      {"DATA.TXT", "NODIR\\NEW.TXT", -3, "DATA.TXT"},
      {"DATA.TXT", "CON", -5, "DATA.TXT"},
      {"data.txt", "new.txt", 0x5600, "NEW.TXT"},      // AX is left as it was on success
      {"NEW.TXT", "SUB\\MOVED.TXT", 0x5600, "SUB/MOVED.TXT"},
  };
  Machine m(cfg);
  DosCalls dos(m);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.to);
    EXPECT_EQ(dos.result(0x5600, c.from, c.to), c.result);
    if (c.now_there) {
      std::ifstream f(dir_ + "/" + c.now_there);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "abc");
    }
  }
  std::ifstream taken(dir_ + "/TAKEN.TXT");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(taken), {}), "taken");
}

// A device's name opens the device in any folder and with any extension, for reading or creating alike:
// AX=4400h then says "device" (bit 7), no host file is made, and a delete is refused.
TEST_F(Files, DeviceNamesOpenTheDevice) {
  pcsim::Config cfg;
  cfg.dir = dir_;
  struct Case { const char* name; int info; } cases[] = {
      {"CON", 0x80D3},   {"con.cur", 0x80D3},    {"CON:", 0x80D3}, {"NODIR\\CON", 0x80D3}, {"NUL", 0x8084},
      {"AUX.TXT", 0x80C0}, {"PRN", 0x80C0},      {"CLOCK$", 0x8088}, {"LPT1", 0x80C0},     {"DATA.TXT", 0x0002},
      {"CONSOLE", -2},    {"NUL1", -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m(cfg);
    DosCalls dos(m);
    int h = dos.result(0x3D00, c.name);
    if (c.info < 0) {
      EXPECT_EQ(h, c.info);
      continue;
    }
    ASSERT_GE(h, 5);
    EXPECT_EQ(dos.device_info(uint16_t(h)), c.info);
    EXPECT_EQ(dos.result(0x3E00, "", "", uint16_t(h)), 0x3E00);
    if (c.info & 0x80) {
      h = dos.result(0x3C00, c.name);
      ASSERT_GE(h, 5) << "create opens the device too";
      EXPECT_EQ(dos.device_info(uint16_t(h)), c.info);
      EXPECT_EQ(dos.result(0x4000, "xy", "", uint16_t(h), 2), 2) << "a device takes every byte";
      EXPECT_EQ(dos.result(0x4100, c.name), -5);
    }
  }
  DIR* d = opendir(dir_.c_str());
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) names.push_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "DATA.TXT", "LINK.TXT"})) << "no host file for a device";
}

// CON reads what the keyboard gives (the run's input), NUL nothing.
TEST_F(Files, ConReadsTheInputAndNulReadsNothing) {
  pcsim::Config cfg;
  cfg.dir = dir_;
  Machine m(cfg);
  auto r = m.run(com("FILES"), "CON", "typed");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.console, "typed");
  r = Machine(cfg).run(com("FILES"), "NUL.TXT", "typed");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.console, "");
}

TEST(WriteWatch, CatchesAStrayWriteAndAcceptsADeclaredOne) {
  {
    Machine m;
    auto r = m.run(com("STRAY"));
    ASSERT_EQ(m.violations().size(), 1u);
    EXPECT_EQ(m.violations()[0].addr, 0x180u);
    EXPECT_EQ(m.violations()[0].cs, r.psp);
  }
  Machine m;
  m.allow_writes(0x180, 4, "INT 60h vector");
  m.run(com("STRAY"));
  EXPECT_TRUE(m.violations().empty());
}

// FILL.COM writes CCh over all memory above its own 64 KB and then exits through INT 21h, in the ROM: the
// ROM's bytes stay, every write to it is counted (and still a stray write to the watch), the video window
// and upper memory blocks take what is written.
TEST(Rom, WritesToTheRomAreIgnoredAndCounted) {
  struct Case { uint16_t umb_first, umb_end; uint64_t rom_bytes; } cases[] = {
      {0, 0, 0x40000},             // C0000h-FFFFFh
      {0xD000, 0xF000, 0x20000}};  // C0000h-CFFFFh and F0000h-FFFFFh
  for (const Case& c : cases) {
    SCOPED_TRACE("upper memory " + std::to_string(c.umb_first) + "-" + std::to_string(c.umb_end));
    pcsim::Config cfg;
    cfg.umb_first = c.umb_first;
    cfg.umb_end = c.umb_end;
    Machine m(cfg);
    const std::vector<uint8_t> rom = m.read(0xC0000, 0x40000);
    auto r = m.run(com("FILL"));
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_FALSE(r.crashed || r.runaway);
    EXPECT_EQ(m.rom_writes().count, c.rom_bytes) << "one rep stosb step a byte";
    EXPECT_EQ(m.rom_writes().first, 0xC0000u);
    EXPECT_EQ(m.rom_writes().cs, r.psp);
    for (uint32_t a = 0xC0000; a < 0x100000; a++) {
      const bool upper = a >= uint32_t(c.umb_first) * 16 && a < uint32_t(c.umb_end) * 16;
      ASSERT_EQ(m.rd8(a), upper ? 0xCC : rom[a - 0xC0000]) << std::hex << a;
    }
    EXPECT_EQ(m.rd8(0xB8000), 0xCC) << "the text window is memory to write";
    Regs v;
    v.ax = 0x3000;
    EXPECT_EQ(m.interrupt(0x21, v).ax & 0xFF, 6) << "the BIOS and DOS still answer";
    bool rom_stray = false;
    for (const auto& w : m.violations()) rom_stray = rom_stray || w.addr == 0xF0000;
    EXPECT_TRUE(rom_stray) << "the write watch still reports the attempt";
  }
}

TEST(Render, PngOfTheTextScreen) {
  Machine m;
  m.run(com("HELLO"));
  auto img = m.render();
  EXPECT_EQ(img.width, 720);
  EXPECT_EQ(img.height, 400);
  std::string path = "/tmp/pcsim-render-" + std::to_string(getpid()) + ".png";
  EXPECT_TRUE(m.write_png(path));
  unlink(path.c_str());
}

// DOS 5 upper memory: the link puts the upper arena behind the system MCB at 9FFFh; the strategy picks
// the arena and the fit; blocks freed in either arena join their free neighbours again.
TEST(UpperMemory, LinkStrategyAndAllocationInBothArenas) {
  auto dos = [](Machine& m, uint16_t ax, uint16_t bx = 0) {
    Regs r;
    r.ax = ax; r.bx = bx;
    return m.interrupt(0x21, r);
  };
  {
    Machine plain;
    EXPECT_TRUE(dos(plain, 0x5803, 1).cf());
    EXPECT_EQ(dos(plain, 0x5802).al(), 0);
    EXPECT_TRUE(plain.upper_mcb_chain().empty());
  }
  pcsim::Config cfg;
  cfg.umb_first = 0xD000, cfg.umb_end = 0xF000;
  Machine m(cfg);
  EXPECT_TRUE(m.mcb_chain_ok());
  const auto conventional = m.mcb_chain();
  ASSERT_EQ(conventional.back().seg, 0x9FFF);
  EXPECT_EQ(conventional.back().owner, 8);
  EXPECT_EQ(m.upper_mcb_chain().size(), 1u);

  Regs low = dos(m, 0x4800, 0x10);  // unlinked, an upper strategy is not enough
  EXPECT_FALSE(dos(m, 0x5801, 0x41).cf());
  Regs still_low = dos(m, 0x4800, 0x10);
  EXPECT_LT(low.ax, 0x9FFF);
  EXPECT_LT(still_low.ax, 0x9FFF);

  EXPECT_FALSE(dos(m, 0x5803, 1).cf());
  EXPECT_EQ(dos(m, 0x5802).al(), 1);
  EXPECT_EQ(m.mcb_chain().size(), conventional.size() + 2 + 1);  // two low blocks, the upper arena
  Regs first = dos(m, 0x4800, 0x20);
  EXPECT_EQ(first.ax, 0xD001);
  EXPECT_FALSE(dos(m, 0x5801, 0x42).cf());  // last fit: from the top of the arena
  Regs last = dos(m, 0x4800, 0x20);
  EXPECT_EQ(last.ax, 0xF000 - 0x20);
  Regs too_big = dos(m, 0x4800, 0x3000);
  EXPECT_TRUE(too_big.cf());
  EXPECT_EQ(too_big.bx, 0x2000 - 1 - 0x21 - 0x21);  // the largest upper block
  EXPECT_TRUE(dos(m, 0x5801, 0xC0).cf());           // not a strategy

  for (uint16_t seg : {first.ax, last.ax, low.ax, still_low.ax}) {
    Regs f; f.ax = 0x4900; f.es = seg;
    EXPECT_FALSE(m.interrupt(0x21, f).cf());
  }
  EXPECT_FALSE(dos(m, 0x5803, 0).cf());
  EXPECT_EQ(m.upper_mcb_chain().size(), 1u);
  EXPECT_EQ(m.mcb_chain().size(), conventional.size());
  EXPECT_TRUE(m.mcb_chain_ok());
  EXPECT_EQ(m.alloc_strategy(), 0x42);
}
