// Hostile input, generated from a seed: VORTEL command lines, cursor files
// and INT 2Fh requests, and KESTLAN dialogues.  Whatever comes in, nothing
// is written outside what the program owns, nothing crashes or runs away,
// the resident copy keeps its frame index inside its tables and answers
// its install check, and a final "/U" gives the machine back as it was.
#include <algorithm>

#include "support/generated.h"
#include "support/pc.h"

namespace vk {
namespace {

// ---- generators ------------------------------------------------------------

std::string mixed_case(Rng& r, std::string w) {
  for (auto& c : w)
    if (std::isalpha(uint8_t(c)) && r.chance(40)) c = char(c ^ 0x20);
  return w;
}

std::string number(Rng& r) {
  static const std::vector<std::string> edges = {"0", "1", "9", "10", "15", "16", "255", "256", "271",
                                                 "32767", "32768", "65535", "65536", "99999999999"};
  std::string n = r.chance(40) ? r.pick(edges) : std::to_string(r.below(r.chance(50) ? 300 : 100000));
  switch (r.below(6)) {
    case 0: return "-" + n;
    case 1: return "+" + n;
    case 2: return n + mixed_case(r, "xyz");
    default: return n;
  }
}

std::string junk(Rng& r, int len, uint8_t lo, uint8_t hi) {
  std::string s;
  for (int i = 0; i < len; i++) s += char(lo + r.below(hi - lo + 1));
  return s;
}

// One command-line word: option words and near misses in mixed case,
// numbers for the colour and remap options, cursor files that exist and
// some that do not, slashes, printable and high-byte junk, long words.
std::string word(Rng& r) {
  static const std::vector<std::string> options = {
      "/OFF", "/ON", "/U", "/UNINSTALL", "/NOINV", "/?", "?", "?X", "OOFF", "OON", "ONOINV", "O?", "_", "/O",
      "/ONX", "/OFFF", "/NOIN", "/NOINVX", "/C", "/C:", "/", "//", "///", "/:", "/UX"};
  static const std::vector<std::string> files = {"A.CUR", "B.CUR", "C.CUR", "EMPTY.CUR", "NONE.CUR", "DIR\\X.CUR",
                                                 "C:\\A.CUR", "A", "*.*", "CON"};
  switch (r.below(10)) {
    case 0: return (r.chance(50) ? "/C:" : "/c:") + (r.chance(20) ? std::string() : number(r));
    case 1: return "/" + (r.chance(80) ? number(r) : std::string());
    case 2: case 3: return mixed_case(r, r.pick(options));
    case 4: case 5: return mixed_case(r, r.pick(files));
    case 6: return std::string(1 + r.below(4), '/') + junk(r, int(r.below(4)), '0', 'z');
    case 7: return junk(r, 1 + int(r.below(20)), 0x21, 0x7e);
    case 8: return junk(r, 1 + int(r.below(8)), 0x80, 0xfe);
    default: return junk(r, 30 + int(r.below(97)), 0x21, 0x7e);
  }
}

// A tail as DOS passes it: blank-separated words, at most 126 characters,
// never a carriage return (which ends it).
std::string tail(Rng& r) {
  std::string t;
  int words = int(r.below(6));
  for (int i = 0; i < words; i++) {
    t += r.chance(85) ? " " : (r.chance(50) ? "\t" : "   ");
    t += word(r);
  }
  if (t.size() > 126) t.resize(126);
  return t;
}

// A cursor file of random length with a count byte that is often at the
// edges (0, 1, 10, 11, 20, 255).
Bytes cursor_file(Rng& r) {
  static const std::vector<uint8_t> counts = {0, 1, 2, 9, 10, 11, 20, 21, 128, 255};
  uint8_t count = r.chance(60) ? r.pick(counts) : r.byte();
  size_t full = 1 + 24 * size_t(count);
  size_t len;
  switch (r.below(4)) {
    case 0: len = full; break;
    case 1: len = r.below(uint32_t(full + 1)); break;                // short
    case 2: len = full + r.below(300); break;                          // long
    default: len = r.below(400); break;
  }
  Bytes b;
  if (len) b.push_back(count);
  while (b.size() < len) b.push_back(r.byte());
  return b;
}

void write_cursor_files(Pc& pc, Rng& r) {
  for (const char* name : {"A.CUR", "B.CUR", "C.CUR"}) pc.write_file(name, cursor_file(r));
  pc.write_file("EMPTY.CUR", Bytes{});
}

// ---- VORTEL command lines ----------------------------------------------------

// A first start with a generated tail either installs or leaves the
// machine as it was; a second start with another generated tail talks to
// the resident copy; every state in between is sane, and "/U" at the end
// removes the copy and gives every vector and every paragraph back.
TEST(RobustInput, GeneratedCommandLines) {
  Rng r(seed(1));
  const int n = cases(30);
  int installed_first = 0, removed_by_second = 0;
  // One machine for every case: each one must leave it as it found it.
  Pc pc(Watch::kVortel);
  const Snapshot before = pc.snapshot();
  for (int i = 0; i < n; i++) {
    std::string t1 = tail(r), t2 = tail(r);
    std::string context = "case " + std::to_string(i) + ": VORTEL" + shown(t1) + " then VORTEL" + shown(t2);
    SCOPED_TRACE(context);
    write_cursor_files(pc, r);

    RunResult first = pc.run_tail(t1);
    pc.expect_no_stray_writes("first start");
    if (first.resident) {
      installed_first++;
    } else {
      EXPECT_RESTORED(pc, before);
      ASSERT_TRUE(pc.run_tail("").resident);
    }
    pc.expect_sane("after the first start");
    pc.m().set_cursor(int(r.below(25)), int(r.below(80)));
    pc.m().tick(3);
    pc.expect_sane("after ticks");
    pc.expect_no_stray_writes("ticks after the first start");
    const Bytes fixed = pc.fixed_image();

    RunResult second = pc.run_tail(t2);
    pc.expect_no_stray_writes("second start");
    EXPECT_FALSE(second.resident) << "a second copy went resident";
    if (!pc.answers()) {
      removed_by_second++;
      EXPECT_RESTORED(pc, before);
    } else {
      EXPECT_EQ(pc.fixed_image(), fixed) << "the resident code or its saved vectors changed";
      pc.m().tick(3);
      pc.expect_sane("after the second start");
      pc.run_tail(" /U");
      EXPECT_FALSE(pc.answers()) << "/U did not remove the resident copy";
      EXPECT_RESTORED(pc, before);
    }
    EXPECT_FALSE(pc.m().hw_cursor_visible() && pc.answers());
    pc.expect_no_stray_writes(context);
    if (HasFailure()) return;
  }
  std::printf("[ figures  ] %d generated command-line pairs (%d installed on the first start, %d removed by the "
              "second)\n", n, installed_first, removed_by_second);
}

// ---- cursor files ----------------------------------------------------------

// A generated cursor file, loaded at installation and then uploaded by a
// second start: the tables take exactly the bytes the file holds for a
// count of 1 to 10 and never anything past them; the frame index stays
// inside the tables; nothing after the tables in the image changes.
TEST(RobustInput, GeneratedCursorFiles) {
  Rng r(seed(2));
  const int n = cases(40);
  Bytes reference;
  {
    Pc pc(Watch::kVortel);
    ASSERT_TRUE(pc.run_tail("").resident);
    reference = pc.fixed_image();
  }
  Pc pc(Watch::kVortel);
  const Snapshot before = pc.snapshot();
  for (int i = 0; i < n; i++) {
    Bytes file = cursor_file(r);
    std::string context = "case " + std::to_string(i) + ": " + std::to_string(file.size()) + " bytes, count " +
                          (file.empty() ? std::string("none") : std::to_string(file[0]));
    SCOPED_TRACE(context);
    pc.write_file("T.CUR", file);

    ASSERT_TRUE(pc.run_tail(" T.CUR").resident);
    EXPECT_EQ(pc.fixed_image(), reference) << "loading the file changed more than the tables and size";
    uint8_t count = file.empty() ? 0 : file[0];
    Bytes want = builtin_tables().bytes();
    if (count >= 1 && count <= 10) {
      for (size_t k = 0; k < 16u * count && 1 + k < file.size(); k++) want[k] = file[1 + k];
      for (size_t k = 0; k < 8u * count && 1 + 16u * count + k < file.size(); k++)
        want[160 + k] = file[1 + 16 * count + k];
      EXPECT_EQ(pc.resident_tables().bytes(), want);
      EXPECT_EQ(pc.var8("size"), count - 1);
    }
    pc.expect_sane("installed with the file");
    Bytes installed = pc.resident_tables().bytes();
    pc.m().tick(4);
    pc.expect_sane("after ticks");

    // The same file from a second start reaches the resident copy whole.
    pc.write_file("U.CUR", file);
    pc.run_tail(" U.CUR");
    EXPECT_EQ(pc.resident_tables().bytes(), installed);
    pc.m().tick(2);
    pc.expect_sane("after the upload");

    pc.run_tail(" /U");
    EXPECT_RESTORED(pc, before);
    pc.expect_no_stray_writes(context);
    if (HasFailure()) return;
  }
  std::printf("[ figures  ] %d generated cursor files\n", n);
}

// ---- INT 2Fh requests --------------------------------------------------------

// Random FDh requests with random BX, CX and DX, between ticks.  Frame
// bytes inside the tables land where they are told and nowhere else, the
// last-frame index stays a frame index, every register comes back as
// passed (AX = 00FDh for FD00h; FD07h's answer in AX, BX, CX, DX, SI and
// DI), and a removal gives everything back.
TEST(RobustInput, GeneratedMultiplexRequests) {
  Rng r(seed(3));
  const int n = cases(3000);
  Pc pc(Watch::kVortel);
  const Snapshot before = pc.snapshot();
  ASSERT_TRUE(pc.run_tail("").resident);
  pc.m().set_cursor(12, 40);
  pc.m().tick(2);
  Bytes model = builtin_tables().bytes();
  int removals = 0;
  for (int i = 0; i < n; i++) {
    Regs in;
    uint8_t al = r.chance(70) ? uint8_t(r.below(8)) : r.byte();
    if (al == 0x01 && !r.chance(5)) al = 0x02;   // removals are rare, so the rest gets exercised
    in.ax = uint16_t(MUX_ID << 8 | al);
    in.bx = r.chance(70) ? uint16_t(r.below(4)) : r.word();
    in.cx = r.chance(60) ? uint16_t((r.below(12) << 8) | r.below(18)) : r.word();
    in.dx = r.word();
    in.si = r.word(), in.di = r.word(), in.bp = r.word(), in.ds = r.word(), in.es = r.word();
    in.flags = uint16_t(flag::IF | 0x0002 | (r.word() & flag::kArithmetic));
    std::ostringstream c;
    c << std::hex << "request " << std::dec << i << std::hex << ": AX=" << in.ax << " BX=" << in.bx
      << " CX=" << in.cx << " DX=" << in.dx;
    SCOPED_TRACE(c.str());

    Regs out = pc.m().interrupt(0x2f, in);
    bool removed = !pc.answers();
    Regs want = in;
    if (in.ax == MUX_INSTALL_CHECK) want.ax = MUX_INSTALLED;
    if (in.ax == MUX_ON_REPORTED) want.ax = MUX_ON_DRAWING;   // switched on, every hook back in place
    if (in.ax == MUX_STATUS) {
      want.ax = MUX_INSTALLED, want.bx = pc.psp(), want.di = MUX_STATUS_LAYOUT;
      want.cx = uint16_t(pc.var8("size") << 8 | pc.var8("attr"));
      uint8_t flags =
          uint8_t((pc.var8("switched_off") ? 0 : MUX_STATUS_ON) | (pc.var8("invert_ok") ? MUX_STATUS_INVERT_OK : 0) |
                  (pc.var8("win") ? MUX_STATUS_WINDOWS : 0) | (pc.var8("inverted") ? MUX_STATUS_INVERTED : 0));
      want.dx = uint16_t(flags << 8 | pc.var8("remap_char"));
      want.si = uint16_t((pc.var8("frame_hold") + 1) << 8 | pc.var8("idle_wait"));
    }
    expect_same_regs(out, want, true, flag::kArithmetic);

    if (removed) {
      EXPECT_EQ(in.ax, MUX_REMOVE) << "the copy went away on another request";
      EXPECT_RESTORED(pc, before);
      removals++;
      ASSERT_TRUE(pc.run_tail("").resident);
      model = builtin_tables().bytes();
    } else {
      if (in.ax == MUX_SET_FRAME && in.bx == MUX_FRAME_ROW16 && in.ch() < MUX_FRAMES && in.cl() < 16)
        model[in.ch() * 16 + in.cl()] = in.dl();
      if (in.ax == MUX_SET_FRAME && in.bx == MUX_FRAME_ROW8 && in.ch() < MUX_FRAMES && in.cl() < 8)
        model[160 + in.ch() * 8 + in.cl()] = in.dl();
      EXPECT_EQ(pc.resident_tables().bytes(), model);
      pc.expect_sane("");
    }
    if (r.chance(20)) {
      pc.m().set_cursor(int(r.below(25)), int(r.below(80)));
      pc.m().tick(1 + int(r.below(2)));
      pc.expect_sane("after a tick");
    }
    pc.expect_no_stray_writes(c.str());
    if (HasFailure()) return;
  }
  pc.run_tail(" /U");
  EXPECT_RESTORED(pc, before);
  std::printf("[ figures  ] %d generated INT 2Fh requests (%d removals along the way)\n", n, removals);
}

// ---- KESTLAN dialogues ---------------------------------------------------------

// What KESTLAN makes of its input, worked out on the host: a Ctrl-Z ends
// it, every line feed ends one line whatever bytes the line holds, lines
// cut at 79 characters (29 for the file name, which ends at a NUL), values
// as decimal numbers in their low 8 bits, at most 20 frames, and the last
// line read again for every value after the input has ended.
struct Outcome {
  int status = 0;                  // 0 written, 2 ended before the frame count
  std::string name;
  Bytes file;
};

uint8_t low8(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= 9 && s[i] <= 13))) i++;
  bool neg = i < s.size() && s[i] == '-';
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) i++;
  unsigned v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; i++) v = v * 10 + unsigned(s[i] - '0');
  return uint8_t(neg ? 0u - v : v);
}

