// Copies of the screen that programs make while the drawn cursor sits in
// it and put back after a whole session: the copied cell gets the character
// that the cursor covered when the copy was made, whatever happened in
// between, also for copies nested three deep; a cursor parked off the
// screen draws nothing; a program started right after a command's CR LF
// finds the cursor character nowhere.  The host plays the programs here
// (their copies, their drawing, DOS's current PSP), so that a session of
// thousands of moves takes a moment.
#include <random>

#include "support/pc.h"

namespace vk {
namespace {

using Cells = std::vector<uint8_t>;  // bytes of the text window, from offset 0

constexpr uint16_t kScreenBytes = 80 * 25 * 2;

Cells grab(const Machine& m, uint16_t bytes = kScreenBytes) {
  Cells c(bytes);
  for (uint16_t i = 0; i < bytes; i++) c[i] = m.rd8(kText + i);
  return c;
}

void put(Machine& m, const Cells& c) {
  for (size_t i = 0; i < c.size(); i++) m.wr8(kText + uint32_t(i), c[i]);
}

// A screen of text as DOS leaves one: words on the first `rows` rows in
// attribute 07h, the rest blank.
void dos_screen(Machine& m, int rows, uint32_t seed) {
  std::mt19937 gen(seed);
  for (int r = 0; r < 25; r++)
    for (int c = 0; c < 80; c++) {
      uint8_t ch = ' ';
      if (r < rows && c < 40) ch = uint8_t("abcdefghij .:\\"[gen() % 14]);
      m.set_cell(r, c, ch, 0x07);
    }
}

// A program's own screen, drawn straight into display memory over all of it.
void own_screen(Machine& m, std::mt19937& gen) {
  const uint8_t attr = uint8_t(0x10 + gen() % 0x60);
  for (int r = 0; r < 25; r++)
    for (int c = 0; c < 80; c++) m.set_cell(r, c, uint8_t('A' + gen() % 26), attr);
}

// Every cell as `want` has it but the one under the BIOS cursor, and the
// cursor character nowhere else.
void expect_screen_but_cursor(const Machine& m, const Cells& want, const std::string& when) {
  const int cur = m.cursor_row() * 80 + m.cursor_col();
  int wrong = 0;
  for (int i = 0; i < int(want.size()) / 2 && wrong < 5; i++) {
    if (i == cur) continue;
    const uint8_t ch = m.rd8(kText + 2 * i), at = m.rd8(kText + 2 * i + 1);
    if (ch != want[2 * i] || at != want[2 * i + 1]) {
      ADD_FAILURE() << when << ": cell " << i / 80 << "," << i % 80 << " holds " << std::hex << int(ch) << "/"
                    << int(at) << ", not " << int(want[2 * i]) << "/" << int(want[2 * i + 1]);
      wrong++;
    }
  }
}

// A session inside a program: moves across its screen with a tick between
// every few, characters typed into the cursor's cell, and the whole screen
// drawn again every so often.
void session(Machine& m, std::mt19937& gen, int moves, int redraws) {
  for (int i = 0; i < moves; i++) {
    if (redraws && i % (moves / redraws) == 0) own_screen(m, gen);
    const int r = int(gen() % 25), c = int(gen() % 80);
    if (i % 3 == 0) {
      m.set_cell(m.cursor_row(), m.cursor_col(), uint8_t('a' + gen() % 26), 0x1F);  // typed
      m.set_cursor(m.cursor_row(), (m.cursor_col() + 1) % 80);
    } else {
      m.set_cursor(r, c);
    }
    if (i % 2 == 0) m.tick();
  }
}

constexpr uint16_t kShell = 0x0600, kEditor = 0x1200, kShell2 = 0x2400, kEditor2 = 0x3000;

// The programs' PSPs as DOS leaves them for a resident program to read: each
// started by the one before (the first from the prompt, where none runs),
// its first FCB blank.
void programs_started(Machine& m) {
  const uint16_t psp[] = {kShell, kEditor, kShell2, kEditor2};
  for (int i = 0; i < 4; i++) {
    m.wr16(uint32_t(psp[i]) * 16 + 0x16, i == 0 ? 0 : psp[i - 1]);
    m.wr16(uint32_t(psp[i]) * 16 + 0x5D, 0x2020);
  }
}

// VORTEL installed, the shell running with `text_rows` rows of text on the
// screen, and the cursor drawn at row, 0 under them: the screen as it is
// without VORTEL.
Cells at_the_prompt(Pc& v, int text_rows, uint32_t seed, int row) {
  Machine& m = v.m();
  v.install();
  programs_started(m);
  m.set_current_psp(kShell);
  dos_screen(m, text_rows, seed);
  const Cells dos = grab(m);
  v.draw_at(row, 0);
  return dos;
}

struct PutBack {
  const char* name;
  bool cursor_back;  // the program puts the cursor back on the copied cell, or leaves it at 3,4
};

class EditorSession : public testing::TestWithParam<PutBack> {};

// An editor started from the prompt copies the DOS screen, draws its own,
// and puts the copy back after 10,000 moves and 500 redraws.
TEST_P(EditorSession, PutsTheCopiedCellBackAfterAWholeSession) {
  Pc v(Watch::kDrawing);
  Machine& m = v.m();
  const Cells dos = at_the_prompt(v, 2, 1, 2);  // the cursor under the command line
  m.tick(3);
  m.set_current_psp(kEditor);
  const Cells copy = grab(m);
  ASSERT_EQ(copy[2 * 160], 0xFF) << "the copy holds the cursor character";
  std::mt19937 gen(7);
  own_screen(m, gen);
  m.tick();
  session(m, gen, 10000, 500);
  put(m, copy);
  if (GetParam().cursor_back) m.set_cursor(2, 0);
  else m.set_cursor(3, 4);
  m.tick(2);
  m.set_current_psp(kShell);
  m.tick(2);
  expect_screen_but_cursor(m, dos, "the DOS screen put back");
  v.expect_no_stray_writes();
}

INSTANTIATE_TEST_SUITE_P(Copies, EditorSession,
                         testing::Values(PutBack{"CursorPutBack", true}, PutBack{"CursorElsewhere", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A program that copies the screen and draws over it starts a second shell;
// an editor started there copies that screen; a pop-up inside the editor
// copies its region.  Each copy put back in turn gives back its own cell.
TEST(Copies, NestedThreeDeepArePutBackInTurn) {
  Pc v(Watch::kDrawing);
  Machine& m = v.m();
  const Cells level0 = at_the_prompt(v, 3, 2, 3);
  std::mt19937 gen(11);
  m.tick(2);
  m.set_current_psp(kEditor);  // level 1: copies, draws, starts a shell
  const Cells copy1 = grab(m);
  own_screen(m, gen);
  m.tick();
  session(m, gen, 300, 10);
  m.set_current_psp(kShell2);
  dos_screen(m, 5, 3);
  m.set_cursor(5, 0);
  m.tick(3);
  Cells level1 = grab(m);
  ASSERT_EQ(level1[2 * (5 * 80)], 0xFF);
  level1[2 * (5 * 80)] = v.var8("character");  // the screen as it is without VORTEL
  level1[2 * (5 * 80) + 1] = uint8_t((level1[2 * (5 * 80) + 1] & 0xF0) | v.var8("old_attr"));
  m.set_current_psp(kEditor2);  // level 2: an editor from the second shell
  const Cells copy2 = grab(m);
  own_screen(m, gen);
  m.tick();
  session(m, gen, 300, 10);
  m.set_cursor(12, 20);
  m.tick(2);
  Cells level2 = grab(m);
  ASSERT_EQ(level2[2 * (12 * 80 + 20)], 0xFF);
  level2[2 * (12 * 80 + 20)] = v.var8("character");  // the editor's screen as it is without VORTEL
  const Cells copy3 = grab(m);  // level 3: a pop-up over the editor
  for (int r = 10; r < 15; r++)
    for (int c = 15; c < 45; c++) m.set_cell(r, c, 0xB0, 0x4E);
  m.set_cursor(12, 20);
  m.tick(2);
  for (int i = 0; i < 40; i++) {  // typed into its field
    m.set_cell(12, 20 + i % 20, uint8_t('0' + i % 10), 0x4E);
    m.set_cursor(12, 21 + i % 20);
    m.tick();
  }
  put(m, copy3);
  m.set_cursor(12, 20);
  m.tick(2);
  m.set_cursor(13, 0);
  m.tick(2);
  expect_screen_but_cursor(m, level2, "the pop-up's region put back");
  put(m, copy2);
  m.set_cursor(6, 0);
  m.tick(2);
  m.set_current_psp(kShell2);
  m.tick(2);
  expect_screen_but_cursor(m, level1, "the editor's copy put back");
  m.set_current_psp(kEditor);
  put(m, copy1);
  m.set_cursor(4, 0);
  m.tick(2);
  m.set_current_psp(kShell);
  m.tick(2);
  expect_screen_but_cursor(m, level0, "the first copy put back");
  v.expect_no_stray_writes();
}

// The shell's own pop-up (a history window) copies its region with the
// cursor at the end of a line and draws itself over that cell while the
// cursor waits there: the cursor is drawn again over the window's border,
// which the window then draws again; only then the cursor moves into the
// window.  Its region put back and the cursor back at the line's end give
// the cell the line's character, not the border's.  The window's frame
// cleared through the BIOS first (a scroll of the region) comes to the
// same.
TEST(Copies, APopUpDrawnOverTheWaitingCursorGivesBackTheCellItCopied) {
  for (bool cleared_by_bios : {false, true}) {
    SCOPED_TRACE(cleared_by_bios ? "cleared through the BIOS" : "drawn straight");
    Pc v(Watch::kDrawing);
    Machine& m = v.m();
    Cells line = at_the_prompt(v, 3, 8, 4);
    for (int c = 0; c < 30; c++) {
      line[2 * (3 * 80 + c)] = uint8_t("C:\\>rem 0123456789 0123456789 "[c]);
      m.set_cell(3, c, line[2 * (3 * 80 + c)], 0x07);
    }
    v.draw_at(3, 30);
    m.tick(2);
    const Cells copy = grab(m);
    ASSERT_EQ(copy[2 * (3 * 80 + 30)], 0xFF);
    auto window = [&](uint8_t fill) {
      for (int r = 1; r < 4; r++)
        for (int c = 20; c < 60; c++) m.set_cell(r, c, r == 3 ? 0xC4 : fill, 0x1E);
    };
    if (cleared_by_bios) {
      Regs r;
      r.ax = 0x0600;  // clear rows 1-3, columns 20-59
      r.bx = 0x1E00;
      r.cx = 0x0114;
      r.dx = 0x033B;
      m.interrupt(0x10, r);
    }
    window(' ');
    m.tick(2);
    ASSERT_EQ(m.cell_char(3, 30), 0xFF) << "drawn again over the border";
    window('x');  // drawn again, over the cursor too
    m.tick(2);
    m.set_cursor(2, 21);  // into the window's entry
    m.tick(2);
    put(m, copy);
    m.set_cursor(3, 30);
    m.tick(2);
    m.set_cursor(3, 4);  // the line cleared to the prompt: the cursor left its end
    m.tick(2);
    expect_screen_but_cursor(m, line, "the window closed");
    v.expect_no_stray_writes();
  }
}

// A pager copies the DOS screen while the cursor sits at 6,0 over a blank;
// its own screen then has the cursor at 6,0 over a 0; it puts the DOS
// screen back and ends, and DOS's CR LF takes the cursor on.
TEST(Copies, TheCopysOwnCharacterComesBack) {
  Pc v(Watch::kDrawing);
  Machine& m = v.m();
  const Cells dos = at_the_prompt(v, 6, 4, 6);
  m.set_current_psp(kEditor);
  const Cells copy = grab(m);
  std::mt19937 gen(5);
  own_screen(m, gen);
  m.set_cell(6, 0, '0', 0x17);
  m.tick(4);
  ASSERT_EQ(m.cell_char(6, 0), 0xFF);
  put(m, copy);
  m.tick(2);
  m.set_current_psp(kShell);
  for (uint16_t ch : {0x0D, 0x0A}) {
    Regs r;
    r.ax = ch;
    m.interrupt(0x29, r);
  }
  m.tick(2);
  EXPECT_EQ(m.cell_char(6, 0), ' ');
  expect_screen_but_cursor(m, dos, "after the pager");
  v.expect_no_stray_writes();
}

// A program that hides the cursor by parking it off the screen: nothing is
// drawn, in 40 and 80 columns, and VORTEL writes nothing outside the rows
// and columns of the mode.
TEST(Copies, NothingIsDrawnForACursorOffTheScreen) {
  for (uint8_t mode : {1, 3}) {
    SCOPED_TRACE(int(mode));
    Pc v(Watch::kOwnOnly);
    Machine& m = v.m();
    v.install();
    m.set_video_mode(mode);
    const int cols = m.columns();
    v.allow_text_rows(25);
    v.allow_glyph(0xFF);
    v.draw_at(4, 4);
    m.set_cursor(100, 100);
    m.tick(5);
    for (uint32_t a = 0; a < 0x8000; a += 2) EXPECT_NE(m.rd8(kText + a), 0xFF) << std::hex << a;
    m.set_cursor(24, cols);  // one column past the last
    m.tick(3);
    for (uint32_t a = 0; a < 0x8000; a += 2) EXPECT_NE(m.rd8(kText + a), 0xFF) << std::hex << a;
    m.set_cursor(24, cols - 1);
    m.tick(2);
    EXPECT_EQ(m.cell_char(24, cols - 1), 0xFF);
    v.expect_no_stray_writes();
  }
}

// A shell prints the CR and the LF after a command as two INT 29h calls and
// a tick lands between them: a program that copies the screen at once
// finds the cursor character nowhere.
TEST(Copies, AProgramStartedAfterACommandFindsNoCursorBehind) {
  Pc v(Watch::kDrawing);
  Machine& m = v.m();
  v.install();
  dos_screen(m, 3, 6);
  for (int c = 0; c < 8; c++) m.set_cell(3, c, uint8_t("C:\\>EDIT"[c]), 0x07);
  v.draw_at(3, 8);
  Regs r;
  r.ax = 0x0D;
  m.interrupt(0x29, r);
  m.tick();  // between the two
  ASSERT_EQ(m.cell_char(3, 0), 0xFF) << "the tick drew at column 0 of the command line";
  r.ax = 0x0A;
  m.interrupt(0x29, r);
  const Cells copy = grab(m);
  for (size_t i = 0; i < copy.size(); i += 2) EXPECT_NE(copy[i], 0xFF) << "cell " << i / 2;
  v.expect_no_stray_writes();
}

}  // namespace
}  // namespace vk
