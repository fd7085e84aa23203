// KESTLAN NAME, the full-screen editor, on the simulated PC: keys go into the
// BIOS keyboard queue before the run, the editor ends at Esc (or, when the
// queue runs dry, waits for a key and the run stops there with the editor's
// screen showing), and the checks read the cursor file it saved, the text
// screen, the glyphs and a resident VORTEL's tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/frame8.h"
#include "pcsim/pcsim.h"
#include "support/pc.h"

namespace {

using pcsim::Machine;
using pcsim::RunResult;
using Bytes = std::vector<uint8_t>;
using Keys = std::vector<uint16_t>;
using Rows16 = std::array<uint8_t, 16>;
using Rows8 = std::array<uint8_t, 8>;
using Glyph = std::array<uint8_t, 32>;

// Keys as the BIOS gives them: scan code << 8 | character.
constexpr uint16_t kUp = 0x4800, kDown = 0x5000, kLeft = 0x4B00, kRight = 0x4D00;
constexpr uint16_t kCtrlUp = 0x8D00, kCtrlDown = 0x9100, kCtrlLeft = 0x7300, kCtrlRight = 0x7400;
constexpr uint16_t kPgUp = 0x4900, kPgDn = 0x5100, kTab = 0x0F09, kShiftTab = 0x0F00;
constexpr uint16_t kIns = 0x5200, kDel = 0x5300, kF2 = 0x3C00, kF3 = 0x3D00, kF4 = 0x3E00;
constexpr uint16_t kSpace = 0x3920, kEnter = 0x1C0D, kBackspace = 0x0E08, kEsc = 0x011B, kCtrlL = 0x260C;
uint16_t ch(char c) { return uint8_t(c); }
Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Keys times(int n, const Keys& k) {
  Keys all;
  for (int i = 0; i < n; i++) all = all + k;
  return all;
}

// The glyph slots the editor borrows (strip and preview: 80h upward) and
// the preview cell on its screen.
constexpr int kFirstSlot = 0x80, kSlots = 21;
constexpr int kPreviewRow = 2, kPreviewCol = 74, kStripRow = 19, kStripLeft = 10, kMessageRow = 20;

struct Frame {
  Rows16 r16{};
  Rows8 r8{};
  bool operator==(const Frame& o) const { return r16 == o.r16 && r8 == o.r8; }
};
using Design = std::vector<Frame>;

Bytes cursor_file(const Design& d) {
  Bytes b{uint8_t(d.size())};
  for (auto& f : d) b.insert(b.end(), f.r16.begin(), f.r16.end());
  for (auto& f : d) b.insert(b.end(), f.r8.begin(), f.r8.end());
  return b;
}
std::string as_string(const Bytes& b) { return std::string(b.begin(), b.end()); }

// VORTEL's built-in animation, which B brings in.
Design builtin() {
  const vk::Tables t = vk::builtin_tables();
  Design d(BUILTIN_FRAME_COUNT);
  for (int f = 0; f < BUILTIN_FRAME_COUNT; f++) {
    std::copy_n(t.c16.begin() + f * 16, 16, d[f].r16.begin());
    std::copy_n(t.c8.begin() + f * 8, 8, d[f].r8.begin());
  }
  return d;
}

// A frame whose 8-line form follows its 16-line one: derived by the rule
// VORTEL's tools share.
Frame following(Frame f) {
  derive_rows8(f.r16.data(), f.r8.data());
  return f;
}

// Frames whose every byte tells frame and row, so that a byte in the wrong place shows.
Design distinct(int n) {
  Design d(n);
  for (int f = 0; f < n; f++) {
    for (int r = 0; r < 16; r++) d[f].r16[r] = uint8_t(f * 16 + r + 1);
    for (int r = 0; r < 8; r++) d[f].r8[r] = uint8_t(0xF0 - f * 8 - r);
  }
  return d;
}

// A fresh machine with C:\ in a temporary folder; the editor may write the
// text page, its copy of the page and its glyph slots, nothing else.
class Editor : public vk::Pc {
 public:
  explicit Editor(int font_height = 16, int reserved_slot = -1) {
    if (font_height != 16) m().load_font(font_height);
    allow_editor_screen();
    for (int i = 0, code = kFirstSlot; i < kSlots; i++, code++) {
      if (code == reserved_slot) code++;
      allow_glyph(uint8_t(code));
    }
  }

  RunResult run(const std::string& name, const Keys& keys, const std::string& stdin_data = "") {
    for (uint16_t k : keys) m().push_key(k);
    RunResult r = m().run(vk::com_path("KESTLAN"), name, stdin_data);
    EXPECT_FALSE(r.crashed);
    EXPECT_FALSE(r.runaway);
    expect_no_stray_writes("KESTLAN " + name);
    return r;
  }
  // Keys ending with F2 and Esc: the editor saves, leaves, and this gives the file.
  Bytes edit_and_save(const std::string& name, const Keys& keys) {
    RunResult r = run(name, keys + Keys{kF2, kEsc});
    EXPECT_EQ(r.exit_code, 0);
    return file(name);
  }

