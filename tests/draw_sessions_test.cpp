// Whole sessions beside VORTEL: BESIDE.COM's words at the scale of real
// editors, pagers, pop-ups and games (tests/dosprogs/beside.cpp), each run
// once with VORTEL resident and once without, from the same prompt.  The
// shell prints the line end after the command through INT 29h, BESIDE keeps
// a checkpoint of page 0 at each of its steps (/K), and the shell prints the
// next prompt after it.  At every checkpoint and at that prompt the two
// screens agree, character and attribute, in every cell but the one under
// the BIOS cursor; and VORTEL writes nothing outside page 0's rows x columns.
#include <sstream>

#include "support/pc.h"

namespace vk {
namespace {

struct Screen {
  std::string step;  // BESIDE's name for it, or "prompt"
  int count = 0;     // the moves done, for a step inside a session
  int rows = 0, columns = 0, cursor_row = 0, cursor_col = 0;
  std::vector<uint16_t> cells;  // character | attribute << 8, as display memory holds them
  bool hw_cursor = false;       // the prompt's only

  uint8_t ch(size_t i) const { return uint8_t(cells[i]); }
  bool cursor_on_screen() const { return cursor_row < rows && cursor_col < columns; }
  size_t cursor() const { return size_t(cursor_row * columns + cursor_col); }
  std::string name() const { return step + (count ? " " + std::to_string(count) : ""); }
};

std::vector<Screen> checkpoints(const Bytes& file) {
  std::vector<Screen> out;
  for (size_t at = 0; at + 15 <= file.size();) {
    EXPECT_EQ(file[at], 'K') << "checkpoint at byte " << at;
    if (file[at] != 'K') break;
    Screen s;
    s.rows = file[at + 1], s.columns = file[at + 2], s.cursor_row = file[at + 3], s.cursor_col = file[at + 4];
    s.step.assign(file.begin() + long(at) + 5, file.begin() + long(at) + 13);
    while (!s.step.empty() && s.step.back() == ' ') s.step.pop_back();
    s.count = file[at + 13] | file[at + 14] << 8;
    at += 15;
    const size_t n = size_t(s.rows * s.columns);
    if (at + 2 * n > file.size()) {
      ADD_FAILURE() << "checkpoint " << s.step << " cut short";
      break;
    }
    for (size_t i = 0; i < n; i++) s.cells.push_back(uint16_t(file[at + 2 * i] | file[at + 2 * i + 1] << 8));
    at += 2 * n;
    out.push_back(std::move(s));
  }
  return out;
}

Screen live(const Machine& m) {
  Screen s;
  s.step = "prompt";
  s.rows = m.rows(), s.columns = m.columns(), s.cursor_row = m.cursor_row(), s.cursor_col = m.cursor_col();
  for (int r = 0; r < s.rows; r++)
    for (int c = 0; c < s.columns; c++) s.cells.push_back(uint16_t(m.cell_char(r, c) | m.cell_attr(r, c) << 8));
  s.hw_cursor = m.hw_cursor_visible();
  return s;
}

// What a DOS shell prints, through INT 29h.
void console(Machine& m, const std::string& text) {
  for (unsigned char c : text) {
    Regs r;
    r.ax = c;
    m.interrupt(0x29, r);
  }
}

struct Word {
  const char* words;  // BESIDE's command tail
  const char* options = "";
  int rows = 25, columns = 80;  // the largest page 0 the session uses: VORTEL may draw there
  bool tick_in_line_end = false;  // a tick lands between the shell's CR and LF
  int row = 1;                    // the command's
};

void PrintTo(const Word& w, std::ostream* os) {
  *os << "BESIDE " << w.words << ", VORTEL " << w.options << (w.tick_in_line_end ? ", a tick in the line end" : "");
}

// The prompt with the command typed, the rows above full of text,
// the cursor drawn after the command; then the shell's CR LF, BESIDE, and
// the next prompt.
std::vector<Screen> session(bool vortel, const Word& w) {
  pcsim::Config cfg;
  cfg.max_instructions = 400'000'000;
  Pc v(cfg);
  if (vortel) {
    v.install(w.options);
    v.allow_glyph(v.var8("remap_char"));
    v.allow_text_rows(w.rows, w.columns);
  }
  v.allow_programs_text_window();
  Machine& m = v.m();
  const std::string command = std::string("C:\\>BESIDE ") + w.words;
  for (int r = 0; r < 25; r++)
    for (int c = 0; c < 80; c++) {
      uint8_t ch = r < w.row && c < 30 ? uint8_t('a' + (r * 5 + c * 7) % 26) : ' ';
      if (r == w.row && c < int(command.size())) ch = uint8_t(command[size_t(c)]);
      m.set_cell(r, c, ch, 0x07);
    }
  m.set_cursor(w.row, int(command.size()));
  m.tick(3);
  console(m, "\r");
  if (w.tick_in_line_end) m.tick(1);
  console(m, "\n");
  m.set_idle_ticks(1 << 20);
  RunResult r = m.run(com_path("BESIDE"), std::string(" ") + w.words + " /K");
  m.set_idle_ticks(0);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_FALSE(r.crashed);
  EXPECT_FALSE(r.runaway);
  std::vector<Screen> screens = checkpoints(v.file("BESIDE.SCR"));
  console(m, "\r\nC:\\>");
  m.tick(3);
  screens.push_back(live(m));
  if (vortel) v.expect_no_stray_writes(w.words);
  return screens;
}

std::string cell_text(uint16_t cell) {
  std::ostringstream o;
  o << std::hex << int(cell & 0xFF) << "/" << int(cell >> 8);
  return o.str();
}

void expect_same_but_the_cursor(const Screen& with, const Screen& without) {
  SCOPED_TRACE("at " + without.name());
  ASSERT_EQ(with.step, without.step);
  ASSERT_EQ(with.rows, without.rows);
  ASSERT_EQ(with.columns, without.columns);
  ASSERT_EQ(with.cursor_row, without.cursor_row);
  ASSERT_EQ(with.cursor_col, without.cursor_col);
  const size_t cursor = with.cursor_on_screen() ? with.cursor() : with.cells.size();
  std::ostringstream wrong;
  int n = 0;
  for (size_t i = 0; i < with.cells.size(); i++)
    if (i != cursor && with.cells[i] != without.cells[i] && n++ < 8)
      wrong << " " << i / size_t(with.columns) << "," << i % size_t(with.columns) << " holds "
            << cell_text(with.cells[i]) << " for " << cell_text(without.cells[i]) << ";";
  EXPECT_EQ(n, 0) << n << " cells differ beside the cursor at " << with.cursor_row << "," << with.cursor_col
                  << ":" << wrong.str();
  if (with.step == "prompt") {
    EXPECT_EQ(with.ch(cursor), 0xFF) << "no cursor drawn";
    EXPECT_FALSE(with.hw_cursor) << "two cursors";
  }
}

class Sessions : public testing::TestWithParam<Word> {};

TEST_P(Sessions, LeaveTheScreenAsWithoutVortelAtEveryStep) {
  const Word& w = GetParam();
  const std::vector<Screen> with = session(true, w), without = session(false, w);
  ASSERT_EQ(with.size(), without.size()) << "checkpoints";
  for (size_t i = 0; i < with.size(); i++) expect_same_but_the_cursor(with[i], without[i]);
}

std::string case_name(const testing::TestParamInfo<Word>& info) {
  std::string n = std::string(info.param.words) + info.param.options + (info.param.tick_in_line_end ? "_tick" : "");
  for (char& c : n)
    if (!isalnum(uint8_t(c))) c = '_';
  return n;
}

// Copies of the screen put back after long sessions: kept in the program's
// memory (EDM), beyond the shown page (EDV) and on page 1 (EDP), with the
// cursor put back on the cell it was copied in and left on the line below
// (NL); a copy put back after a journey through 7 cells (WALK); a pop-up's
// rows after many characters (POPUPS); copies three deep put back in turn
// (NEST); the character a copy holds under the cursor, not the one the
// program's own screen had there (ZERO, from 6,0).
INSTANTIATE_TEST_SUITE_P(CopiesPutBack, Sessions,
                         testing::Values(Word{"EDM"}, Word{"EDM NL"}, Word{"EDM", "/C:14"}, Word{"EDV"},
                                         Word{"EDV NL"}, Word{"EDP"}, Word{"EDP NL"}, Word{"WALK"},
                                         Word{"WALK W"}, Word{"WALK NL"}, Word{"POPUPS"},
                                         Word{"POPUPS", "/C:14"}, Word{"NEST"}, Word{"NEST NL"},
                                         Word{"ZERO", "", 25, 80, false, 5}),
                         case_name);

// A cursor parked off the screen, as games hide it, in 80 and 40 columns:
// nothing drawn, here or outside page 0 (the 40-column session draws only
// in the first 1,000 cells in either width, which is all it allows).
INSTANTIATE_TEST_SUITE_P(Parked, Sessions, testing::Values(Word{"PARK"}, Word{"PARK 40", "", 25, 40}), case_name);

// A program started right after the shell's CR LF, with a tick between the
// two and without: its first copy of the screen holds VORTEL's character
// nowhere but at the cursor.
INSTANTIATE_TEST_SUITE_P(LineEnd, Sessions,
                         testing::Values(Word{"SNAP", "", 25, 80, true}, Word{"SNAP"}), case_name);

// 50 lines while the cursor stands on a bright background (F8h), beside
// rows of 70h, 8Fh, 78h, E1h and 9Eh.
INSTANTIATE_TEST_SUITE_P(Bright, Sessions, testing::Values(Word{"BRIGHT", "", 50}, Word{"BRIGHT", "/C:14", 50}),
                         case_name);

}  // namespace
}  // namespace vk
