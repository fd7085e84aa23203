// VORTEL asleep while a named program runs (/X): nothing drawn, the glyph
// the font's own and the hardware cursor shown while the program, or one it
// started, runs; drawing back by itself when it ends; the names as DOS
// keeps them in the program's memory block, compared in capitals up to the
// end of the name; the list replaced and emptied by later starts.  The host
// plays the programs (their PSPs, their MCBs' names, DOS's current PSP).
#include <cstring>

#include "support/drawing_pc.h"
#include "support/vortel_texts.h"

namespace vk {
namespace {

constexpr uint16_t kShell = 0x5000, kNamed = 0x6000, kChild = 0x7000;  // clear of the programs VORTEL runs as

// A program's PSP as DOS leaves it, started by `parent`, with its name in
// the MCB below it (8 bytes, as given: NUL-padded, or anything after a NUL).
void started(Machine& m, uint16_t psp, uint16_t parent, const char (&name)[9]) {
  m.wr16(uint32_t(psp) * 16 + 0x16, parent);
  m.wr16(uint32_t(psp) * 16 + 0x5D, 0x2020);
  for (int i = 0; i < 8; i++) m.wr8(uint32_t(psp - 1) * 16 + 8 + i, uint8_t(name[i]));
}

int cursor_cells(const Machine& m) {
  int n = 0;
  for (int r = 0; r < 25; r++)
    for (int c = 0; c < 80; c++) n += m.cell_char(r, c) == 0xFF;
  return n;
}

// VORTEL installed with `words`, the shell running and the cursor drawn at
// 2,0 over an 'A'.
void at_the_prompt(DrawingPc& v, const std::string& words) {
  Machine& m = v.m();
  v.install(words);
  for (int r = 0; r < 25; r++)
    for (int c = 0; c < 80; c++) m.set_cell(r, c, ' ', 0x07);
  m.set_cell(2, 0, 'A', 0x07);
  started(m, kShell, 0, "COMMAND\0");
  m.set_current_psp(kShell);
  v.draw_at(2, 0);
  ASSERT_EQ(m.cell_char(2, 0), 0xFF);
}

void expect_asleep(DrawingPc& v, const Glyph& own, const std::string& when) {
  SCOPED_TRACE(when);
  EXPECT_EQ(cursor_cells(v.m()), 0) << "no cell holds the cursor character";
  EXPECT_EQ(v.m().cell_char(2, 0), 'A');
  EXPECT_EQ(v.m().glyph(0xFF), own) << "the font's own glyph";
  EXPECT_TRUE(v.m().hw_cursor_visible());
}

void expect_drawing(DrawingPc& v, const std::string& when) {
  SCOPED_TRACE(when);
  EXPECT_EQ(v.m().cell_char(2, 0), 0xFF);
  EXPECT_EQ(cursor_cells(v.m()), 1);
  EXPECT_FALSE(v.m().hw_cursor_visible());
}

// The named program starts, starts a child of its own, which ends, and
// ends; the shell's cursor is drawn again without anyone asking.
TEST(Asleep, WhileANamedProgramOrItsChildRunsThenDrawingComesBack) {
  DrawingPc v;
  Machine& m = v.m();
  const Glyph own = m.glyph(0xFF);
  at_the_prompt(v, "/X:VI,EDIT");
  started(m, kNamed, kShell, "EDIT\0\0\0\0");
  started(m, kChild, kNamed, "CHILD\0\0\0");

  m.set_current_psp(kNamed);
  m.tick();
  expect_asleep(v, own, "EDIT started");
  m.set_cursor(7, 9);
  m.tick(3);
  expect_asleep(v, own, "EDIT moves the cursor");
  m.set_current_psp(kChild);
  m.tick(2);
  expect_asleep(v, own, "a program EDIT started");
  m.set_current_psp(kNamed);
  m.tick(2);
  expect_asleep(v, own, "back in EDIT");

  m.set_cursor(2, 0);
  m.set_current_psp(kShell);
  m.tick(3);
  expect_drawing(v, "EDIT ended");
}

// The name in the MCB against the names given: in capitals whatever was
// typed, all 8 characters, the extension typed left out, and up to the NUL
// after the name only (DOS may leave bytes of an older name after it).
TEST(Asleep, NamesCompareInCapitalsUpToTheirEnd) {
  struct Case {
    const char* words;
    char mcb[9];
    bool asleep;
  };
  const Case cases[] = {
      {"/X:edit", "EDIT\0\0\0\0", true},
      {"/X:EDITLIKE", "EDITLIKE", true},
      {"/X:EDIT", "EDITLIKE", false},  // a name that begins another
      {"/X:EDITLIKE", "EDIT\0\0\0\0", false},
      {"/X:EDIT", "EDIT\0IKE", true},  // an older name's end after the NUL
      {"/X:A,B,C,Edit.com", "EDIT\0\0\0\0", true},
      {"/X:", "EDIT\0\0\0\0", false},
      {"/X:EDI", "EDIT\0\0\0\0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.words) + " against " + std::string(c.mcb, strnlen(c.mcb, 8)));
    DrawingPc v;
    Machine& m = v.m();
    const Glyph own = m.glyph(0xFF);
    at_the_prompt(v, c.words);
    started(m, kNamed, kShell, c.mcb);
    m.set_current_psp(kNamed);
    m.tick(2);
    if (c.asleep) expect_asleep(v, own, "started");
    else expect_drawing(v, "started");
  }
}

// A later start's /X replaces the list of the resident copy, and /X: alone
// empties it; /S lists it.  A copy installed without /X keeps none.
TEST(Asleep, LaterStartsReplaceAndEmptyTheList) {
  DrawingPc v;
  Machine& m = v.m();
  const Glyph own = m.glyph(0xFF);
  at_the_prompt(v, "/X:VI");

  // The start runs in memory that held the programs: they start again.
  auto run_named = [&](const std::string& words) {
    RunResult r = v.start_redirected(words);  // the banner's own cursor characters elsewhere
    started(m, kShell, 0, "COMMAND\0");
    started(m, kNamed, kShell, "EDIT\0\0\0\0");
    m.set_current_psp(kShell);
    m.set_cursor(2, 0);
    m.tick(2);
    m.set_current_psp(kNamed);
    m.tick(2);
    return r;
  };
  run_named("");
  expect_drawing(v, "EDIT, with VI named");
  run_named("/X:vi,edit");
  expect_asleep(v, own, "EDIT named by a later start");
  EXPECT_NE(v.start_redirected("/S").standard_output.find("Asleep while a program of these names runs: VI, EDIT.\r\n"),
            std::string::npos);
  run_named("/X:");
  expect_drawing(v, "the list emptied");
  EXPECT_NE(v.start_redirected("/S").standard_output.find("Asleep while a program of these names runs: none.\r\n"), std::string::npos);

  DrawingPc plain;
  at_the_prompt(plain, "");
  RunResult r = plain.start_redirected("/X:EDIT");
  EXPECT_NE(r.standard_output.find(kNoNames), std::string::npos)
      << r.standard_output;
  EXPECT_EQ(plain.start_redirected("/S").standard_output.find("Asleep"), std::string::npos);
}

// What stays is what was asked for: the hotkey's part with /K, and with /X
// the names' part after it (and so the hotkey's too); the tick calls timer
// itself and INT 2Fh goes to entry_2f or the hotkey's front unless /X
// puts asleep.S in front of them.  Removal gives every vector and
// paragraph back all the same.
TEST(Asleep, WithoutXNothingOfItIsKept) {
  struct Case {
    const char* words;
    const char* end;
    const char* front;  // INT 2Fh's entry
    const char* pass;   // where asleep_2f passes on to, with /X
  };
  const Case cases[] = {
      {"", "_resident_end", "entry_2f", nullptr},
      {"/K", "_hotkey_end", "entry_2f_hotkey", nullptr},
      {"/X:EDIT", "_resident_optional_end", "asleep_2f", "entry_2f"},
      {"/K /X:EDIT", "_resident_optional_end", "asleep_2f", "entry_2f_hotkey"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    DrawingPc v;
    const Snapshot before = v.snapshot();
    RunResult r = v.install(c.words);
    const auto& sym = v.sym();
    EXPECT_EQ(r.resident_paragraphs, uint16_t((sym[c.end] - sym["_image_base"] + 15) / 16));
    auto near_target = [&](const char* end) {
      return uint16_t(sym[end] + v.m().rd16(v.addr(end) - 2));
    };
    EXPECT_EQ(near_target("tick_call_end"), c.pass ? sym["asleep_tick"] : sym["timer"]);
    EXPECT_EQ(v.m().vector(0x2f) & 0xFFFF, sym[c.front]);
    if (c.pass) EXPECT_EQ(near_target("asleep_2f_pass_end"), sym[c.pass]);
    v.start_redirected("/U");
    EXPECT_RESTORED(v, before);
  }
}

// /K and /X together: the key switches the cursor off and on at the
// prompt, a named program still puts VORTEL to sleep and its end wakes
// it, /S names the key, the names and six hooks, and /U gives every
// vector back.
TEST(Asleep, WithTheHotkeyBothWork) {
  DrawingPc v;
  Machine& m = v.m();
  const Glyph own = m.glyph(0xFF);
  const Snapshot before = v.snapshot();
  at_the_prompt(v, "/K /X:EDIT");
  EXPECT_EQ(m.vector(0x15), v.own("entry_15"));
  const uint8_t k = scan::key('k');

  m.chord({scan::kCtrl, scan::kAlt}, k);
  m.tick(2);
  expect_asleep(v, own, "switched off by the key");
  EXPECT_FALSE(m.keys_pending()) << "the key reached the BIOS buffer";
  m.chord({scan::kCtrl, scan::kAlt}, k);
  m.tick(3);
  expect_drawing(v, "switched on by the key");

  started(m, kNamed, kShell, "EDIT\0\0\0\0");
  m.set_current_psp(kNamed);
  m.tick(2);
  expect_asleep(v, own, "EDIT started");
  m.set_current_psp(kShell);
  m.tick(3);
  expect_drawing(v, "EDIT ended");

  const std::string status = v.start_redirected("/S").standard_output;
  EXPECT_NE(status.find("Asleep while a program of these names runs: EDIT.\r\n"
                        "Hotkey: Ctrl+Alt+K switches the animated cursor off and on.\r\n"
                        "All six hooks are on top: VORTEL can be removed with /U.\r\n"),
            std::string::npos)
      << status;
  EXPECT_EQ(v.start_redirected("/U").exit_code, STATUS_DONE);
  EXPECT_FALSE(v.answers());
  EXPECT_RESTORED(v, before);
}

}  // namespace
}  // namespace vk
