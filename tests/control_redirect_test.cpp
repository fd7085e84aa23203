// VORTEL's words follow redirection: `VORTEL > NUL` leaves the screen as it
// was, `VORTEL /S > S.TXT` puts the status into the file, and a resident
// copy draws again after a redirected start just as after one at the
// console.
#include "support/pc.h"
#include "support/vortel_texts.h"

namespace vk {
namespace {

struct Screen {
  std::string text;
  std::vector<uint8_t> attrs;
  int row, col;
  bool operator==(const Screen& o) const {
    return text == o.text && attrs == o.attrs && row == o.row && col == o.col;
  }
};
Screen screen(const Machine& m) {
  Screen s{m.screen_text(), {}, m.cursor_row(), m.cursor_col()};
  for (int r = 0; r < m.rows(); r++)
    for (int c = 0; c < m.columns(); c++) s.attrs.push_back(m.cell_attr(r, c));
  return s;
}

// Installing and talking to the resident copy, with standard output sent
// to NUL: nothing reaches INT 29h or the screen, and what would have been
// shown is what was written.
TEST(Redirection, NothingReachesTheScreenAndTheTextGoesToStandardOutput) {
  struct Case {
    const char* words;
    bool install_first;
    int status;
  };
  const Case cases[] = {
      {"", false, 0}, {"", true, 0}, {"/S", true, 0}, {"/?", false, 1}, {"/OFF", true, 0}, {"/U", true, 0},
      {"/U", false, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("VORTEL ") + c.words + (c.install_first ? ", resident" : ""));
    Pc s;
    if (c.install_first) s.install();
    s.m().set_cell(3, 5, 'A', 0x1E);
    s.m().set_cursor(4, 0);
    Screen before = screen(s.m());
    RunResult at_console = [&] {
      Pc twin;
      if (c.install_first) twin.install();
      return twin.start(c.words);
    }();
    RunResult r = s.start_redirected(c.words);
    EXPECT_EQ(r.exit_code, c.status);
    EXPECT_EQ(r.console, "");
    EXPECT_EQ(r.standard_output, at_console.console);
    EXPECT_TRUE(screen(s.m()) == before) << s.m().screen_text();
    s.expect_no_stray_writes();
  }
}

TEST(Redirection, StatusGoesIntoTheFileNamed) {
  Pc s;
  s.install();
  RunResult at_console = s.start("/S");
  RunResult r = s.start_redirected("/S", "S.TXT");
  EXPECT_EQ(r.exit_code, 0);
  Bytes file = s.file("S.TXT");
  EXPECT_EQ(std::string(file.begin(), file.end()), at_console.console);
  EXPECT_NE(at_console.console.find("All five hooks are on top"), std::string::npos);
  s.expect_no_stray_writes();
}

// A program switched the cursor off and ended without switching it on
// (the copy holds its drawing back); a later start, its text shown or
// sent to NUL, lets the copy draw again, unless that start switches it
// off.  A copy switched off stays off through a plain start.
TEST(Redirection, TheResidentCopyDrawsAgainAfterAStartWhereverItsTextWent) {
  for (bool redirected : {false, true}) {
    for (const char* words : {"", "/S", "/?", "/C:4"}) {
      SCOPED_TRACE(std::string("VORTEL ") + words + (redirected ? " > NUL" : ""));
      Pc s;
      s.install();
      s.allow_drawing();
      Regs off;
      off.ax = 0x0100, off.cx = 0x2000;
      s.m().interrupt(0x10, off);
      ASSERT_NE(s.var8("dos_flag"), 0);
      if (redirected)
        s.start_redirected(words);
      else
        s.start(words);
      EXPECT_EQ(s.var8("dos_flag"), 0);
      s.m().set_cursor(10, 10);
      s.m().tick(2);
      EXPECT_EQ(s.m().cell_char(10, 10), 0xFF);
      s.expect_no_stray_writes();
    }
    SCOPED_TRACE(redirected ? "off, then VORTEL > NUL" : "off, then VORTEL");
    Pc s;
    s.install();
    s.allow_drawing();
    s.start("/OFF");
    if (redirected)
      s.start_redirected("");
    else
      s.start("");
    EXPECT_EQ(s.var8("switched_off"), 1);
    EXPECT_NE(s.var8("dos_flag"), 0);
    s.m().set_cursor(10, 10);
    s.m().tick(2);
    EXPECT_NE(s.m().cell_char(10, 10), 0xFF);
    EXPECT_TRUE(s.m().hw_cursor_visible());
  }
}

}  // namespace
}  // namespace vk
