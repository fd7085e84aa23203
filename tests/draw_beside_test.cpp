// VORTEL beside real programs: BESIDE.COM (tests/dosprogs/beside.cpp) does
// what editors, pop-ups, screen readers and programs on other pages or
// heights do, once with VORTEL resident and once without, from the same
// prompt.  Afterwards the two screens agree in every cell but the cursor's,
// which holds the cursor character over the covered one.
#include <algorithm>

#include "support/pc.h"

namespace vk {
namespace {

struct Cell {
  uint8_t ch, attr;
  bool operator==(const Cell& o) const { return ch == o.ch && attr == o.attr; }
};

struct Seen {
  std::vector<Cell> screen;  // rows x columns of page 0
  int rows = 0, cursor_row = 0, cursor_col = 0;
  bool hw_cursor = false;
};

Seen seen(const Machine& m) {
  Seen s;
  s.rows = m.rows();
  for (int r = 0; r < s.rows; r++)
    for (int c = 0; c < 80; c++) s.screen.push_back({m.cell_char(r, c), m.cell_attr(r, c)});
  s.cursor_row = m.cursor_row();
  s.cursor_col = m.cursor_col();
  s.hw_cursor = m.hw_cursor_visible();
  return s;
}

// A prompt at row `row` on a screen of text lines, the cursor after it.
void prompt(Machine& m, int row, const std::string& text) {
  for (int r = 0; r < 25; r++)
    for (int c = 0; c < 80; c++) {
      const bool line = r < row && c < 12;
      m.set_cell(r, c, line ? uint8_t('a' + (r * 7 + c) % 26) : ' ', 0x07);
    }
  for (size_t c = 0; c < text.size(); c++) m.set_cell(row, int(c), uint8_t(text[c]), 0x07);
  m.set_cursor(row, int(text.size()));
}

// BESIDE `word` started at the prompt on row `row` (VORTEL `options`
// resident, or none), then the next prompt and a few ticks there.
Seen session(bool vortel, const std::string& options, const std::string& word, int row) {
  Pc v(Watch::kDrawing);
  if (vortel) v.install(options);
  prompt(v.m(), row, "C:\\>BESIDE " + word);
  v.m().tick(3);
  v.m().set_idle_ticks(1000);
  RunResult r = v.m().run(com_path("BESIDE"), " " + word);
  EXPECT_EQ(r.exit_code, 0) << word;
  v.m().set_idle_ticks(0);
  // DOS's line feed and the next prompt.
  int next = v.m().cursor_row() + 1;
  if (next >= v.m().rows()) next = v.m().rows() - 1;
  for (int c = 0; c < 4; c++) v.m().set_cell(next, c, uint8_t("C:\\>"[c]), 0x07);
  v.m().set_cursor(next, 4);
  v.m().tick(3);
  if (vortel) v.expect_no_stray_writes(word);
  return seen(v.m());
}

void expect_same_but_the_cursor(const Seen& with, const Seen& without) {
  ASSERT_EQ(with.rows, without.rows);
  ASSERT_EQ(with.cursor_row, without.cursor_row);
  ASSERT_EQ(with.cursor_col, without.cursor_col);
  const size_t cursor = size_t(with.cursor_row * 80 + with.cursor_col);
  EXPECT_EQ(with.screen[cursor].ch, 0xFF) << "no cursor drawn";
  EXPECT_FALSE(with.hw_cursor) << "two cursors";
  for (size_t i = 0; i < with.screen.size(); i++)
    if (i != cursor)
      EXPECT_EQ(with.screen[i], without.screen[i])
          << std::hex << "row " << std::dec << i / 80 << " col " << i % 80 << ": " << std::hex
          << int(with.screen[i].ch) << "/" << int(with.screen[i].attr) << " where without VORTEL "
          << int(without.screen[i].ch) << "/" << int(without.screen[i].attr);
}

struct Case {
  const char* word;
  const char* options;
  int row;
};

TEST(Beside, ProgramsLeaveTheScreenAsWithoutVortel) {
  const Case cases[] = {
      {"READ", "", 5},
      {"READ", "/C:14", 5},
      {"FF", "", 5},
      {"ED", "", 5},
      {"ED", "/C:14", 5},
      {"POPUP", "", 5},
      {"POPUP", "/C:14", 5},
      {"ECHO", "/C:14", 5},
      {"PAGE1", "", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "BESIDE " << c.word << ", VORTEL " << c.options << ", row " << c.row);
    expect_same_but_the_cursor(session(true, c.options, c.word, c.row), session(false, "", c.word, c.row));
  }
}

// The cursor colour leaves with the cursor, but a colour that a program
// gives its own characters (INT 10h AH=09h, here the cursor colour itself)
// stays where the cursor has left.
TEST(Beside, ACursorColourAProgramWroteItselfStays) {
  Pc v(Watch::kDrawing);
  v.install("/C:14");
  v.m().set_cell(5, 10, 'x', 0x17);
  v.draw_at(5, 10);
  ASSERT_EQ(v.m().cell_attr(5, 10), 0x1E);
  Regs w;
  w.ax = 0x0959;  // 'Y'
  w.bx = 0x001E;
  w.cx = 1;
  v.m().interrupt(0x10, w);
  v.m().set_cursor(5, 11);
  v.m().tick(2);
  EXPECT_EQ(v.m().cell_char(5, 10), 'Y');
  EXPECT_EQ(v.m().cell_attr(5, 10), 0x1E);
  v.expect_no_stray_writes();
}

// VORTEL /S typed at the bottom row of a full screen: its lines scroll the
// screen while ticks come every few thousand instructions.  Afterwards only
// the cursor's cell and the banner's two marks beside the name hold FFh.
TEST(Beside, StatusAtTheBottomRowLeavesOneCursorAndTheBannerWhole) {
  for (uint64_t every : {1500u, 4000u, 9000u, 20000u}) {
    SCOPED_TRACE(testing::Message() << "a tick every " << every << " instructions");
    Pc v(Watch::kVortel);
    v.install();
    prompt(v.m(), 24, "C:\\>VORTEL /S");
    for (int r = 0; r < 24; r++)
      for (int c = 0; c < 12; c++) v.m().set_cell(r, c, uint8_t('a' + (r * 7 + c) % 26), 0x07);
    v.m().tick(3);
    v.m().set_tick_every(every);
    v.start("/S");
    v.m().set_tick_every(0);
    for (int c = 0; c < 4; c++) v.m().set_cell(v.m().cursor_row(), c, uint8_t("C:\\>"[c]), 0x07);
    v.m().set_cursor(v.m().cursor_row(), 4);
    v.m().tick(3);
    const Seen s = seen(v.m());
    std::vector<int> ff, want = {s.cursor_row * 80 + s.cursor_col};
    for (int i = 0; i < int(s.screen.size()); i++)
      if (s.screen[i].ch == 0xFF) ff.push_back(i);
    for (int r = 0; r < 25; r++)
      if (v.m().cell_char(r, 2) == 'V' && v.m().cell_char(r, 3) == 'O' && v.m().cell_char(r, 12) == ' ' &&
          v.m().cell_char(r, 11) == '5') {
        want.push_back(r * 80);
        want.push_back(r * 80 + 13);
      }
    std::sort(want.begin(), want.end());
    EXPECT_EQ(ff, want);
    if (ff != want)
      for (int r = 14; r < 25; r++) {
        std::string t;
        for (int c = 0; c < 60; c++) t += v.m().cell_char(r, c) == 0xFF ? '#' : char(v.m().cell_char(r, c));
        ADD_FAILURE() << r << ": " << t;
      }
    v.expect_no_stray_writes();
  }
}

}  // namespace
}  // namespace vk