  std::string row_text(int row) const {
    std::string s;
    for (int c = 0; c < 80; c++) s.push_back(char(m().cell_char(row, c)));
    return s;
  }
};

// What VORTEL (and the editor's preview) draws for a frame over a glyph:
// the 16-line frame on a 16-line font, else the 8-line frame over the
// bottom rows of the cell.
Glyph composed(const Frame& f, Glyph over, int height) {
  if (height == 16) {
    for (int r = 0; r < 16; r++) over[r] |= f.r16[r];
  } else {
    int first = height > 8 ? height - 8 : 0;
    for (int r = 0; r < 8; r++) over[first + r] |= f.r8[r];
  }
  return over;
}

TEST(KestlanEditor, ANewFileIsOneBlankFrameAndBBringsInTheBuiltInAnimation) {
  Frame corner;
  corner.r16[0] = 0x80;
  {
    SCOPED_TRACE("a new file: one blank frame, said on the message line");
    Editor e;
    e.run("NEW.CUR", {});
    EXPECT_EQ(e.row_text(kMessageRow).substr(1, 40), "New file NEW.CUR: one blank frame (B bri");
    // Redirected input must not reach the editor: it reads the BIOS only.
    RunResult r = e.run("NEW.CUR", {kSpace, kF2, kEsc}, "\x1b\r\nE\r\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(e.file("NEW.CUR"), cursor_file({following(corner)}));
  }
  Design b = builtin();
  Design edited = b;
  edited[0].r16[0] = 0x80;
  edited[0] = following(edited[0]);
  edited[1].r16[0] = 0x40;
  edited[1] = following(edited[1]);
  const Design abc = distinct(3);
  Design abc_b = {abc[0], abc[1]};
  abc_b.insert(abc_b.end(), b.begin(), b.end());
  abc_b.push_back(abc[2]);
  Design eighteen = distinct(18), eighteen_b = eighteen;
  eighteen_b.insert(eighteen_b.begin() + 1, b.begin(), b.begin() + 2);
  struct Case {
    const char* what;
    Design start;  // empty: a new file
    Keys keys;
    Design want;
  };
  const Case cases[] = {
      {"B replaces the blank frame; edits of the built-in frames carry into their 8-line forms", {},
       {ch('b'), kSpace, kPgDn, kRight, kEnter}, edited},
      {"U after B: the blank frame again", {}, {ch('B'), ch('u')}, Design(1)},
      {"B in a design goes in after this frame", abc, {kPgDn, ch('b')}, abc_b},
      {"B in a design of 18 frames: the first two built-in frames", eighteen, {ch('b')}, eighteen_b},
      {"U after B in a design takes them out", abc, {kPgDn, ch('b'), ch('u')}, abc},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Editor e;
    if (!c.start.empty()) e.write_file("B.CUR", cursor_file(c.start));
    EXPECT_EQ(e.edit_and_save("B.CUR", c.keys), cursor_file(c.want));
  }
}

// Until the 8-line form is edited itself, it is what the 16-line form
// derives; a file's own 8-line forms are kept.  The frame round the
// 8-line grid and the pane say which it is.
TEST(KestlanEditor, TheEightLineFormFollowsTheSixteenLineOneUntilEditedItself) {
  Frame bar;  // a bar in rows 4-11 (its 8-line form rows 0-7), and an 8-line form of its own
  for (int r = 4; r < 12; r++) bar.r16[r] = 0x18;
  Frame own = bar;
  own.r8.fill(0x81);
  auto with16 = [](Frame f, int row, uint8_t v) { f.r16[row] = v; return f; };
  const Keys into_grid8 = times(8, {kRight});
  struct Case {
    const char* what;
    Frame start;
    Keys keys;
    Frame want;
    const char* pane;
  };
  const Case cases[] = {
      {"a pixel of the 16-line form carries over", following(bar), {kSpace},
       following(with16(bar, 0, 0x80)), "8-line form follows the 16-line one"},
      {"E in the 16-line grid erases both", following(bar), {ch('e')}, Frame{}, "8-line form follows"},
      {"an 8-line form of its own stays", own, {kSpace}, with16(own, 0, 0x80), "8-line form: own"},
      {"a pixel of the 8-line form makes it its own", following(bar), into_grid8 + Keys{kSpace, kLeft, kSpace},
       [&] { Frame f = with16(following(bar), 0, 0x01); f.r8[0] ^= 0x80; return f; }(), "8-line form: own"},
      {"D: following again", own, {ch('d'), kSpace}, following(with16(bar, 0, 0x80)), "8-line form follows"},
      {"U puts back the 8-line form and that it was its own", own, {ch('d'), ch('u'), kSpace},
       with16(own, 0, 0x80), "8-line form: own"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Editor e;
    e.write_file("F.CUR", cursor_file({c.start}));
    e.run("F.CUR", c.keys);
    const std::string pane = c.pane;
    EXPECT_EQ(e.row_text(13).substr(45, pane.size()), pane);
    EXPECT_EQ(e.row_text(1).substr(25, 11), pane.find("own") != std::string::npos ? "8 lines: ow" : "8 lines: fo");
    EXPECT_EQ(e.edit_and_save("F.CUR", c.keys), cursor_file({c.want}));
  }
}

TEST(KestlanEditor, AFileItLoadsIsSavedBackByteForByte) {
  struct Case {
    const char* what;
    Bytes on_disk;
    Bytes saved;
    std::string message;
  };
  Design seven = distinct(7);
  Bytes whole = cursor_file(seven);
  Design twenty_five = distinct(25);
  Design first_twenty(twenty_five.begin(), twenty_five.begin() + 20);
  const Bytes two = cursor_file(distinct(2));
  Design short_one = distinct(2);
  short_one[1].r16.fill(0);
  short_one[1].r16[0] = 0x11;
  short_one[0].r8.fill(0);
  short_one[1].r8.fill(0);
  const Case cases[] = {
      {"seven frames", whole, whole, "Loaded X.CUR"},
      {"twenty-five frames: the first twenty, the 8-line part found behind all 25", cursor_file(twenty_five),
       cursor_file(first_twenty), "X.CUR has more than 20 frames"},
      {"a file that ends in frame 2's first row", Bytes(two.begin(), two.begin() + 18), cursor_file(short_one),
       "X.CUR ends early"},
      {"a count of 0", {0x00}, cursor_file(Design(1)), "X.CUR holds no frames"},
      {"an empty file", {}, cursor_file(Design(1)), "X.CUR holds no frames"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Editor e;
    e.write_file("X.CUR", c.on_disk);
    e.run("X.CUR", {});  // waits for the first key: the message is on the screen
    EXPECT_EQ(e.row_text(kMessageRow).substr(1, c.message.size()), c.message);
    EXPECT_EQ(e.edit_and_save("X.CUR", {}), c.saved);
  }
}

TEST(KestlanEditor, EachEditCommandChangesTheFrameAsItSays) {
  // One frame; the cursor starts on the top left pixel of the 16-line grid.
  Frame start;
  start.r16[0] = 0xC0;
  start.r16[1] = 0x01;
  start.r16[15] = 0x10;
  start.r8[0] = 0x80;
  start.r8[7] = 0x03;
  auto with16 = [&](std::vector<std::pair<int, uint8_t>> rows) {
    Frame f = start;
    for (auto [r, v] : rows) f.r16[r] = v;
    return f;
  };
  auto with8 = [&](std::vector<std::pair<int, uint8_t>> rows) {
    Frame f = start;
    for (auto [r, v] : rows) f.r8[r] = v;
    return f;
  };
  Frame all_set;
  for (int r = 0; r < 16; r++) all_set.r16[r] = 0xFF;
  all_set.r8 = start.r8;
  Frame inverted = start;
  for (auto& b : inverted.r16) b = uint8_t(~b);
  Frame erased = start;
  erased.r16.fill(0);
  const Keys into_grid8 = times(8, {kRight});
  struct Case {
    const char* what;
    Keys keys;
    Frame want;
  };
  const Case cases[] = {
      {"Space toggles", {kSpace}, with16({{0, 0x40}})},
      {"Enter sets", {kRight, kRight, kEnter}, with16({{0, 0xE0}})},
      {"Enter on a lit pixel leaves it lit", {kEnter}, start},
      {"Backspace clears", {kBackspace}, with16({{0, 0x40}})},
      {"Up from the top row wraps to the bottom one", {kUp, kSpace}, with16({{15, 0x90}})},
      {"Ctrl+Right shifts right, rolling bit 0 round", {kCtrlRight}, with16({{0, 0x60}, {1, 0x80}, {15, 0x08}})},
      {"Ctrl+Left shifts left, rolling bit 7 round", {kCtrlLeft}, with16({{0, 0x81}, {1, 0x02}, {15, 0x20}})},
      {"Ctrl+Down shifts down, the bottom row to the top", {kCtrlDown},
       with16({{0, 0x10}, {1, 0xC0}, {2, 0x01}, {15, 0x00}})},
      {"Ctrl+Up shifts up, the top row to the bottom", {kCtrlUp},
       with16({{0, 0x01}, {1, 0x00}, {14, 0x10}, {15, 0xC0}})},
      {"M mirrors left and right", {ch('m')}, with16({{0, 0x03}, {1, 0x80}, {15, 0x08}})},
      {"F flips top and bottom", {ch('F')}, with16({{0, 0x10}, {1, 0x00}, {14, 0x01}, {15, 0xC0}})},
      {"I inverts", {ch('i')}, inverted},
      {"E erases the frame", {ch('e')}, erased},
      {"I then E then I: every pixel lit", {ch('i'), ch('e'), ch('i')}, all_set},
      {"D derives the 8-line form: rows paired and OR-ed", {ch('d')},
       [&] { Frame f = start; f.r8 = {0xC1, 0, 0, 0, 0, 0, 0, 0x10}; return f; }()},
      {"Right from the last column goes into the 8-line grid", into_grid8 + Keys{kSpace}, with8({{0, 0x00}})},
      {"commands in the 8-line grid work on the 8-line form", into_grid8 + Keys{ch('m')},
       with8({{0, 0x01}, {7, 0xC0}})},
      {"Up in the 8-line grid wraps to its row 8", into_grid8 + Keys{kUp, kRight, kSpace}, with8({{7, 0x43}})},
      {"Left out of the 8-line grid comes back to the 16-line one", into_grid8 + Keys{kLeft, kLeft, kSpace},
       with16({{0, 0xC2}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Editor e;
    e.write_file("F.CUR", cursor_file({start}));
    EXPECT_EQ(e.edit_and_save("F.CUR", c.keys), cursor_file({c.want}));
  }
}

TEST(KestlanEditor, FrameCommandsAddRemoveCopyAndChangeFrames) {
  const Design abc = distinct(3);
  Frame lit_corner;
  lit_corner.r16[0] = 0x80;
  lit_corner = following(lit_corner);  // a new frame's 8-line form follows
  auto toggled = [](Frame f) { f.r16[0] ^= 0x80; return f; };
  struct Case {
    const char* what;
    Design start;
    Keys keys;
    Design want;
  };
  const Case cases[] = {
      {"Ins adds a blank frame after this one and goes to it", abc, {kIns, kSpace},
       {abc[0], lit_corner, abc[1], abc[2]}},
      {"Del removes this frame", abc, {kPgDn, kDel}, {abc[0], abc[2]}},
      {"Del on the last frame", abc, {kPgUp, kDel, kSpace}, {abc[0], toggled(abc[1])}},
      {"C copies the previous frame, both forms", abc, {kTab, ch('c')}, {abc[0], abc[0], abc[2]}},
      {"C on frame 1 does nothing", abc, {ch('C')}, abc},
      {"Tab and PgDn go on, wrapping", abc, {kTab, kPgDn, kPgDn, kSpace}, {toggled(abc[0]), abc[1], abc[2]}},
      {"Shift+Tab and PgUp go back, wrapping", abc, {kShiftTab, kPgUp, kSpace}, {abc[0], toggled(abc[1]), abc[2]}},
      {"Del keeps the only frame", {abc[0]}, {kDel}, {abc[0]}},
      {"Ins adds nothing to twenty frames", distinct(20), {kIns, kSpace},
       [] { Design d = distinct(20); d[0].r16[0] ^= 0x80; return d; }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Editor e;
    e.write_file("F.CUR", cursor_file(c.start));
    EXPECT_EQ(e.edit_and_save("F.CUR", c.keys), cursor_file(c.want));
  }
}

TEST(KestlanEditor, UndoGoesBackTwentyFourSteps) {
  const Design one_blank(1);
  // 24 pixels toggled down the 16-line grid, round and round: each Space a step.
  const Keys edits = times(24, {kDown, kSpace});
  auto after_edits = [&](int n) {
    Editor e;
    e.write_file("U.CUR", cursor_file(one_blank));
    return e.edit_and_save("U.CUR", times(n, {kDown, kSpace}));
  };
  {
    SCOPED_TRACE("20 of 24 edits undone: the state after 4");
    Editor e;
    e.write_file("U.CUR", cursor_file(one_blank));
    EXPECT_EQ(e.edit_and_save("U.CUR", edits + times(20, {ch('u')})), after_edits(4));
  }
  {
    SCOPED_TRACE("all 24 undone, and more U change nothing");
    Editor e;
    e.write_file("U.CUR", cursor_file(one_blank));
    EXPECT_EQ(e.edit_and_save("U.CUR", edits + times(30, {ch('U')})), cursor_file(one_blank));
  }
  {
    SCOPED_TRACE("undo brings a removed frame back and returns to it");
    Editor e;
    e.write_file("U.CUR", cursor_file(distinct(3)));
    Design want = distinct(3);
    want[1].r16[0] ^= 0x80;
    EXPECT_EQ(e.edit_and_save("U.CUR", {kPgDn, kDel, kPgUp, ch('u'), kSpace}), cursor_file(want));
  }
  {
    SCOPED_TRACE("Del says so, and so does the help line");
    Editor e;
    e.write_file("U.CUR", cursor_file(distinct(3)));
    e.run("U.CUR", {kDel});
    EXPECT_EQ(e.row_text(kMessageRow).substr(1, 31), "Frame removed; U brings it back");
    EXPECT_NE(e.row_text(22).find("Del remove (U brings it back)"), std::string::npos);
  }
}

TEST(KestlanEditor, EscAsksWhenThereAreUnsavedChanges) {
  struct Case {
    const char* what;
    Keys keys;
    bool left;
    Bytes file;
  };
  const Design d = distinct(2);
  Design changed = d;
  changed[0].r16[0] ^= 0x80;
  const Case cases[] = {
      {"no change: Esc leaves at once", {kEsc}, true, cursor_file(d)},
      {"N leaves without saving", {kSpace, kEsc, ch('n')}, true, cursor_file(d)},
      {"Y saves and leaves", {kSpace, kEsc, ch('Y')}, true, cursor_file(changed)},
      {"Esc at the question goes on editing", {kSpace, kEsc, kEsc}, false, cursor_file(d)},
      {"a change undone is no change", {kSpace, ch('u'), kEsc}, true, cursor_file(d)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Editor e;
    e.write_file("Q.CUR", cursor_file(d));
    RunResult r = e.run("Q.CUR", c.keys);
    EXPECT_EQ(r.exit_code == 0, c.left);
    EXPECT_EQ(r.waiting_for_key, !c.left);
    EXPECT_EQ(e.file("Q.CUR"), c.file);
  }
  {
    SCOPED_TRACE("a new file left as it started: Esc leaves at once and makes no file");
    Editor e;
    e.run("NEW.CUR", {});
    EXPECT_EQ(e.row_text(0).find("(changed)"), std::string::npos);
    EXPECT_EQ(e.run("NEW.CUR", {kEsc}).exit_code, 0);
    EXPECT_FALSE(e.exists("NEW.CUR"));
  }
  {
    SCOPED_TRACE("a new file with the built-in frames: Esc asks");
    Editor e;
    EXPECT_TRUE(e.run("NEW.CUR", {ch('b'), kEsc}).waiting_for_key);
    EXPECT_NE(e.row_text(0).find("NEW.CUR  (changed)"), std::string::npos);
  }
}

TEST(KestlanEditor, AFailedSaveNamesTheFileAndF4SavesUnderAnotherName) {
  Frame corner;
  corner.r16[0] = 0x80;
  const Design want = {following(corner)};
  {
    SCOPED_TRACE("the failure, named on the message line");
    Editor e;
    RunResult r = e.run("NODIR\\A.CUR", {kSpace, kF2});
    EXPECT_TRUE(r.waiting_for_key);
    EXPECT_EQ(e.row_text(kMessageRow).substr(1, 45), "Cannot create NODIR\\A.CUR; the design is stil");
    EXPECT_NE(e.row_text(0).find("NODIR\\A.CUR  (changed)"), std::string::npos);
  }
  {
    SCOPED_TRACE("F4 and a name: saved there, and Esc then leaves without asking");
    Editor e;
    Keys name = {ch('B'), ch('x'), kBackspace, ch('.'), ch('C'), ch('U'), ch('R')};
    RunResult r = e.run("NODIR\\A.CUR", Keys{kSpace, kF2, kF4, kEsc, kF4} + name + Keys{kEnter, kEsc});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(e.file("B.CUR"), cursor_file(want));
  }
  {
    SCOPED_TRACE("Esc at the question, then Y after a failed save stays in the editor");
    Editor e;
    RunResult r = e.run("NODIR\\A.CUR", {kSpace, kEsc, ch('y')});
    EXPECT_TRUE(r.waiting_for_key);
    EXPECT_EQ(e.row_text(kMessageRow).substr(1, 13), "Cannot create");
  }
}

TEST(KestlanEditor, ShowsTheGridsTheStripAndThePreviewInSlotsOfItsOwn) {
  for (int height : {16, 14, 8}) {
    SCOPED_TRACE("font height " + std::to_string(height));
    Editor e(height);
    Glyph letter_a = e.m().glyph('A');
    RunResult r = e.run("NEW.CUR", {ch('b'), kPgDn});
    ASSERT_TRUE(r.waiting_for_key);
    EXPECT_EQ(e.row_text(0).substr(0, 17), " KESTLAN  NEW.CUR");
    EXPECT_NE(e.row_text(0).find("frame 2 of 6"), std::string::npos);
    EXPECT_EQ(e.m().last_shape_request() & 0x2000, 0x2000) << "hardware cursor hidden";
    const Design b = builtin();
    // The 16-line grid shows frame 2: two cells a pixel, lit ones full blocks.
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 8; x++)
        EXPECT_EQ(e.m().cell_char(2 + y, 3 + 2 * x), (b[1].r16[y] & (0x80 >> x)) ? 0xDB : 0xFA)
            << "pixel " << x << "," << y;
    // The strip: each frame in a glyph of its own, drawn as VORTEL draws it over a blank.
    for (int f = 0; f < 6; f++) {
      uint8_t code = e.m().cell_char(kStripRow, kStripLeft + 3 * f);
      EXPECT_EQ(code, kFirstSlot + f);
      EXPECT_EQ(e.m().glyph(code), composed(b[f], Glyph{}, height)) << "strip frame " << f + 1;
    }
    EXPECT_EQ(e.m().cell_char(kStripRow, kStripLeft + 2), 0x10) << "current frame marked";
    // The preview: frame 1 over A before any tick.
    uint8_t preview = e.m().cell_char(kPreviewRow, kPreviewCol);
    EXPECT_EQ(preview, kFirstSlot + 20);
    EXPECT_EQ(e.m().glyph(preview), composed(b[0], letter_a, height));
  }
}

TEST(KestlanEditor, ThePreviewStepsOneFrameATickOverTheChosenCharacter) {
  const Design b = builtin();
  for (int height : {16, 14})
    for (int ticks : {1, 2, 7, 13}) {
      SCOPED_TRACE("font height " + std::to_string(height) + ", " + std::to_string(ticks) + " ticks");
      Editor e(height);
      Glyph letter_x = e.m().glyph('x');
      e.m().set_idle_ticks(ticks);
      e.run("NEW.CUR", {ch('b'), kF3, ch('x')});
      EXPECT_EQ(e.m().glyph(kFirstSlot + 20), composed(b[ticks % 6], letter_x, height));
    }
}

TEST(KestlanEditor, LeavesScreenFontAndCursorAsTheyWere) {
  for (int height : {16, 14, 8}) {
    SCOPED_TRACE("font height " + std::to_string(height));
    Editor e(height);
    Machine& m = e.m();
    for (int r = 0; r < m.rows(); r++)
      for (int c = 0; c < 80; c++) m.set_cell(r, c, uint8_t(33 + (r * 7 + c) % 90), uint8_t(1 + (r + c) % 15));
    pcsim::Regs shape;
    shape.ax = 0x0100;
    shape.cx = 0x0507;
    m.interrupt(0x10, shape);
    m.set_cursor(m.rows() - 1, 9);
    std::vector<Glyph> font;
    for (int c = 0; c < 256; c++) font.push_back(m.glyph(uint8_t(c)));
    const std::string screen = m.screen_text();
    std::vector<uint8_t> attrs;
    for (int r = 0; r < m.rows(); r++)
      for (int c = 0; c < 80; c++) attrs.push_back(m.cell_attr(r, c));

    const uint16_t free_before = m.free_paragraphs();
    RunResult r = e.run("NEW.CUR", {kSpace, kIns, kF3, ch('Q'), kEsc, ch('n')});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(m.free_paragraphs(), free_before) << "the block for the screen's copy given back";
    EXPECT_FALSE(e.exists("NEW.CUR"));
    EXPECT_EQ(m.screen_text(), screen);
    std::vector<uint8_t> attrs_after;
    for (int row = 0; row < m.rows(); row++)
      for (int c = 0; c < 80; c++) attrs_after.push_back(m.cell_attr(row, c));
    EXPECT_EQ(attrs_after, attrs);
    for (int c = 0; c < 256; c++) EXPECT_EQ(m.glyph(uint8_t(c)), font[c]) << "glyph " << c;
    EXPECT_EQ(m.last_shape_request(), 0x0507);
    EXPECT_EQ(m.cursor_row(), m.rows() - 1);
    EXPECT_EQ(m.cursor_col(), 9);
    EXPECT_TRUE(m.mcb_chain_ok());
  }
}

TEST(KestlanEditor, RefusesAScreenThatIsNotEightyColumnText) {
  Editor e;
  e.m().set_video_mode(1);  // 40 columns
  RunResult r = e.run("NEW.CUR", {kEsc});
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_EQ(r.console, "KESTLAN edits in an 80-column colour text mode only.\r\n");
}

// The editor keeps the screen as it was in the text window, in a part no
// page on the screen shows (the window's end, or its start when the visible
// page or the row below it reach into the end), and asks DOS for no
// memory beyond its start: with just that much free it edits at every
// height and on a high page, writes only the page and the copy, and gives
// back the page as it was; the window's other cells stay as they were.
TEST(KestlanEditor, KeepsTheScreenInTheTextWindowAtEveryHeightAndPage) {
  struct Case {
    int font_height, rows, page;
    uint16_t copy_at;  // where the copy must go
  };
  constexpr uint32_t kWindow = 0xB8000, kWindowBytes = 0x8000;
  const Case cases[] = {
      {16, 25, 0, kWindowBytes - 25 * 160}, {14, 28, 0, kWindowBytes - 28 * 160}, {8, 43, 0, kWindowBytes - 43 * 160},
      {8, 50, 0, kWindowBytes - 50 * 160},  {16, 25, 1, kWindowBytes - 25 * 160},
      {16, 25, 6, kWindowBytes - 25 * 160},  // the row below page 6 ends 32 bytes before the copy
      {16, 25, 7, 0},
      {8, 50, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows, page " + std::to_string(c.page));
    vk::Pc pc;
    Machine& m = pc.m();
    if (c.font_height != 16) m.load_font(c.font_height);
    m.wr8(0x484, uint8_t(c.rows - 1));  // 43 rows: the 8-line font on a 350-line screen
    pcsim::Regs page;
    page.ax = uint16_t(0x0500 | c.page);
    m.interrupt(0x10, page);
    const uint16_t page_start = m.rd16(0x44E);
    const uint32_t page_bytes = uint32_t(c.rows) * 160;
    for (uint32_t a = 0; a < kWindowBytes; a += 2)
      m.wr16(kWindow + a, uint16_t((1 + a / 2 % 15) << 8 | (33 + a / 2 % 90)));
    const std::vector<uint8_t> window = m.read(kWindow, kWindowBytes);
    m.allow_writes(kWindow + page_start, page_bytes, "the visible page");
    m.allow_writes(kWindow + c.copy_at, page_bytes, "the editor's copy of it");
    for (int i = 0; i < kSlots; i++) pc.allow_glyph(uint8_t(kFirstSlot + i));
    const std::string path = "C:\\KESTLAN.COM";
    const uint16_t env = uint16_t((22 + 1 + 8 + 1 + 1 + 2 + path.size() + 1 + 15) / 16);  // as pcsim builds it
    const uint16_t needs = vk::Symbols("KESTLAN")["__stack_paragraphs"];
    pcsim::Regs in;
    in.ax = 0x4800;
    in.bx = uint16_t(m.largest_free() - (needs + env + 1) - 1);
    ASSERT_FALSE(m.interrupt(0x21, in).cf());

    for (uint16_t k : {kSpace, kF3, ch('Q'), kEsc, ch('n')}) m.push_key(k);
    RunResult r = m.run(vk::com_path("KESTLAN"), "NEW.CUR");
    pc.expect_no_stray_writes("KESTLAN NEW.CUR");
    EXPECT_EQ(r.exit_code, 0);
    const std::vector<uint8_t> after = m.read(kWindow, kWindowBytes);
    for (uint32_t a = 0; a < kWindowBytes; a++)
      if (a < c.copy_at || a >= c.copy_at + page_bytes) ASSERT_EQ(after[a], window[a]) << "offset " << a;
  }
}

// The editor hides the hardware cursor first thing; the dialogue and the
// usage text write through DOS and never touch it.
TEST(KestlanEditor, WordsStartingWithASlashAreNotFileNames) {
  for (const char* word : {"/X", "/?"}) {
    SCOPED_TRACE(word);
    Editor e;
    RunResult r = e.run(word, {kEsc}, "OUT.CUR\r\n0\r\n");
    EXPECT_NE(r.console, "");
    EXPECT_EQ(e.m().shape_requests(), 0);
  }
  Editor e;
  RunResult r = e.run("/?", {});
  EXPECT_NE(r.console.find("KESTLAN NAME.CUR    edits NAME.CUR on the whole screen"), std::string::npos);
  EXPECT_NE(r.console.find("5 no 80-column colour text mode for the editor"), std::string::npos);
}

// A resident VORTEL: R hands it the first ten frames and the last frame's
// index through FD02h, as a second start of VORTEL would.
TEST(KestlanEditor, RHandsTheFramesToAResidentVortel) {
  Editor e;
  Machine& m = e.m();
  RunResult v = vk::run_vortel(m);
  ASSERT_TRUE(v.resident);
  m.clear_violations();  // VORTEL's own installation is not what this test watches
  vk::Symbols sym("VORTEL");
  Design d = distinct(12);
  e.write_file("R.CUR", cursor_file(d));
  RunResult r = e.run("R.CUR", {ch('r'), kEsc});
  EXPECT_EQ(r.exit_code, 0);
  Bytes c1 = m.read(vk::linear(v.psp, sym["cursor1"]), 160), c2 = m.read(vk::linear(v.psp, sym["cursor2"]), 80);
  for (int f = 0; f < 10; f++) {
    EXPECT_EQ(Bytes(c1.begin() + f * 16, c1.begin() + f * 16 + 16), Bytes(d[f].r16.begin(), d[f].r16.end()));
    EXPECT_EQ(Bytes(c2.begin() + f * 8, c2.begin() + f * 8 + 8), Bytes(d[f].r8.begin(), d[f].r8.end()));
  }
  EXPECT_EQ(m.rd8(vk::linear(v.psp, sym["size"])), 9);
}

// VORTEL switches its cursor on by itself on its first tick after
// installation; the editor switches it off again before it can draw.
TEST(KestlanEditor, AResidentVortelDrawsNothingIntoTheEditorsScreen) {
  Editor e;
  Machine& m = e.m();
  ASSERT_TRUE(vk::run_vortel(m).resident);  // no tick yet
  m.clear_violations();
  m.set_idle_ticks(6);
  RunResult r = e.run("NEW.CUR", {});
  ASSERT_TRUE(r.waiting_for_key);
  for (int row = 0; row < m.rows(); row++)
    for (int c = 0; c < 80; c++) EXPECT_NE(m.cell_char(row, c), 0xFF) << "VORTEL's cursor at " << row << "," << c;
  EXPECT_EQ(m.last_shape_request() & 0x2000, 0x2000) << "hardware cursor hidden";
}

// With a resident copy whose cursor character is 128, the editor borrows
// no glyph slot of 128 (its strip starts at 129) and says which it is.
// That it names the character is checked first: a KESTLAN that did not
// understand the status answer borrows slot 128, which reads as a stray
// write to A1000h far from the cause.
void expect_cursor_character_128_left_alone(Editor& e) {
  Machine& m = e.m();
  Glyph slot80 = m.glyph(0x80);
  RunResult r = e.run("NEW.CUR", {});
  ASSERT_TRUE(r.waiting_for_key);
  ASSERT_NE(e.row_text(kPreviewRow + 5).find("its cursor character: 128"), std::string::npos)
      << "KESTLAN did not take the cursor character from the status answer (FD07h): kestlan/resident.cpp "
         "reads it as vortel/multiplex.h's MUX_STATUS_LAYOUT has it";
  EXPECT_EQ(m.glyph(0x80), slot80);
  EXPECT_EQ(m.cell_char(kStripRow, kStripLeft), 0x81);
}

// The real VORTEL with cursor character 80h tells it through FD07h.
TEST(KestlanEditor, AsksTheResidentVortelForItsCursorCharacter) {
  Editor e(16, 0x80);
  Machine& m = e.m();
  ASSERT_TRUE(vk::run_vortel(m, "/128").resident);
  m.tick(2);
  m.clear_violations();
  expect_cursor_character_128_left_alone(e);
}

// A stand-in mouse driver on INT 33h whose buttons stay held with the
// pointer on one cell: reset answers "present", function 3 gives the state.
void install_mouse(Machine& m, uint16_t buttons, int row, int col) {
  const uint16_t x = uint16_t(col * 8), y = uint16_t(row * 8);
  const Bytes stub = {
      0x85, 0xC0, 0x75, 0x07, 0xB8, 0xFF, 0xFF, 0xBB, 0x02, 0x00, 0xCF,    // 0: AX = FFFFh, BX = 2 buttons
      0x83, 0xF8, 0x03, 0x75, 0x0A,                                        // 3:
      0xBB, uint8_t(buttons), uint8_t(buttons >> 8), 0xB9, uint8_t(x), uint8_t(x >> 8),  // BX, CX,
      0xBA, uint8_t(y), uint8_t(y >> 8), 0xCF,                             //   DX
      0xCF};                                                               // others: nothing
  m.write(0x600, stub);
  m.set_vector(0x33, 0x00600000);
}

TEST(KestlanEditor, TheMouseSetsClearsAndPicksFrames) {
  const Design abc = distinct(3);
  struct Case {
    const char* what;
    uint16_t buttons;
    int row, col;
    Keys keys;
    Design want;
  };
  Design set16 = abc, cleared8 = abc, picked = abc;
  set16[0].r16[3] |= 0x80;            // column 1, line 4: cells 3 and 4 of row 5
  cleared8[0].r8[2] &= uint8_t(~0x02);  // column 7 of the 8-line grid (cells 37, 38), line 3
  picked[2].r16[0] ^= 0x80;           // frame 3 picked in the strip, then Space
  const Case cases[] = {
      {"left button on the 16-line grid sets", 1, 5, 4, {}, set16},
      {"right button on the 8-line grid clears", 2, 4, 37, {}, cleared8},
      {"left button on the strip picks the frame", 1, 19, 16, {kSpace}, picked},
      {"a button outside the grids and the strip does nothing", 1, 22, 40, {}, abc},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Editor e;
    install_mouse(e.m(), c.buttons, c.row, c.col);
    e.write_file("M.CUR", cursor_file(abc));
    EXPECT_EQ(e.edit_and_save("M.CUR", c.keys), cursor_file(c.want));
  }
}

// After every command the screen is what a full redraw draws: each step of
// a long sequence is run once as it comes and once followed by Ctrl+L (the
// whole screen drawn again), and every cell, attribute and glyph on the
// screen must agree.  The steps cover every part of the screen: title,
// both grids, the pane's lines (some get shorter), the strip, the message
// line and the glyphs, and a message line written over by F4's question.
TEST(KestlanEditor, DrawingWhatChangedGivesTheScreenAFullRedrawGives) {
  const std::vector<Keys> steps = {
      {}, {kPgUp, kIns}, {kRight}, {kDown}, {kSpace}, times(9, {kDown}), {kEnter}, times(7, {kRight}), {kRight}, {kSpace},
      {kUp}, {ch('m')}, {kLeft}, {kSpace}, {kPgDn}, {kIns}, {kEnter}, {kDel}, {kSpace}, {ch('u')}, {ch('u')},
      {ch('b')}, {kTab}, {ch('f')}, {ch('i')}, {ch('e')}, {ch('d')}, {kCtrlRight}, {kCtrlDown}, {ch('c')},
      {kF3, ch('Q')}, {ch('r')}, {kF2}, {kSpace}, {kF4, ch('Z'), kEsc}, {kEsc, kEsc}, {kShiftTab}, {kPgUp},
      times(30, {ch('u')}), {kDel}, {kDel}, {kUp},
  };
  for (int height : {16, 8}) {
    Keys keys;
    for (size_t i = 0; i < steps.size(); i++) {
      keys = keys + steps[i];
      SCOPED_TRACE("font height " + std::to_string(height) + ", after step " + std::to_string(i));
      Editor drawn(height), redrawn(height);
      for (Editor* e : {&drawn, &redrawn}) e->write_file("D.CUR", cursor_file(distinct(3)));
      ASSERT_TRUE(drawn.run("D.CUR", keys).waiting_for_key);
      ASSERT_TRUE(redrawn.run("D.CUR", keys + Keys{kCtrlL}).waiting_for_key);
      const Machine &a = drawn.m(), &b = redrawn.m();
      for (int row = 0; row < a.rows(); row++)
        for (int col = 0; col < 80; col++) {
          ASSERT_EQ(a.cell_char(row, col), b.cell_char(row, col)) << "cell " << row << "," << col;
          ASSERT_EQ(a.cell_attr(row, col), b.cell_attr(row, col)) << "attribute " << row << "," << col;
          const uint8_t code = a.cell_char(row, col);
          if (code >= kFirstSlot && code < kFirstSlot + kSlots)
            ASSERT_EQ(a.glyph(code), b.glyph(code)) << "glyph " << int(code) << " at " << row << "," << col;
        }
    }
  }
}

// A driver that draws a text pointer (MOUSE.COM): the pointer shows while
// the editor waits, and is off the screen whenever the editor writes cells,
// so the screen is the one without a driver but for the pointer's cell
// (its attribute changed as the driver draws it) and the pane's mouse
// line.  Leaving hides it for good before the screen is given back.
TEST(KestlanEditor, ShowsTheMousePointerAndHidesItAroundScreenWrites) {
  const int row = 2, col = 3;  // the 16-line grid's first pixel, which the keys change
  const Keys keys = {kSpace, kDown, kUp, kSpace, kSpace, kTab, ch('i')};
  Editor plain, with_mouse;
  Machine& m = with_mouse.m();
  RunResult driver = m.run(vk::com_path("MOUSE"), std::to_string(row) + " " + std::to_string(col) + " 0");
  ASSERT_TRUE(driver.resident);
  m.clear_violations();
  for (Editor* e : {&plain, &with_mouse}) e->write_file("P.CUR", cursor_file(distinct(2)));
  ASSERT_TRUE(plain.run("P.CUR", keys).waiting_for_key);
  ASSERT_TRUE(with_mouse.run("P.CUR", keys).waiting_for_key);
  const Machine& p = plain.m();
  for (int r = 0; r < 25; r++)
    for (int c = 0; c < 80; c++) {
      if (r == kPreviewRow + 9) continue;  // "Mouse: left sets, right clears"
      EXPECT_EQ(m.cell_char(r, c), p.cell_char(r, c)) << r << "," << c;
      const uint8_t want = r == row && c == col ? uint8_t((p.cell_attr(r, c) & 0x77) ^ 0x77) : p.cell_attr(r, c);
      EXPECT_EQ(m.cell_attr(r, c), want) << r << "," << c;
    }
  EXPECT_NE(with_mouse.row_text(kPreviewRow + 9).find("Mouse: left sets, right clears"), std::string::npos);

  Editor leaving;
  Machine& l = leaving.m();
  RunResult d = l.run(vk::com_path("MOUSE"), std::to_string(row) + " " + std::to_string(col) + " 0");
  l.clear_violations();
  const std::string screen = l.screen_text();
  leaving.write_file("P.CUR", cursor_file(distinct(2)));
  EXPECT_EQ(leaving.run("P.CUR", {kSpace, ch('u'), kEsc}).exit_code, 0);
  EXPECT_EQ(l.screen_text(), screen);
  EXPECT_EQ(int16_t(l.rd16(vk::linear(d.psp, vk::Symbols("MOUSE")["pointer_count"]))), -1) << "pointer hidden";
}

// A stand-in resident copy that answers the status request with cursor
// character 80h: the editor must leave that glyph alone and borrow the next.
TEST(KestlanEditor, NeverBorrowsTheResidentCursorCharacter) {
  Editor e(16, 0x80);
  Machine& m = e.m();
  auto lo = [](int w) { return uint8_t(w); };
  auto hi = [](int w) { return uint8_t(w >> 8); };
  const Bytes stub = {
      0x3D, lo(MUX_INSTALL_CHECK), hi(MUX_INSTALL_CHECK), 0x75, 0x04,   // cmp ax, FD00h; jne +4
      0xB8, lo(MUX_INSTALLED), hi(MUX_INSTALLED), 0xCF,                 //   mov ax, 00FDh; iret
      0x3D, lo(MUX_STATUS), hi(MUX_STATUS), 0x75, 0x12,                 // cmp ax, FD07h; jne +18
      0xB8, lo(MUX_INSTALLED), hi(MUX_INSTALLED), 0xBB, 0x50, 0x00,     //   AX = 00FDh, BX = segment,
      0xB9, 0x00, 0x05, 0xBA, 0x80, MUX_STATUS_ON,                      //   CH = 5, DL = 80h, DH = on,
      0x31, 0xF6, 0xBF, lo(MUX_STATUS_LAYOUT), hi(MUX_STATUS_LAYOUT),   //   SI = 0, DI = the layout
      0xCF, 0xCF};
  m.write(0x500, stub);
  m.set_vector(0x2F, 0x00500000);
  expect_cursor_character_128_left_alone(e);
}

}  // namespace
