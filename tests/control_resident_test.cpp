// What later starts and requests leave of the resident copy's state: the
// shape a program asked for survives a second start, /OFF and /U give the
// cursor character its own glyph back, frames sent while a tall shape has
// the tables inverted follow the shape, and Windows' end broadcast 1606h
// ends the pause that 1605h began.
#include "support/pc.h"
#include "support/vortel_texts.h"

namespace vk {
namespace {

Regs shape(uint16_t cx) {
  Regs r;
  r.ax = 0x0100;
  r.cx = cx;
  return r;
}

uint16_t shape_read(Machine& m) {
  Regs r;
  r.ax = 0x0300;
  return m.interrupt(0x10, r).cx;
}

// A program that saves the shape (AH=03h) and puts it back (AH=01h with
// what it read) around a second start must find the cursor still drawn.
TEST(ResidentState, SecondStartLeavesTheSavedShapeAndTheDrawingAsTheyWere) {
  Pc s;
  s.install();
  s.allow_drawing();
  s.m().set_cursor(6, 6);
  s.m().tick(2);
  s.m().interrupt(0x10, shape(0x0E0F));
  ASSERT_EQ(shape_read(s.m()), 0x0E0F);
  for (const char* words : {"", "/C:14", "/NOINV"}) {
    SCOPED_TRACE(words);
    s.start(words);
    EXPECT_EQ(shape_read(s.m()), 0x0E0F);
    s.m().interrupt(0x10, shape(shape_read(s.m())));
    EXPECT_EQ(s.var8("dos_flag"), 0);
    s.m().set_cursor(6, 6);
    s.m().tick(2);
    EXPECT_EQ(s.m().cell_char(6, 6), 0xFF) << "no cursor after the save and restore";
    EXPECT_FALSE(s.m().hw_cursor_visible());
  }
  s.expect_no_stray_writes();
}

// With /32 every blank on the screen shows the cursor character's glyph:
// it must be a blank again once VORTEL is off or gone, also when the font
// was loaded again since installation (here an 8-line font).
TEST(ResidentState, OffAndRemovalGiveTheCursorCharacterItsOwnGlyphBack) {
  for (int height : {16, 8}) {
    SCOPED_TRACE(height);
    Pc s;
    s.install("/32");
    s.allow_drawing(32);
    s.m().set_cell(4, 4, 'M', 0x07);
    s.m().set_cursor(4, 4);
    if (height != 16) s.m().load_font(height);
    s.m().tick(3);
    const auto own = s.m().rom_glyph(32, height);
    ASSERT_NE(s.m().glyph(32), own) << "nothing composed";

    s.start("/OFF");
    EXPECT_EQ(s.m().glyph(32), own);
    EXPECT_EQ(s.m().cell_char(4, 4), 'M');
    s.m().tick(3);
    EXPECT_EQ(s.m().glyph(32), own) << "composed while off";

    s.start("/ON");
    s.m().set_cursor(4, 4);
    s.m().tick(3);
    EXPECT_NE(s.m().glyph(32), own) << "/ON did not resume composing";
    EXPECT_EQ(s.m().cell_char(4, 4), 32);

    s.start("/U");
    EXPECT_NE(s.mux(MUX_INSTALL_CHECK).ax, MUX_INSTALLED) << "not removed";
    EXPECT_EQ(s.m().glyph(32), own);
    EXPECT_EQ(s.m().cell_char(4, 4), 'M');
    s.expect_no_stray_writes();
  }
}

// Frames sent while a tall shape has the tables inverted come out plain
// once the shape is short again, as if they had been there from the start.
TEST(ResidentState, FramesSentDuringTheInversionFollowTheShape) {
  Pc s;
  s.write_file("TWO.CUR", cursor_file(2, 2));
  s.install();
  s.allow_drawing();
  s.m().tick();
  s.m().interrupt(0x10, shape(0x0007));
  ASSERT_EQ(s.var8("inverted"), 1);
  s.start("TWO.CUR");
  Tables inverted = s.resident_tables();
  s.m().interrupt(0x10, shape(0x0607));
  ASSERT_EQ(s.var8("inverted"), 0);
  Tables plain = s.resident_tables();
  for (int f = 0; f < 2; f++) {
    for (int r = 0; r < 16; r++) EXPECT_EQ(plain.c16[f * 16 + r], row16(f, r)) << f << "/" << r;
    for (int r = 0; r < 8; r++) EXPECT_EQ(plain.c8[f * 8 + r], row8(f, r)) << f << "/" << r;
  }
  for (size_t i = 0; i < plain.c16.size(); i++) EXPECT_EQ(uint8_t(~inverted.c16[i]), plain.c16[i]);
  s.expect_no_stray_writes();
}

// Standard-mode Windows, and a Windows whose start a driver refused, end
// with 1606h alone: the cursor must come back, with the repeat rate set.
TEST(ResidentState, WindowsEndBroadcast1606hEndsThePause) {
  Pc s;
  s.install();
  s.allow_drawing();
  s.m().set_cursor(8, 8);
  s.m().tick(2);
  s.m().broadcast_2f(0x1605);
  ASSERT_EQ(s.var8("win"), 1);
  s.m().clear_trace();
  s.m().broadcast_2f(0x1606);
  EXPECT_EQ(s.var8("win"), 0);
  int rate_sets = 0, passed_on = 0;
  for (const auto& c : s.m().trace()) {
    rate_sets += c.vec == 0x16 && c.in.ax == 0x0305;
    passed_on += c.vec == 0x2f && c.in.ax == 0x1606;
  }
  EXPECT_EQ(rate_sets, 1);
  EXPECT_EQ(passed_on, 1);
  s.m().set_cursor(9, 9);
  s.m().tick(3);
  EXPECT_EQ(s.m().cell_char(9, 9), 0xFF);
  s.expect_no_stray_writes();
}

}  // namespace
}  // namespace vk