Outcome kestlan_model(std::string input) {
  input = input.substr(0, input.find('\x1a'));
  std::vector<std::string> lines;
  size_t p = 0;
  while (p < input.size()) {
    size_t e = input.find('\n', p);
    if (e == std::string::npos) {
      lines.push_back(input.substr(p));
      break;
    }
    lines.push_back(input.substr(p, e - p));
    p = e + 1;
  }
  Outcome o;
  if (lines.size() < 2) {
    o.status = 2;
    return o;
  }
  o.name = lines[0].substr(0, 29);
  o.name = o.name.substr(0, o.name.find('\0'));
  std::string s = lines[1].substr(0, 79);
  int n = std::min<int>(low8(s), 20);
  size_t next = 2;
  o.file.push_back(uint8_t(n));
  for (int k = 0; k < 24 * n; k++) {
    if (next < lines.size()) s = lines[next++].substr(0, 79);
    o.file.push_back(low8(s));
  }
  return o;
}

// Control bytes that are neither line ends nor the end of input.
std::string controls(Rng& r, int len) {
  std::string s;
  while (int(s.size()) < len) {
    char c = char(r.below(0x20));
    if (c != '\n' && c != '\r' && c != '\x1a') s += c;
  }
  return s;
}

std::string value_line(Rng& r) {
  switch (r.below(11)) {
    case 9: return std::to_string(r.below(256)) + std::string(1, '\0') + std::to_string(r.below(10));
    case 10: return controls(r, 1 + int(r.below(3))) + std::to_string(r.below(256)) + controls(r, int(r.below(3)));
    case 0: return "";
    case 1: return std::to_string(r.below(256));
    case 2: return "-" + std::to_string(r.below(100000));
    case 3: return std::to_string(r.below(2000000000));
    case 4: return std::string(r.below(3), ' ') + (r.chance(50) ? "+" : "") + std::to_string(r.below(300));
    case 5: return std::to_string(r.below(256)) + junk(r, int(r.below(6)), 'a', 'z');
    case 6: return junk(r, 1 + int(r.below(10)), 0x21, 0x7e);
    case 7: return std::to_string(r.below(256)) + junk(r, 70 + int(r.below(150)), 0x20, 0x7e);  // too long
    default: return std::to_string(r.below(256)) + "\r";
  }
}

