// curtool: the cursor text format and its error messages, show and build
// over every cursor file KESTLAN writes, kin answers that KESTLAN turns
// into the same file, the preview against the glyphs VORTEL draws tick by
// tick, and the presets.
#include <gtest/gtest.h>
#include <gif_lib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "curtext.h"
#include "design.h"
#include "files.h"
#include "kin.h"
#include "pcsim/pcsim.h"
#include "preview.h"
#include "support/pc.h"

namespace {

using namespace curtool;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// A temporary folder, used as the simulated PC's C: and for curtool's files.
class Folder {
 public:
  Folder() {
    char tmpl[] = "/tmp/curtool-test-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  ~Folder() { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  void put(const std::string& name, const Bytes& bytes) const { put(name, std::string(bytes.begin(), bytes.end())); }
  Bytes get(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

struct ToolRun {
  int status = -1;
  std::string err;
};

// The curtool binary with these arguments; its standard error is kept.
ToolRun curtool(const Folder& f, const std::string& args) {
  const std::string err = f.path("stderr.txt");
  int raw = std::system((std::string(CURTOOL_PATH) + " " + args + " 2>'" + err + "'").c_str());
  std::ifstream in(err);
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(std::istreambuf_iterator<char>(in), {})};
}

std::string frame_text(const std::vector<std::string>& rows16, const std::vector<std::string>& rows8 = {}) {
  std::string t = "frame\n";
  for (auto& r : rows16) t += r + "\n";
  if (!rows8.empty()) {
    t += "8-line\n";
    for (auto& r : rows8) t += r + "\n";
  }
  return t;
}

std::vector<std::string> rows(int n, const std::string& row = "........") {
  return std::vector<std::string>(size_t(n), row);
}

// ---- the text format ----

TEST(CursorText, PixelsAreBitsWithTheLeftmostAsBit7AndAnOmitted8LineBlockIsDerived) {
  std::vector<std::string> r16 = rows(16);
  r16[0] = "#.......";
  r16[1] = ".......#";
  r16[15] = "##..#..#";
  std::vector<std::string> r8 = rows(8, "#.#.#.#.");
  const std::string text = "; a comment line\ndescription Two frames.  ; and a comment after it\n\n" +
                           frame_text(r16) + "  FRAME 2   ; key words in any case, indented rows\n" +
                           [&] { std::string t; for (auto& r : r16) t += "\t" + r + "\r\n"; return t; }() +
                           "8-Line\n" + [&] { std::string t; for (auto& r : r8) t += r + "\n"; return t; }();
  Design d = parse_cursor_text(text, "two.txt");
  EXPECT_EQ(d.description, "Two frames.");
  ASSERT_EQ(d.frames.size(), 2u);
  std::array<uint8_t, 16> want16{0x80, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC9};
  EXPECT_EQ(d.frames[0].rows16, want16);
  EXPECT_EQ(d.frames[1].rows16, want16);
  // Outer rows are lit, so the derived form is pairs OR-ed.
  std::array<uint8_t, 8> squeezed{0x81, 0, 0, 0, 0, 0, 0, 0xC9};
  EXPECT_EQ(d.frames[0].rows8, squeezed);
  EXPECT_EQ(d.frames[1].rows8, (std::array<uint8_t, 8>{0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}));
  Bytes file = to_cursor_file(d);
  ASSERT_EQ(file.size(), 49u);
  EXPECT_EQ(file[0], 2);
  EXPECT_EQ(file[1], 0x80);
  EXPECT_EQ(file[33], 0x81);     // the 8-row part follows both 16-row frames
}

TEST(CursorText, ErrorsNameTheFileTheLineAndWhatIsWrong) {
  const std::string good16 = frame_text(rows(16));
  std::string twenty_one;
  for (int f = 0; f < 21; f++) twenty_one += good16;
  struct Case {
    std::string text, message;
  } cases[] = {
      {"frame\n.......\n", "t.txt:2: a row of 7 pixels; a row has 8"},
      {"frame\n..o.....\n", "t.txt:2: 'o' in column 3 is not a pixel ('#' lit, '.' unlit)"},
      {"frame\n#### ####\n", "t.txt:2: a blank in column 5 is not a pixel"},
      {twenty_one, "t.txt:341: a 21st frame; a cursor has at most 20 frames"},
      {"\nframe\n" + std::string(15 * 9, '.') + "\n", "t.txt:3: a row of 135 pixels"},
      {"\nframe 1\n" + [] { std::string t; for (int i = 0; i < 15; i++) t += "........\n"; return t; }(),
       "t.txt:2: frame 1 has 15 of its 16 rows"},
      {frame_text(rows(17)), "t.txt:18: a 17th row in frame 1; a frame has 16"},
      {frame_text(rows(16), rows(9)), "t.txt:27: a 9th row in the 8-line block of frame 1; it has 8"},
      {frame_text(rows(16), rows(7)), "t.txt:1: frame 1: its 8-line block has 7 of its 8 rows"},
      {"frame\n........\n8-line\n", "t.txt:3: '8-line' after 1 rows; frame 1 needs its 16 rows first"},
      {good16 + "frame 3\n", "t.txt:18: 'frame 3' where frame 2 comes next"},
      {"fram\n", "t.txt:1: 'fram' is neither a row of pixels nor a known word"},
      {"........\n", "t.txt:1: a row before the first 'frame' line"},
      {good16 + "description late\n", "t.txt:18: 'description' comes before the first frame"},
      {"; only a comment\n\n", "t.txt: no frames"},
  };
  for (const Case& c : cases) {
    try {
      parse_cursor_text(c.text, "t.txt");
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const InputError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << "got: " << e.what();
    }
  }
}

TEST(CursorText, BuildRefusesABadTextAndNamesTheLine) {
  Folder f;
  f.put("bad.cur.txt", "frame\n#######\n");
  ToolRun r = curtool(f, "build " + f.path("bad.cur.txt") + " -o " + f.path("BAD.CUR"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("bad.cur.txt:2: a row of 7 pixels; a row has 8"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(f.path("BAD.CUR")));
  EXPECT_EQ(curtool(f, "build").status, 2) << "no input named";
}

// ---- show and build over what KESTLAN writes ----

// n frames of random rows; every other frame's 8-line form is the derived
// one, so show leaves out some blocks and writes others.
Design kestlan_design(int n, std::mt19937& rng) {
  Design d;
  d.frames.resize(size_t(n));
  for (int f = 0; f < n; f++) {
    Frame& fr = d.frames[size_t(f)];
    for (auto& b : fr.rows16) b = uint8_t(rng());
    if (f % 3 == 1)  // an 8-line design padded with blank rows
      for (int r : {0, 1, 2, 3, 12, 13, 14, 15}) fr.rows16[size_t(r)] = 0;
    if (f % 2 == 0) fr.rows8 = derived_rows8(fr.rows16);
    else
      for (auto& b : fr.rows8) b = uint8_t(rng());
  }
  return d;
}

pcsim::RunResult run_kestlan(const Folder& f, const std::string& answers) {
  pcsim::Config cfg;
  cfg.dir = f.dir();
  vk::Pc pc(vk::Watch::kKestlan, cfg);
  pcsim::RunResult r = pc.m().run(vk::com_path("KESTLAN"), "", answers);
  pc.expect_no_stray_writes("KESTLAN");
  return r;
}

// Frames whose every byte tells its frame and row, as the KESTLAN suite
// types them.
Design distinct_design(int n) {
  Design d;
  d.frames.resize(size_t(n));
  for (int f = 0; f < n; f++) {
    for (int r = 0; r < 16; r++) d.frames[size_t(f)].rows16[size_t(r)] = uint8_t(f * 16 + r + 1);
    for (int r = 0; r < 8; r++) d.frames[size_t(f)].rows8[size_t(r)] = uint8_t(0xFF - f * 8 - r);
  }
  return d;
}

TEST(CursorTool, EveryFileKestlanWritesWithOneToTwentyFramesSurvivesShowThenBuild) {
  std::mt19937 rng(17);
  for (int n = 1; n <= kMaxFrames; n++)
    for (const Design& d : {distinct_design(n), kestlan_design(n, rng)}) {
      SCOPED_TRACE("frames: " + std::to_string(n));
      Folder f;
      ASSERT_EQ(run_kestlan(f, kestlan_answers(d, "K.CUR")).exit_code, 0);
      const Bytes written = f.get("K.CUR");
      ASSERT_EQ(written, to_cursor_file(d)) << "KESTLAN wrote other bytes than typed";
      ASSERT_EQ(curtool(f, "show " + f.path("K.CUR") + " -o " + f.path("k.txt")).status, 0);
      ToolRun b = curtool(f, "build " + f.path("k.txt") + " -o " + f.path("BACK.CUR"));
      ASSERT_EQ(b.status, 0) << b.err;
      EXPECT_EQ(f.get("BACK.CUR"), written);
      EXPECT_EQ(b.err.empty(), n <= kVortelFrames) << "a note for frames VORTEL does not show: " << b.err;
    }
}

TEST(CursorTool, ShowReportsFilesThatAreNotOneToTwentyWholeFrames) {
  Folder f;
  ASSERT_EQ(run_kestlan(f, "ZERO.CUR\r\n0\r\n").exit_code, 0);
  Bytes three(1 + 24 * 3, 0);
  three[0] = 3;
  three.pop_back();
  f.put("CUT.CUR", three);
  Bytes many(1 + 24 * 21, 0);
  many[0] = 21;
  f.put("MANY.CUR", many);
  f.put("EMPTY.CUR", Bytes{});
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {{"ZERO.CUR", "ZERO.CUR: holds no frames (its count byte is 0)"},
               {"CUT.CUR", "CUT.CUR: 3 frames need 73 bytes, the file has 72"},
               {"MANY.CUR", "MANY.CUR: says 21 frames, at most 20 are supported"},
               {"EMPTY.CUR", "EMPTY.CUR: empty file"},
               {"NONE.CUR", "NONE.CUR: cannot be read (No such file or directory)"}};
  for (const Case& c : cases) {
    ToolRun r = curtool(f, "show " + f.path(c.file));
    EXPECT_EQ(r.status, 1) << c.file;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// ---- inputs that are no cursor, outputs that cannot be written ----

// Whatever curtool is given to read, it ends with status 1 and one line that names the input: no
// exception, no read that never ends.
TEST(CursorTool, InputsThatCannotBeReadEndInOneLineNamingThem) {
  Folder f;
  fs::create_directory(f.path("folder.cur.txt"));
  f.put("plain", "x");
  struct Input {
    std::string path, reason;
  } inputs[] = {{f.path("folder.cur.txt"), "a folder, not a file"},
                {f.path("none.cur.txt"), "No such file or directory"},
                {f.path("plain/x.cur.txt"), "Not a directory"},
                {"/proc/self/mem", "Input/output error"},
                {"/dev/zero", "larger than 1 MB"}};
  for (const char* command : {"show", "build", "kin", "preview"})
    for (const Input& in : inputs) {
      SCOPED_TRACE(std::string(command) + " " + in.path);
      ToolRun r = curtool(f, std::string(command) + " " + in.path + " -o " + f.path("out"));
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err.rfind("curtool: " + in.path + ": cannot be read (" + in.reason, 0), 0u) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  EXPECT_NE(curtool(f, "show /dev/zero").err.find("a cursor file holds at most 481 bytes"), std::string::npos);
  EXPECT_NE(curtool(f, "build /dev/zero").err.find("far more than any cursor text"), std::string::npos);
  f.put("one.cur.txt", frame_text(rows(16)));
  ToolRun v = curtool(f, "preview " + f.path("one.cur.txt") + " --vortel /dev/zero -o " + f.path("out"));
  EXPECT_EQ(v.status, 1);
  EXPECT_EQ(v.err, "curtool: /dev/zero: cannot be read (larger than 65,280 bytes, the most a .COM program can hold)\n");
  EXPECT_FALSE(fs::exists(f.path("out")));
}

// Standard error through a pipe (a file would meet the same size limit) and the exit status of curtool
// run in `dir` with its files limited to `max_file` bytes (ulimit -f).
ToolRun curtool_limited(const std::string& dir, const std::string& args, rlim_t max_file) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    rlimit lim{max_file, max_file};
    setrlimit(RLIMIT_FSIZE, &lim);
    dup2(fds[1], 2);
    close(fds[0]);
    const std::string command = std::string(CURTOOL_PATH) + " " + args;
    if (chdir(dir.c_str()) == 0) execl("/bin/sh", "sh", "-c", command.c_str(), (char*)nullptr);
    _exit(127);
  }
  close(fds[1]);
  ToolRun r;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) r.err.append(buf, size_t(n));
  close(fds[0]);
  int raw = 0;
  waitpid(pid, &raw, 0);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

// A write that fails part-way (a file size limit: nothing, or 100 bytes of more; the preview's pictures
// after the cursor file it runs VORTEL with) leaves the old file byte for byte as it was, and nothing else
// in its folder.
TEST(CursorTool, AFailedWriteKeepsTheOldFile) {
  Folder f;
  std::mt19937 rng(3);
  const std::string big_text = format_cursor_text(kestlan_design(20, rng), {});
  f.put("big.cur.txt", big_text);
  f.put("old.txt", std::string("the old file\n"));
  struct Case {
    std::string args, output;
    std::vector<rlim_t> limits;
  } cases[] = {{"build big.cur.txt -o old.txt", "old.txt", {0, 100}},
               {"show " + std::string(PRESET_DIR) + "/SPINNER.CUR --both -o old.txt", "old.txt", {0, 100}},
               {"preview big.cur.txt -o old", "old.png", {600}}};
  for (const Case& c : cases)
    for (rlim_t limit : c.limits) {
      SCOPED_TRACE(c.args + ", files limited to " + std::to_string(limit) + " bytes");
      f.put("old.png", std::string("the old picture\n"));
      ToolRun r = curtool_limited(f.dir(), c.args, limit);
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find(c.output + ": cannot be written (File too large); the old file is kept"),
                std::string::npos)
          << r.err;
      const std::string old = c.output == "old.png" ? "the old picture\n" : "the old file\n";
      EXPECT_EQ(f.get(c.output), Bytes(old.begin(), old.end()));
      int files = 0;
      for (auto& e : fs::directory_iterator(f.dir())) files += e.path().filename() != "stderr.txt";
      EXPECT_EQ(files, 3) << "big.cur.txt, old.txt and old.png, no temporary file";
    }
  ASSERT_EQ(curtool(f, "build " + f.path("big.cur.txt") + " -o " + f.path("old.txt")).status, 0);
  EXPECT_EQ(f.get("old.txt").size(), 481u) << "without a limit the new file replaces the old";
}

// The words of curtool for someone who uses it the first time: a missing argument said in words, a DOS
// name suggested where the output has none, the pictures beside their design.
TEST(CursorTool, SaysWhatIsMissingAndWhatDosCannotOpen) {
  Folder f;
  struct Missing {
    const char* args;
    const char* says;
  } missing[] = {{"", "curtool: say what to do: build, show, kin or preview"},
                 {"build", "curtool: build needs the cursor text to build from: curtool build NAME.cur.txt"},
                 {"show", "curtool: show needs the cursor file to show: curtool show NAME.CUR"},
                 {"kin", "curtool: kin needs the cursor text or .CUR to answer KESTLAN with"},
                 {"preview", "curtool: preview needs the cursor text or .CUR to show"}};
  for (const Missing& m : missing) {
    ToolRun r = curtool(f, m.args);
    EXPECT_EQ(r.status, 2) << m.args;
    EXPECT_EQ(r.err.rfind(m.says, 0), 0u) << r.err;
  }
  fs::copy_file(std::string(PRESET_SOURCE_DIR) + "/caret.cur.txt", f.path("my-long-caret.cur.txt"));
  struct Name {
    std::string args, warning;
  } names[] = {{"build " + f.path("my-long-caret.cur.txt"),
                "curtool: my-long-caret.cur is not an 8.3 name, so DOS cannot open it; -o " + f.path("MY-LONG-.CUR") +
                    " would be one\n"},
               {"build " + f.path("my-long-caret.cur.txt") + " -o " + f.path("two.dots.cur"),
                "curtool: two.dots.cur is not an 8.3 name, so DOS cannot open it; -o " + f.path("TWO.CUR") +
                    " would be one\n"},
               {"build " + f.path("my-long-caret.cur.txt") + " -o " + f.path("CARET.CUR"), ""},
               {"build " + f.path("my-long-caret.cur.txt") + " -o " + f.path("caret"), ""}};
  for (const Name& n : names) {
    ToolRun r = curtool(f, n.args);
    EXPECT_EQ(r.status, 0) << n.args << ": " << r.err;
    EXPECT_EQ(r.err, n.warning) << n.args;
  }
  ToolRun r = curtool(f, "preview " + f.path("my-long-caret.cur.txt"));
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* picture : {"my-long-caret.png", "my-long-caret-16.gif", "my-long-caret-8.gif"})
    EXPECT_TRUE(fs::exists(f.path(picture))) << picture << " beside the design";
}

// ---- kin ----

TEST(CursorTool, KinAnswersMakeKestlanWriteWhatBuildWrites) {
  Folder f;
  fs::copy_file(std::string(PRESET_SOURCE_DIR) + "/caret.cur.txt", f.path("caret.cur.txt"));
  ASSERT_EQ(curtool(f, "kin " + f.path("caret.cur.txt") + " -o " + f.path("CARET.KIN")).status, 0);
  ASSERT_EQ(curtool(f, "build " + f.path("caret.cur.txt") + " -o " + f.path("BUILT.CUR")).status, 0);
  Bytes kin = f.get("CARET.KIN");
  const std::string answers(kin.begin(), kin.end());
  EXPECT_EQ(answers.rfind("CARET.CUR\r\n6\r\n", 0), 0u) << "the name and the count come first";
  ASSERT_EQ(run_kestlan(f, answers).exit_code, 0);
  EXPECT_EQ(f.get("CARET.CUR"), f.get("BUILT.CUR"));
  EXPECT_EQ(curtool(f, "kin " + f.path("caret.cur.txt") + " --name " + std::string(30, 'N')).status, 1)
      << "KESTLAN takes 29 characters of a name";
}

// ---- preview ----

Bytes preset(const std::string& name) { return read_binary(std::string(PRESET_DIR) + "/" + name); }

// The picture's cursor cell (the middle one of the three) is the glyph in
// the VGA: lit pixels in the foreground colour, the rest background.
void expect_cell_shows_glyph(const TickCapture& c, int height, uint8_t fg, uint8_t bg) {
  ASSERT_EQ(c.cells.width, 27);
  ASSERT_EQ(c.cells.height, height);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < 8; x++) {
      bool lit = c.glyph[size_t(y)] & (0x80 >> x);
      ASSERT_EQ(c.cells.at(9 + x, y), lit ? fg : bg) << "row " << y << " pixel " << x;
    }
}

TEST(CursorPreview, FramesAreTheGlyphsVortelDrawsTickByTickAtBothHeights) {
  PreviewOptions opt;
  opt.vortel_com = vk::com_path("VORTEL");
  opt.covered = 'A';
  opt.colour = 14;
  const Design d = from_cursor_file(preset("PULSE.CUR"), "PULSE.CUR");  // 8-line blocks of its own
  for (int height : {16, 8}) {
    SCOPED_TRACE("height " + std::to_string(height));
    HeightPreview h = run_preview(preset("PULSE.CUR"), height, opt);
    EXPECT_TRUE(h.problems.empty()) << h.problems.front();
    ASSERT_TRUE(h.aligned);
    ASSERT_EQ(h.frames.size(), d.frames.size());
    for (size_t f = 0; f < h.frames.size(); f++) {
      SCOPED_TRACE("frame " + std::to_string(f));
      const TickCapture& c = h.frames[f];
      EXPECT_EQ(c.cell_char, 0xFF);
      for (int r = 0; r < height; r++) {
        uint8_t row = height == 16 ? d.frames[f].rows16[size_t(r)] : d.frames[f].rows8[size_t(r)];
        EXPECT_EQ(c.glyph[size_t(r)], uint8_t(row | h.covered_glyph[size_t(r)])) << "row " << r;
      }
      expect_cell_shows_glyph(c, height, 14, 0);
    }
  }
}

TEST(CursorPreview, WritesTheStripAndGifsThatPlayAtTheTickRate) {
  Folder f;
  ToolRun r = curtool(f, "preview " + std::string(PRESET_DIR) + "/SPINNER.CUR -o " + f.path("sp") + " --zoom 2");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* gif : {"sp-16.gif", "sp-8.gif"}) {
    int err = 0;
    GifFileType* g = DGifOpenFileName(f.path(gif).c_str(), &err);
    ASSERT_NE(g, nullptr) << gif;
    ASSERT_EQ(DGifSlurp(g), GIF_OK);
    ASSERT_EQ(g->ImageCount, 8) << "one picture a frame";
    EXPECT_EQ(g->SWidth, 27 * 2);
    EXPECT_EQ(g->SHeight, (gif[3] == '1' ? 16 : 8) * 2);
    int total = 0;
    for (int i = 0; i < g->ImageCount; i++) {
      GraphicsControlBlock gcb;
      ASSERT_EQ(DGifSavedExtensionToGCB(g, i, &gcb), GIF_OK);
      EXPECT_EQ(gcb.DelayTime, i % 2 ? 6 : 5);
      total += gcb.DelayTime;
    }
    EXPECT_EQ(total, 44) << "8 ticks of 54.9 ms";
    DGifCloseFile(g, &err);
  }
  EXPECT_TRUE(fs::exists(f.path("sp.png")));
}

// ---- the presets ----

TEST(Presets, TheBuiltInAnimationFileHoldsVortelsOwnFrames) {
  vk::Pc pc;
  pcsim::RunResult r = pc.start();
  ASSERT_TRUE(r.resident);
  const Design d = from_cursor_file(preset("BUILTIN.CUR"), "BUILTIN.CUR");
  ASSERT_EQ(d.frames.size(), size_t(pc.var8("size") + 1));
  for (size_t fr = 0; fr < d.frames.size(); fr++) {
    Bytes c16 = pc.frame(int(fr), true);
    Bytes c8 = pc.frame(int(fr), false);
    EXPECT_EQ(Bytes(d.frames[fr].rows16.begin(), d.frames[fr].rows16.end()), c16) << "frame " << fr;
    EXPECT_EQ(Bytes(d.frames[fr].rows8.begin(), d.frames[fr].rows8.end()), c8) << "frame " << fr;
  }
}

TEST(Presets, EachHasADescriptionAndFramesVortelShowsAll) {
  int count = 0;
  for (const auto& e : fs::directory_iterator(PRESET_SOURCE_DIR)) {
    const std::string name = e.path().filename().string();
    if (name.size() < 8 || name.substr(name.size() - 8) != ".cur.txt") continue;
    count++;
    Design d = parse_cursor_text(read_text(e.path().string()), name);
    EXPECT_FALSE(d.description.empty()) << name;
    EXPECT_LE(d.frames.size(), size_t(kVortelFrames)) << name;
  }
  EXPECT_GE(count, 11);
}

}  // namespace
