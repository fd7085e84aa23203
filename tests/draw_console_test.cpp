// The console output hook (INT 29h) and the keyboard hook (INT 16h): the
// road of one typed character, the carriage return restore, the colour
// restore, and registers passed through exactly.
#include "support/drawing_pc.h"

namespace vk {
namespace {

TEST(ConsoleHook, TypedCharacterIsWrittenAndTheCursorFollowsOnTheNextTick) {
  DrawingPc v;
  v.install();
  v.m().interrupt(0x29, Regs{});  // nothing special about a first character
  for (char c : std::string("C:\\>")) {
    Regs r;
    r.ax = uint8_t(c);
    v.m().interrupt(0x29, r);
  }
  int row = v.m().cursor_row();
  ASSERT_EQ(v.m().cursor_col(), 5);
  v.m().tick(2);
  ASSERT_EQ(v.m().cell_char(row, 5), 0xFF);

  v.m().clear_trace();
  Regs d;
  d.ax = 'd';
  v.m().interrupt(0x29, d);
  bool teletype = false;
  for (const auto& call : v.m().trace())
    if (call.vec == 0x10 && call.in.ax == 0x0E64) teletype = true;
  EXPECT_TRUE(teletype) << "written through INT 10h AH=0Eh";
  EXPECT_EQ(v.m().cell_char(row, 5), 'd');
  EXPECT_EQ(v.m().cursor_col(), 6);
  EXPECT_EQ(v.var8("dos_flag"), 0);

  v.m().tick();
  EXPECT_EQ(v.m().cell_char(row, 5), 'd');
  EXPECT_EQ(v.m().cell_char(row, 6), 0xFF);
  EXPECT_EQ(v.var8("character"), ' ');
}

TEST(ConsoleHook, CarriageReturnPutsTheCoveredCharacterBackBeforeTheCursorLeaves) {
  DrawingPc v;
  v.install_over(4, 6, 'x');
  ASSERT_EQ(v.m().cell_char(4, 6), 0xFF);
  Regs cr;
  cr.ax = 0x0D;
  v.m().interrupt(0x29, cr);
  EXPECT_EQ(v.m().cell_char(4, 6), 'x');
  EXPECT_EQ(v.m().cursor_col(), 0);
  v.m().tick();
  EXPECT_EQ(v.m().cell_char(4, 0), 0xFF);
  EXPECT_EQ(v.m().cell_char(4, 6), 'x');
}

// The tracked cell is away from the BIOS cursor here, so that what the
// hook does to it is not overwritten by the character's own output.
TEST(ConsoleHook, ColourComesBackWhileTheForegroundShowsTheCursorColour) {
  struct Case { uint8_t attr, cell_char, cell_attr, al, want_char, want_attr; };
  const Case cases[] = {
      {0x0C, 0xFF, 0x1C, 'A', 0xFF, 0x17},   // only the colour for an ordinary character
      {0x0C, 'q', 0x1C, 'A', 'q', 0x17},     // the cell need not hold the cursor character
      {0x0C, 0xFF, 0x1E, 'A', 0xFF, 0x1E},
      {0x0C, 0xFF, 0x1C, 0x0D, 'k', 0x17},   // carriage return: character and colour
      {0x00, 0xFF, 0x1C, 0x0D, 'k', 0x1C},   // no cursor colour: attribute untouched
      {0x00, 'q', 0x1C, 0x0D, 'q', 0x1C},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "attr " << int(c.attr) << " cell " << int(c.cell_char) << "/"
                                    << int(c.cell_attr) << " AL " << int(c.al));
    DrawingPc v;
    v.install();
    v.draw_at(3, 30);
    v.m().set_cursor(20, 0);  // where the character goes, no tick since
    v.set_var8("attr", c.attr);
    v.set_var8("old_attr", 0x07);
    v.set_var8("character", 'k');
    v.m().set_cell(3, 30, c.cell_char, c.cell_attr);
    Regs r;
    r.ax = c.al;
    v.m().interrupt(0x29, r);
    EXPECT_EQ(v.m().cell_char(3, 30), c.want_char);
    EXPECT_EQ(v.m().cell_attr(3, 30), c.want_attr);
  }
}

TEST(ConsoleHook, ReturnsEveryRegisterAndFlagAsItCame) {
  DrawingPc v;
  v.install();
  v.draw_at(2, 2);
  for (uint16_t ax : {uint16_t(0x1241), uint16_t(0x000D)}) {
    Regs in = sample_regs(ax);
    Regs out = v.m().interrupt(0x29, in);
    expect_same_regs(out, in);
  }
}

TEST(KeyboardHook, EveryFunctionGivesWhatTheBiosGives) {
  struct Case { const char* name; uint16_t ax, bx; bool key; };
  const Case cases[] = {
      {"read key", 0x0000, 0, true},
      {"key available", 0x0100, 0, true},
      {"no key available", 0x0100, 0, false},
      {"shift state", 0x0200, 0, false},
      {"typematic rate", 0x0305, 0x0105, false},  // not the rate VORTEL sets itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Machine plain;
    DrawingPc v;
    v.install();
    ASSERT_EQ(v.m().vector(0x16), v.own("entry_16"));
    if (c.key) {
      plain.push_key(0x1E61);
      v.m().push_key(0x1E61);
    }
    Regs in = sample_regs(c.ax);
    in.bx = c.bx;
    Regs want = plain.interrupt(0x16, in), got = v.m().interrupt(0x16, in);
    expect_same_regs(got, want);
    if (c.ax == 0x0305) {
      EXPECT_EQ(v.m().typematic().delay, plain.typematic().delay);
      EXPECT_EQ(v.m().typematic().rate, plain.typematic().rate);
    }
    EXPECT_EQ(v.m().keys_pending(), plain.keys_pending());
  }
}

}  // namespace
}  // namespace vk
