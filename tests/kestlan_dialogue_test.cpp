// KESTLAN on the simulated PC, fed from a redirected file as with
// KESTLAN < DESIGN.TXT: the dialogue text, the cursor file it writes, the
// preview in character 255, and what happens with unusual input.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pcsim/pcsim.h"
#include "support/pc.h"

namespace {

using pcsim::Machine;
using pcsim::RunResult;
using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

// Exit statuses of KESTLAN.
constexpr int kWritten = 0, kUsage = 1, kNoFrameCount = 2, kNotSaved = 3;

// One animation as typed: 16-row frames and 8-row frames.
struct Design {
  std::vector<std::array<uint8_t, 16>> rows16;
  std::vector<std::array<uint8_t, 8>> rows8;
};

// The built-in frame 0 of VORTEL in both forms.
Design builtin_frame0() {
  return {{{0, 0, 0, 0, 0, 0x60, 0xB0, 0x18, 0x18, 0x0D, 0x06, 0, 0, 0, 0, 0}},
          {{0, 0x60, 0xB0, 0x18, 0x18, 0x0D, 0x06, 0}}};
}

// Frames whose every byte tells its frame and row, the two sets running
// differently, so that a byte in the wrong place shows.
Design distinct_frames(int n) {
  Design d;
  d.rows16.resize(n);
  d.rows8.resize(n);
  for (int f = 0; f < n; f++) {
    for (int r = 0; r < 16; r++) d.rows16[f][r] = uint8_t(f * 16 + r + 1);
    for (int r = 0; r < 8; r++) d.rows8[f][r] = uint8_t(0xFF - f * 8 - r);
  }
  return d;
}

// The answers that type `d` in, after the file name and the frame count.
Lines value_lines(const Design& d) {
  Lines l;
  for (auto& f : d.rows16)
    for (uint8_t b : f) l.push_back(std::to_string(b));
  for (auto& f : d.rows8)
    for (uint8_t b : f) l.push_back(std::to_string(b));
  return l;
}

// The cursor file that holds `d`, with count byte `count`.
Bytes cursor_file(const Design& d, uint8_t count) {
  Bytes b{count};
  for (auto& f : d.rows16) b.insert(b.end(), f.begin(), f.end());
  for (auto& f : d.rows8) b.insert(b.end(), f.begin(), f.end());
  return b;
}

std::string value_prompt(int frame, int line) {
  return "\xFF Enter DECIMAL value for frame " + std::to_string(frame) + ", Scan line " + std::to_string(line) +
         " />";
}

// Everything KESTLAN writes for `frames` frames; redirected input is not
// echoed, and line ends reach the screen as CR LF.
std::string dialogue(int frames) {
  std::string s = "Enter file name to save cursor under /> Enter number of frames />";
  for (int f = 1; f <= frames; f++)
    for (int r = 1; r <= 16; r++) s += value_prompt(f, r);
  s += "\r\n8 Scan Line Cursor\r\n\r\n";
  for (int f = 1; f <= frames; f++)
    for (int r = 1; r <= 8; r++) s += value_prompt(f, r);
  return s;
}

// The line that ends a run that saved its file.
std::string written(const std::string& name, int frames) {
  return "\r\n" + name + " written (" + std::to_string(frames) + (frames == 1 ? " frame).\r\n" : " frames).\r\n");
}

std::string join(const Lines& lines, const std::string& eol = "\r\n") {
  std::string s;
  for (auto& l : lines) s += l + eol;
  return s;
}

Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A fresh machine whose C:\ is a temporary folder, and KESTLAN runs on it
// with its input redirected from a file, or typed at the console.
enum class Input { kFile, kConsole };

class Pc : public vk::Pc {
 public:
  explicit Pc(Input input = Input::kFile, int64_t disk_free = -1)
      : vk::Pc(vk::Watch::kKestlan, config(input, disk_free)) {
    for (int c = 0; c < 256; c++) font_before_[c] = m().glyph(uint8_t(c));
  }

  RunResult run(const std::string& input, const std::string& tail = "") {
    RunResult r = m().run(vk::com_path("KESTLAN"), tail, input);
    EXPECT_FALSE(r.crashed);
    EXPECT_FALSE(r.runaway);
    expect_no_stray_writes("KESTLAN");
    return r;
  }
  RunResult run(const Lines& answers) { return run(join(answers)); }

