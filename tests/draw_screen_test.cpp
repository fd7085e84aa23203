// The screen changing under the drawn cursor: mode sets that keep the
// character height, scrolls of several rows through the BIOS and around it,
// a font change that lands inside a BIOS character write, and a cursor
// parked on row FFh of a 40-column screen.
#include "support/drawing_pc.h"

namespace vk {
namespace {

using Screen = std::vector<uint16_t>;  // character in the high byte, attribute in the low

Screen screen(const Machine& m, int rows = 25, int cols = 80) {
  Screen s;
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < cols; c++) s.push_back(uint16_t(m.cell_char(r, c) << 8 | m.cell_attr(r, c)));
  return s;
}

// The rows moved up by n, as a scroll of the whole screen leaves them.
Screen scrolled_up(const Screen& s, int n, uint8_t fill_attr, int cols = 80) {
  Screen out(s.size(), uint16_t(0x2000 | fill_attr));
  std::copy(s.begin() + n * cols, s.end(), out.begin());
  return out;
}

std::vector<int> cells_holding(const Screen& s, uint8_t ch) {
  std::vector<int> at;
  for (size_t i = 0; i < s.size(); i++)
    if ((s[i] >> 8) == ch) at.push_back(int(i));
  return at;
}

Regs ax_only(uint16_t ax) {
  Regs r;
  r.ax = ax;
  return r;
}

// CLS in DOSBox, and most full-screen programs on exit, set the mode again
// with INT 10h, which shows the hardware cursor; the height stays 16.
TEST(ScreenChanges, ModeSetThatKeepsTheHeightHidesTheHardwareCursorAgain) {
  const std::vector<std::vector<uint16_t>> mode_sets = {{0x0003}, {0x0001, 0x0003}, {0x0012, 0x0003}};
  for (const auto& sets : mode_sets) {
    SCOPED_TRACE(testing::Message() << std::hex << "last mode set " << sets.back() << ", " << sets.size());
    DrawingPc v;
    v.install();
    v.draw_at(5, 10);
    for (uint16_t ax : sets) v.m().interrupt(0x10, ax_only(ax));
    ASSERT_TRUE(v.m().hw_cursor_visible());
    v.m().set_cursor(2, 4);
    v.m().tick(3);
    EXPECT_FALSE(v.m().hw_cursor_visible()) << "two cursors";
    EXPECT_EQ(cells_holding(screen(v.m()), 0xFF), std::vector<int>{2 * 80 + 4});
    // The shape reported is the one the mode set gave, not a hidden one.
    Regs read = v.m().interrupt(0x10, ax_only(0x0300));
    EXPECT_EQ(read.cx, 0x0607);
  }
}

// The cursor stands at the start of the bottom row's prompt; the screen
// moves up by several rows, through INT 10h or by a program that writes
// display memory itself (a DOS shell's own line feeds).  Afterwards only the
// cursor's own cell holds FFh besides one that a program wrote in the same
// column (with other neighbours), and every other cell is what the scroll
// alone makes of the screen.
TEST(ScreenChanges, ScrollsOfSeveralRowsLeaveNoCursorCharacterBehind) {
  struct Case { const char* name; int rows; bool bios; };
  const Case cases[] = {{"BIOS, 2 rows", 2, true},  {"BIOS, 3 rows", 3, true},  {"BIOS, 12 rows", 12, true},
                        {"around the BIOS, 2 rows", 2, false}, {"around the BIOS, 5 rows", 5, false},
                        {"around the BIOS, 13 rows", 13, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawingPc v;
    for (int r = 0; r < 25; r++)
      for (int col = 0; col < 12; col++) v.m().set_cell(r, col, uint8_t('a' + (r + col) % 26), 0x07);
    v.install();
    v.m().set_cell(1, 4, 0xFF, 0x07);      // a program's own FFh, in the cursor's column
    v.m().set_cell(20, 4, 0xFF, 0x07);     // and another one the scroll carries
    for (int col = 0; col < 4; col++) v.m().set_cell(24, col, "C:\\>"[col], 0x07);
    v.m().set_cell(24, 4, ' ', 0x07);
    Screen without = screen(v.m());
    v.draw_at(24, 4);
    ASSERT_EQ(v.m().cell_char(24, 4), 0xFF);

    if (c.bios) {
      Regs up;
      up.ax = uint16_t(0x0600 | c.rows);
      up.bx = 0x0700;
      up.cx = 0x0000;
      up.dx = 0x184F;
      v.m().interrupt(0x10, up);
    } else {
      Screen now = screen(v.m()), moved = scrolled_up(now, c.rows, 0x07);
      for (int i = 0; i < 25 * 80; i++) v.m().set_cell(i / 80, i % 80, uint8_t(moved[i] >> 8), uint8_t(moved[i]));
    }
    without = scrolled_up(without, c.rows, 0x07);
    v.m().tick(2);

    Screen got = screen(v.m());
    EXPECT_EQ(got[24 * 80 + 4] >> 8, 0xFF) << "the cursor is drawn where the BIOS cursor is";
    got[24 * 80 + 4] = without[24 * 80 + 4];
    for (int i = 0; i < 25 * 80; i++)
      EXPECT_EQ(got[i], without[i]) << std::hex << "row " << std::dec << i / 80 << " col " << i % 80;
  }
}

// DOSBox's shell writes a DIR line around the BIOS, and a tick can come
// while the cursor stands in the middle of it: the cursor is drawn on a
// blank that the shell then steps over, and the rest of the line lands to
// its right.  A scroll of several rows follows.  The cursor character is
// still found and given back, although its right-hand neighbour is no
// longer the one it was drawn beside.
TEST(ScreenChanges, CursorCarriedAwayFromALineStillBeingWrittenIsFound) {
  DrawingPc v;
  for (int r = 0; r < 25; r++)
    for (int col = 0; col < 31; col++) v.m().set_cell(r, col, uint8_t('a' + (r + col) % 26), 0x07);
  v.install();
  v.m().set_cell(22, 31, ' ', 0x07);
  v.draw_at(22, 31);
  ASSERT_EQ(v.m().cell_char(22, 31), 0xFF);
  const std::string rest = "Bytes free";
  for (size_t i = 0; i < rest.size(); i++) v.m().set_cell(22, int(32 + i), uint8_t(rest[i]), 0x07);
  Screen without = screen(v.m());
  without[22 * 80 + 31] = uint16_t(0x2000 | 0x07);
  Screen moved = scrolled_up(screen(v.m()), 3, 0x07);
  for (int i = 0; i < 25 * 80; i++) v.m().set_cell(i / 80, i % 80, uint8_t(moved[i] >> 8), uint8_t(moved[i]));
  without = scrolled_up(without, 3, 0x07);
  v.m().set_cursor(24, 0);
  v.m().tick(2);

  Screen got = screen(v.m());
  EXPECT_EQ(cells_holding(got, 0xFF), std::vector<int>{24 * 80}) << "only the cursor's own cell";
  got[24 * 80] = without[24 * 80];
  for (int i = 0; i < 25 * 80; i++)
    EXPECT_EQ(got[i], without[i]) << std::hex << "row " << std::dec << i / 80 << " col " << i % 80;
}

// Output at the bottom row scrolls the cursor character up by several rows
// around the BIOS, and a program switches to 50 lines (INT 10h AX=1112h)
// before the next tick: the cursor character still comes back out of the
// rows it was carried to, and only the cursor's own cell holds FFh.
TEST(ScreenChanges, AHeightSwitchRightAfterAScrollLeavesNoCursorBehind) {
  DrawingPc v;
  for (int r = 0; r < 25; r++)
    for (int col = 0; col < 12; col++) v.m().set_cell(r, col, uint8_t('a' + (r + col) % 26), 0x07);
  v.install();
  v.m().set_cell(24, 0, ' ', 0x07);
  Screen without = screen(v.m());
  v.draw_at(24, 0);
  ASSERT_EQ(v.m().cell_char(24, 0), 0xFF);
  Screen moved = scrolled_up(screen(v.m()), 3, 0x07);
  for (int i = 0; i < 25 * 80; i++) v.m().set_cell(i / 80, i % 80, uint8_t(moved[i] >> 8), uint8_t(moved[i]));
  v.m().set_cursor(24, 4);
  v.m().interrupt(0x10, ax_only(0x1112));
  ASSERT_EQ(v.m().rows(), 50);
  v.m().tick(4);
  without = scrolled_up(without, 3, 0x07);
  EXPECT_EQ(cells_holding(screen(v.m(), 50), 0xFF), std::vector<int>{24 * 80 + 4});
  for (int i = 0; i < 25 * 80; i++)
    if (i != 24 * 80 + 4) EXPECT_EQ(screen(v.m())[i], without[i]) << "row " << i / 80 << " col " << i % 80;
}

// A BIOS with interrupts enabled inside INT 10h: the first tick after a
// font change lands inside a program's character write, clears dos_flag
// there, and the write's own lowering must not wrap it.  Every boundary of
// the write gets its tick; afterwards the cursor is drawn again.
TEST(ScreenChanges, TickInsideACharacterWriteAfterAFontChangeKeepsTheCursorAlive) {
  int landed = 0;
  for (uint64_t k = 0;; k++) {
    DrawingPc v;
    v.install();
    v.draw_at(5, 10);
    v.m().load_font(8);
    v.m().set_cursor(5, 10);
    v.m().tick_once_after(k);
    Regs w;
    w.ax = 0x0E41;
    w.bx = 0x0007;
    v.m().interrupt(0x10, w);
    auto at = v.m().tick_once_landing();
    if (!at.landed) break;
    k = at.after;
    landed++;
    SCOPED_TRACE(testing::Message() << "tick after " << at.after);
    EXPECT_EQ(v.var8("dos_flag"), 0);
    v.m().tick(2);
    EXPECT_EQ(v.m().cell_char(5, 11), 0xFF) << "no cursor after the write";
    v.expect_no_stray_writes();
    if (HasFailure()) return;
  }
  EXPECT_GT(landed, 0);
}

// With 40 columns row FFh is a cell inside the display window, but off the
// screen: a program hiding the cursor there gets no cursor character in
// it, as a VGA shows none there, and the cell the cursor left gets its own
// character back.
TEST(ScreenChanges, CursorParkedOnRowFFhOfA40ColumnScreenIsNotDrawn) {
  Pc v(Watch::kOwnOnly);
  v.install();
  v.m().set_video_mode(1);
  ASSERT_EQ(v.m().columns(), 40);
  v.allow_text_rows(25);
  v.allow_glyph(0xFF);
  const uint32_t cell = kText + (0xFF * 40 + 5) * 2;
  v.m().wr16(cell, 0x1E51);   // 'Q'
  v.m().set_cell(3, 3, 'k', 0x07);
  v.m().set_cursor(3, 3);
  v.m().tick(3);
  ASSERT_EQ(v.m().cell_char(3, 3), 0xFF);
  v.m().set_cursor(0xFF, 5);
  v.m().tick(3);
  EXPECT_EQ(v.m().rd16(cell), 0x1E51);
  EXPECT_EQ(v.m().cell_char(3, 3), 'k');
  v.expect_no_stray_writes();
}

}  // namespace
}  // namespace vk