std::string count_line(Rng& r) {
  static const std::vector<std::string> counts = {"0", "1", "2", "3", "10", "20", "21", "255", "-1", "256",
                                                  "x", "", "  2", "+1", "1" + std::string(90, '7')};
  // Counts that ask for many frames make long runs: they come less often.
  std::string c = r.chance(70) ? r.pick(counts) : value_line(r);
  return low8(c) > 3 && r.chance(70) ? std::to_string(r.below(4)) : c;
}

// Generated dialogues: frame counts at and past the edges, every kind of
// value line (NUL and control bytes among them), long and empty lines,
// input that ends early or at a Ctrl-Z.  KESTLAN writes
// only its own memory and the glyph of character 255, and the file it
// leaves is exactly what the answers say.
TEST(RobustInput, GeneratedKestlanDialogues) {
  Rng r(seed(4));
  const int n = cases(25);
  int written = 0, ended_early = 0;
  Pc pc(Watch::kKestlan);
  for (int i = 0; i < n; i++) {
    std::string name = "K" + std::to_string(i % 1000) + ".CUR";
    std::string name_line = r.chance(15) ? name + std::string(1, '\0') + controls(r, 3) : name;
    std::string input = name_line + "\n" + count_line(r) + "\n";
    int lines = int(r.below(r.chance(10) ? 600 : 80));
    for (int k = 0; k < lines; k++) input += value_line(r) + "\n";
    if (r.chance(30)) input.resize(r.below(uint32_t(input.size() + 1)));   // the input ends early
    if (r.chance(5)) input.insert(r.below(uint32_t(input.size() + 1)), "\x1a" + value_line(r) + "\n");
    Outcome want = kestlan_model(input);
    std::string context = "case " + std::to_string(i) + ": input " + shown(input.substr(0, 300));
    SCOPED_TRACE(context);

    std::remove((pc.dir() + "/" + name).c_str());
    RunResult res = pc.m().run(vk::com_path("KESTLAN"), "", input);
    EXPECT_FALSE(res.crashed);
    EXPECT_FALSE(res.runaway);
    EXPECT_FALSE(res.waiting_for_key);
    EXPECT_EQ(res.exit_code, want.status);
    Bytes got;
    bool exists = !want.name.empty() && pc.read_file(want.name, got);
    if (want.status == 0) {
      written++;
      EXPECT_TRUE(exists) << "no file " << want.name;
      EXPECT_EQ(got, want.file);
    } else {
      ended_early++;
      EXPECT_FALSE(pc.read_file(name, got)) << "a file was written although the input ended early";
    }
    pc.expect_no_stray_writes(context);
    if (HasFailure()) return;
  }
  std::printf("[ figures  ] %d generated KESTLAN dialogues (%d files written, %d ended before the frame count)\n",
              n, written, ended_early);
}

}  // namespace
}  // namespace vk