  // Every glyph except 255 is as it was before the run.
  void expect_font_untouched_but_255() const {
    for (int c = 0; c < 255; c++) EXPECT_EQ(m().glyph(uint8_t(c)), font_before_[c]) << "glyph " << c;
  }
  const std::array<uint8_t, 32>& glyph_before(int c) const { return font_before_[c]; }

 private:
  static pcsim::Config config(Input input, int64_t disk_free) {
    pcsim::Config cfg;
    cfg.stdin_is_file = input == Input::kFile;
    cfg.disk_free = disk_free;
    return cfg;
  }
  std::array<std::array<uint8_t, 32>, 256> font_before_;
};

TEST(Kestlan, WritesTheDesignedFramesAfterTheDialogue) {
  struct Case {
    const char* name;
    std::string count;
    Design design;
    uint8_t count_byte;
  };
  const Case cases[] = {
      {"one frame: the built-in frame 0, 25 bytes", "1", builtin_frame0(), 1},
      {"two frames: frame 2, scan line 16 ends the 16-row pass", "2", distinct_frames(2), 2},
      {"five frames, count with blanks and a sign", " \t+5", distinct_frames(5), 5},
      {"zero frames: no value prompts, the single byte 00", "0", {}, 0},
      {"a count that is not a number is zero frames", "many", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pc t;
    t.write_file("OUT.CUR", std::string(600, 'x'));  // an older, longer file is replaced
    RunResult r = t.run(Lines{"OUT.CUR", c.count} + value_lines(c.design));
    EXPECT_EQ(r.exit_code, kWritten);
    EXPECT_EQ(r.console, dialogue(int(c.design.rows16.size())) + written("OUT.CUR", c.count_byte));
    EXPECT_EQ(t.file("OUT.CUR"), cursor_file(c.design, c.count_byte));
  }
}

TEST(Kestlan, TheOneFrameFileIsTheDocumentedBytes) {
  Pc pc;
  pc.run(Lines{"ONE.CUR", "1"} + value_lines(builtin_frame0()));
  const Bytes expected = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0xB0, 0x18, 0x18, 0x0D, 0x06, 0x00, 0x00,
                          0x00, 0x00, 0x00, 0x00, 0x60, 0xB0, 0x18, 0x18, 0x0D, 0x06, 0x00};
  EXPECT_EQ(pc.file("ONE.CUR"), expected);
}

TEST(Kestlan, StoresTheLowEightBitsOfEachDecimalValue) {
  struct Value { std::string typed; uint8_t stored; };
  const Value values[16] = {
      {"255", 0xFF},   {"-1", 0xFF},     {"256", 0x00},          {"12abc", 0x0C},
      {"abc", 0x00},   {"", 0x00},       {"  \t42", 42},          {"\v\f7", 7},
      {"+9", 9},       {"-128", 0x80},   {"+-5", 0x00},           {"- 5", 0x00},
      {"3 4", 3},      {"0x1F", 0x00},   {"99999999999", 0xFF},   {"-257", 0xFF},
  };
  Pc pc;
  Lines answers = {"V.CUR", "1"};
  Design expected;
  expected.rows16.resize(1);
  expected.rows8.resize(1);
  for (int r = 0; r < 16; r++) {
    answers.push_back(values[r].typed);
    expected.rows16[0][r] = values[r].stored;
  }
  for (int r = 0; r < 8; r++) {
    answers.push_back(values[r].typed);
    expected.rows8[0][r] = values[r].stored;
  }
  EXPECT_EQ(pc.run(answers).exit_code, kWritten);
  EXPECT_EQ(pc.file("V.CUR"), cursor_file(expected, 1));
}

TEST(Kestlan, FrameCountsAboveTwentyAreEditedAndWrittenAsTwenty) {
  for (std::string count : {"21", "255", "-1", "300"}) {
    SCOPED_TRACE("count " + count);
    Pc t;
    const Design d = distinct_frames(20);
    RunResult r = t.run(Lines{"BIG.CUR", count} + value_lines(d));
    EXPECT_EQ(r.exit_code, kWritten);
    EXPECT_EQ(r.console, dialogue(20) + written("BIG.CUR", 20));
    EXPECT_EQ(t.file("BIG.CUR"), cursor_file(d, 20));
  }
}

TEST(Kestlan, PreviewsEveryValueInGlyph255Only) {
  const Design d = distinct_frames(2);
  Pc pc;
  pc.run(Lines{"P.CUR", "2"} + value_lines(d));

  // After the last value: rows 0-7 are the last 8-row frame, rows 8-15 are
  // still those of the last 16-row frame, and rows 16-31 were never written.
  std::array<uint8_t, 32> expected = pc.glyph_before(255);
  for (int r = 0; r < 16; r++) expected[r] = d.rows16[1][r];
  for (int r = 0; r < 8; r++) expected[r] = d.rows8[1][r];
  EXPECT_EQ(pc.m().glyph(255), expected);
  pc.expect_font_untouched_but_255();

  // One plane-2 window per value, each the two fixed register sequences,
  // leaving the adapter in text mode at the end.
  const std::vector<std::pair<uint16_t, uint8_t>> open_close = {
      {0x3C4, 0x02}, {0x3C5, 0x04}, {0x3C4, 0x04}, {0x3C5, 0x07}, {0x3CE, 0x04}, {0x3CF, 0x02},
      {0x3CE, 0x05}, {0x3CF, 0x00}, {0x3CE, 0x06}, {0x3CF, 0x04},
      {0x3C4, 0x02}, {0x3C5, 0x03}, {0x3C4, 0x04}, {0x3C5, 0x03}, {0x3CE, 0x04}, {0x3CF, 0x00},
      {0x3CE, 0x05}, {0x3CF, 0x10}, {0x3CE, 0x06}, {0x3CF, 0x0E}};
  const auto& writes = pc.m().port_writes();
  ASSERT_EQ(writes.size(), open_close.size() * 48);
  for (size_t i = 0; i < writes.size(); i++) {
    ASSERT_EQ(writes[i].port, open_close[i % open_close.size()].first) << "port write " << i;
    ASSERT_EQ(writes[i].value, open_close[i % open_close.size()].second) << "port write " << i;
  }
}

TEST(Kestlan, ZeroFramesLeaveTheFontAlone) {
  Pc pc;
  pc.run(Lines{"Z.CUR", "0"});
  EXPECT_EQ(pc.m().glyph(255), pc.glyph_before(255));
  pc.expect_font_untouched_but_255();
  EXPECT_TRUE(pc.m().port_writes().empty());
}

TEST(Kestlan, InputEndingBeforeTheFrameCountWritesNoFile) {
  struct Case { const char* name; std::string input; std::string console; };
  const std::string name_prompt = "Enter file name to save cursor under /> ";
  const Case cases[] = {
      {"no input at all", "", name_prompt},
      {"only the file name", "E.CUR\r\n", name_prompt + "Enter number of frames />"},
      {"a Ctrl-Z after the name", "E.CUR\r\n\x1A" "3\r\n", name_prompt + "Enter number of frames />"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pc t;
    RunResult r = t.run(c.input);
    EXPECT_EQ(r.exit_code, kNoFrameCount);
    EXPECT_EQ(r.console, c.console);
    EXPECT_FALSE(t.exists("E.CUR"));
  }
}

TEST(Kestlan, InputEndingAmongTheValuesRepeatsTheLastLine) {
  struct Case { const char* name; std::string input; uint8_t first, rest; };
  const Case cases[] = {
      {"after the count: every value is the count line", "E.CUR\r\n1\r\n", 1, 1},
      {"after one value", "E.CUR\r\n1\r\n9\r\n", 9, 9},
      {"last line without a line end", "E.CUR\r\n1\r\n3\r\n40", 3, 40},
      {"Ctrl-Z ends the input", "E.CUR\r\n1\r\n6\r\n\x1A" "8\r\n", 6, 6},
      {"line ends of a single LF", "E.CUR\n1\n11\n12\n", 11, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pc t;
    RunResult r = t.run(c.input);
    EXPECT_EQ(r.exit_code, kWritten);
    EXPECT_EQ(r.console, dialogue(1) + written("E.CUR", 1));
    Bytes expected(25, c.rest);
    expected[0] = 1;
    expected[1] = c.first;
    EXPECT_EQ(t.file("E.CUR"), expected);
  }
}

TEST(Kestlan, OverLongLinesAreCutAndTheirRestIsNotTheNextAnswer) {
  // A name line of 31 characters keeps its first 29; a value line of 150
  // keeps its first 79 ("5" and blanks); what is cut off would read as 0 and
  // 9 if it were taken as the next answer.
  const std::string name29 = "ABCDEFGHIJKLMNOPQRSTUVWXY.CUR";
  ASSERT_EQ(name29.size(), 29u);
  const std::string long_value = "5" + std::string(140, ' ') + "9";
  Design d = builtin_frame0();
  Lines values = value_lines(d);
  values[0] = long_value;
  d.rows16[0][0] = 5;
  Pc pc;
  RunResult r = pc.run(Lines{name29 + "Z0", "1"} + values);
  EXPECT_EQ(r.exit_code, kWritten);
  EXPECT_EQ(r.console, dialogue(1) + written(name29, 1));
  EXPECT_EQ(pc.file(name29), cursor_file(d, 1));
}

std::string not_created(const std::string& name) { return "\r\nCannot create the cursor file " + name + ".\r\n"; }
const std::string kAskAgain = "Enter another file name, or nothing to give up /> ";

// Redirected input: the name that fails is reported and the run ends with
// status 3; what the input holds after the last value is not read.
TEST(Kestlan, AFileThatCannotBeCreatedIsReportedAndEndsWithStatus3) {
  Pc pc;
  pc.write_file("KEEP.CUR", "old");
  std::system(("mkdir '" + pc.dir() + "/SUBDIR'").c_str());
  for (std::string name : {"NODIR\\X.CUR", "", "SUBDIR"}) {
    SCOPED_TRACE("name '" + name + "'");
    RunResult r = pc.run(Lines{name, "1"} + value_lines(builtin_frame0()) + Lines{"OTHER.CUR"});
    EXPECT_EQ(r.exit_code, kNotSaved);
    EXPECT_EQ(r.console, dialogue(1) + not_created(name));
  }
  EXPECT_EQ(pc.file("KEEP.CUR"), Bytes({'o', 'l', 'd'}));
  EXPECT_FALSE(pc.exists("OTHER.CUR"));
}

// At the console the design is not lost: KESTLAN asks for another name
// until one works, or an empty line (or the end of input) gives up.
TEST(Kestlan, AtTheConsoleAFailedNameIsAskedAgain) {
  const Lines values = value_lines(builtin_frame0());
  struct Case { const char* what; Lines after; int status; std::string console_after; };
  const Case cases[] = {
      {"a second bad name, then a good one", {"SUBDIR", "GOOD.CUR"}, kWritten,
       not_created("NODIR\\X.CUR") + kAskAgain + not_created("SUBDIR") + kAskAgain + written("GOOD.CUR", 1)},
      {"an empty line gives up", {"", "GOOD.CUR"}, kNotSaved, not_created("NODIR\\X.CUR") + kAskAgain},
      {"the end of input gives up", {}, kNotSaved, not_created("NODIR\\X.CUR") + kAskAgain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pc pc(Input::kConsole);
    std::system(("mkdir '" + pc.dir() + "/SUBDIR'").c_str());
    RunResult r = pc.run(Lines{"NODIR\\X.CUR", "1"} + values + c.after);
    EXPECT_EQ(r.exit_code, c.status);
    EXPECT_EQ(r.console, dialogue(1) + c.console_after);
    if (c.status == kWritten)
      EXPECT_EQ(pc.file("GOOD.CUR"), cursor_file(builtin_frame0(), 1));
    else
      EXPECT_FALSE(pc.exists("GOOD.CUR"));
  }
}

// A disk that fills up while a new file is written: reported like a name
// that fails, and the partial file is deleted rather than left to be
// loaded as a cursor file.  (With an old file there: kestlan_save_test.)
TEST(Kestlan, AFileCutShortByAFullDiskIsDeletedAndReported) {
  const std::string msg = "\r\nCannot write all of FULL.CUR (disk full?); nothing was saved.\r\n";
  {
    Pc pc(Input::kFile, 10);
    RunResult r = pc.run(Lines{"FULL.CUR", "1"} + value_lines(builtin_frame0()));
    EXPECT_EQ(r.exit_code, kNotSaved);
    EXPECT_EQ(r.console, dialogue(1) + msg);
    EXPECT_FALSE(pc.exists("FULL.CUR"));
  }
  {
    Pc pc(Input::kConsole, 20);
    RunResult r = pc.run(Lines{"FULL.CUR", "1"} + value_lines(builtin_frame0()) + Lines{"SMALL.CUR"});
    EXPECT_EQ(r.exit_code, kNotSaved) << "a second file does not fit either";
    EXPECT_EQ(r.console, dialogue(1) + msg + kAskAgain +
                             "\r\nCannot write all of SMALL.CUR (disk full?); nothing was saved.\r\n" + kAskAgain);
    for (const char* name : {"FULL.CUR", "SMALL.CUR", "FULL.$$$", "SMALL.$$$"}) EXPECT_FALSE(pc.exists(name)) << name;
  }
}

// One line is one answer whatever bytes it holds: a NUL or another control
// byte inside a line ends neither the line nor the number, and the next
// line is still the next answer.  A Ctrl-Z ends the input.
TEST(Kestlan, NulAndControlBytesStayInsideTheirLine) {
  Design d = builtin_frame0();
  Lines values = value_lines(d);
  values[0] = std::string("12\0", 3) + "99";
  d.rows16[0][0] = 12;
  values[1] = std::string("\0", 1);
  d.rows16[0][1] = 0;
  values[2] = "\x0b" "7\x01";
  d.rows16[0][2] = 7;
  values[3] = "\x1b" "9";
  d.rows16[0][3] = 0;
  Pc pc;
  RunResult r = pc.run(Lines{std::string("ZERO.CUR\0X.CUR", 14), "1"} + values);
  EXPECT_EQ(r.exit_code, kWritten);
  EXPECT_EQ(r.console, dialogue(1) + written("ZERO.CUR", 1));
  EXPECT_EQ(pc.file("ZERO.CUR"), cursor_file(d, 1));

  // The Ctrl-Z ends the input among the values: the last line read (66)
  // stands for every value still to come.
  Pc pc2;
  Lines cut = values;
  cut[5] = "66\x1a" "5";
  RunResult r2 = pc2.run(Lines{"Z.CUR", "1"} + cut);
  EXPECT_EQ(r2.exit_code, kWritten);
  Bytes file = pc2.file("Z.CUR");
  ASSERT_EQ(file.size(), 25u);
  EXPECT_EQ(file[6], 66);
  EXPECT_EQ(file[24], 66);
}

// /?, /H and /HELP (any case, also after a dash) show the usage text,
// which fits a 25-line screen of 79 columns and lists the editor's keys.
TEST(Kestlan, HelpWordsShowTheUsageAndAskNothing) {
  for (const char* word : {"/?", "-?", "/H", "/h", "/HELP", "/Help", "-help"}) {
    SCOPED_TRACE(word);
    Pc pc;
    RunResult r = pc.run("X.CUR\r\n1\r\n", word);
    EXPECT_EQ(r.exit_code, kUsage);
    EXPECT_EQ(r.console.find("/>"), std::string::npos) << "no prompt";
    for (const char* part : {"bit 7 (128) is the leftmost pixel", "KESTLAN < FILE.TXT",
                             "Space toggles", "F2 save, F4 save as, Esc leave", "R hand to a resident VORTEL",
                             "KESTLAN /?          shows this text (also /H or /HELP)",
                             "Exit status: 0 saved, 1 this text, 2 input ended before the frame count,\r\n"
                             "3 file not saved, 4 not started"})
      EXPECT_NE(r.console.find(part), std::string::npos) << part;
    EXPECT_FALSE(pc.exists("X.CUR"));
    int lines = 0;
    for (size_t at = 0, end; (end = r.console.find("\r\n", at)) != std::string::npos; at = end + 2, lines++)
      EXPECT_LE(end - at, 79u) << r.console.substr(at, end - at);
    EXPECT_LE(lines, 23);
  }
  Pc pc;
  EXPECT_EQ(pc.run("X.CUR\r\n0\r\n", "/HX").exit_code, kWritten) << "no help word: the dialogue runs";
}

// A full disk: the process may grow files to `room` bytes at most (RLIMIT_FSIZE, set in a child so that
// nothing else is limited), which the simulated DOS reports as a short write.
TEST(Kestlan, AFullDiskEndsWithStatus3) {
  Pc pc;
  const std::string input = join(Lines{"FULL.CUR", "1"} + value_lines(builtin_frame0()));
  for (rlim_t room : {rlim_t(0), rlim_t(10), rlim_t(24)}) {  // the file needs 25 bytes
    SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
    pid_t pid = fork();
    if (pid == 0) {
      signal(SIGXFSZ, SIG_IGN);
      rlimit rl{room, room};
      setrlimit(RLIMIT_FSIZE, &rl);
      pcsim::Config cfg;
      cfg.dir = pc.dir();
      vk::Pc child(vk::Watch::kKestlan, cfg);
      Machine& m = child.m();
      RunResult r = m.run(vk::com_path("KESTLAN"), "", input);
      const std::string said = "\r\nCannot write all of FULL.CUR (disk full?); nothing was saved.\r\n";
      // At the console KESTLAN asks for another name; the input has ended, so it gives up.
      bool quiet = r.console == dialogue(1) + said + kAskAgain && m.violations().empty() && !r.crashed && !r.runaway;
      _exit(quiet ? r.exit_code : 99);
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), kNotSaved) << "99: other output than the dialogue and the line saying so, a stray "
                                             "write or a crash";
    EXPECT_FALSE(pc.exists("FULL.CUR"));
    EXPECT_FALSE(pc.exists("FULL.$$$")) << "the partial file is deleted";
  }
}

// VORTEL can load cursor files once its option reading is built in.
bool vortel_reads_cursor_files() {
  std::ifstream sym(std::string(DOS_OUTPUT_DIR) + "/VORTEL.sym");
  std::string addr, name;
  while (sym >> addr >> name)
    if (name.find("read_options") != std::string::npos) return true;
  return false;
}

TEST(Kestlan, AFileItWroteIsWhatVortelLoadedAndShows) {
  if (!vortel_reads_cursor_files()) GTEST_SKIP() << "VORTEL.COM does not read cursor files yet";
  Pc pc;
  Machine& m = pc.m();
  const Design d = distinct_frames(2);
  ASSERT_EQ(pc.run(Lines{"MY.CUR", "2"} + value_lines(d)).exit_code, kWritten);

  const uint8_t covered = m.cell_char(m.cursor_row(), m.cursor_col());
  pc.allow_text_window();
  RunResult v = pc.start("MY.CUR");
  ASSERT_TRUE(v.resident);

  // The resident tables start with the file's frames, and the last frame
  // index is the file's count less one.
  EXPECT_EQ(pc.var8("size"), 1);
  for (int f = 0; f < 2; f++) {
    auto c16 = pc.frame(f, true), c8 = pc.frame(f, false);
    EXPECT_TRUE(std::equal(c16.begin(), c16.end(), d.rows16[f].begin())) << "16-row frame " << f;
    EXPECT_TRUE(std::equal(c8.begin(), c8.end(), d.rows8[f].begin())) << "8-row frame " << f;
  }

  // On the 16-line screen the ticks show the two 16-row frames in turn,
  // each laid over the covered character's glyph.
  auto shown = [&](int f) {
    std::array<uint8_t, 32> g = pc.glyph_before(covered);
    for (int r = 0; r < 16; r++) g[r] |= d.rows16[f][r];
    for (int r = 16; r < 32; r++) g[r] = pc.glyph_before(255)[r];
    return g;
  };
  m.tick(1);  // the first tick only takes note of the character height
  m.tick(1);
  const std::array<uint8_t, 32> first = m.glyph(255);
  m.tick(1);
  const std::array<uint8_t, 32> second = m.glyph(255);
  EXPECT_TRUE((first == shown(0) && second == shown(1)) || (first == shown(1) && second == shown(0)));
  pc.expect_no_stray_writes("VORTEL");
}

}  // namespace
