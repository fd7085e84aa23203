// The video hook: shape requests of each kind, the inversion of the
// frames, shape reads, character writes, and the calls passed through.
#include "support/drawing_pc.h"

namespace vk {
namespace {

Regs shape(uint16_t cx) {
  Regs r = sample_regs(0x0100);
  r.cx = cx;
  return r;
}

std::vector<uint8_t> flipped(std::vector<uint8_t> t) {
  for (auto& b : t) b ^= 0xFF;
  return t;
}

TEST(VideoHook, EveryShapeRequestReachesTheBiosHiddenAndCommandsTheDrawnCursor) {
  struct Case { uint16_t cx; bool off, tall; };
  const Case cases[] = {
      {0x2000, true, false}, {0x0F00, true, false}, {0x2607, true, false},
      {0x0000, false, false}, {0x0607, false, false}, {0x0006, false, false},
      {0x0007, false, true}, {0x000F, false, true}, {0x0E05, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.cx);
    DrawingPc v;
    v.m().set_cell(5, 10, 'A', 0x1F);
    v.install();
    v.set_var8("attr", 4);
    v.draw_at(5, 10);
    v.set_var8("dos_flag", 3);
    auto tables = v.resident_tables().bytes();
    Regs in = shape(c.cx);
    Regs out = v.m().interrupt(0x10, in);
    expect_same_regs(out, in);
    EXPECT_EQ(v.m().last_shape_request(), 0x2000);
    EXPECT_FALSE(v.m().hw_cursor_visible());
    EXPECT_EQ(v.var8("old_cur_top"), c.cx >> 8);
    EXPECT_EQ(v.var8("old_cur_bottom"), c.cx & 0xFF);
    EXPECT_EQ(v.var8("dos_flag"), c.off ? 4 : 0);
    EXPECT_EQ(v.var8("inverted"), c.tall ? 1 : 0);
    EXPECT_EQ(v.resident_tables().bytes(), c.tall ? flipped(tables) : tables);
    // Off takes the cursor away at once, colour included.
    EXPECT_EQ(v.m().cell_char(5, 10), c.off ? 'A' : 0xFF);
    EXPECT_EQ(v.m().cell_attr(5, 10), c.off ? 0x1F : 0x14);
  }
}

TEST(VideoHook, InversionFollowsTallAndShortShapesOnce) {
  DrawingPc v;
  v.install();
  v.m().tick();
  auto plain = v.resident_tables().bytes();
  struct Step { uint16_t cx; uint8_t invert_ok; bool inverted; };
  const Step steps[] = {
      {0x0007, 1, true},  {0x0007, 1, true},  {0x0006, 1, false}, {0x000D, 1, true},
      {0x0E05, 1, false}, {0x0007, 0, false}, {0x000F, 1, true},  {0x0607, 0, true},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << std::hex << s.cx << " invert_ok " << int(s.invert_ok));
    v.set_var8("invert_ok", s.invert_ok);
    v.m().interrupt(0x10, shape(s.cx));
    EXPECT_EQ(v.var8("inverted"), s.inverted ? 1 : 0);
    EXPECT_EQ(v.resident_tables().bytes(), s.inverted ? flipped(plain) : plain);
  }
}

TEST(VideoHook, CursorOffHoldsTheDrawingUntilAVisibleShapeOrAConsoleWrite) {
  DrawingPc v;
  v.install_over(5, 10, 'A');
  for (int release = 0; release < 2; release++) {
    SCOPED_TRACE(release ? "console write" : "visible shape");
    v.m().interrupt(0x10, shape(0x2000));
    EXPECT_EQ(v.m().cell_char(5, 10), 'A');
    v.m().tick(2);
    EXPECT_EQ(v.m().cell_char(5, 10), 'A');
    if (release) {
      Regs nul;
      nul.ax = 0x0007;  // BEL: the cursor stays where it is
      v.m().interrupt(0x29, nul);
    } else {
      v.m().interrupt(0x10, shape(0x0607));
    }
    EXPECT_EQ(v.var8("dos_flag"), 0);
    v.m().tick();
    EXPECT_EQ(v.m().cell_char(5, 10), 0xFF);
  }
}

// A full-screen program that hides the cursor right after VORTEL is
// installed, before the first tick, or before a font change: the pause
// tick's own shape request must not switch the drawn cursor on over its
// screen.  A mode set that shows the BIOS's cursor still brings it back.
TEST(VideoHook, CursorOffOutlastsTheFirstTickAndAFontChange) {
  for (bool font_change : {false, true}) {
    SCOPED_TRACE(font_change ? "font change" : "first tick");
    DrawingPc v;
    v.m().set_cell(5, 10, 'A', 0x07);
    v.install();
    v.m().set_cursor(5, 10);
    if (font_change) v.m().tick(2);
    v.m().interrupt(0x10, shape(0x2000));
    if (font_change) {
      v.m().load_font(8);
      v.m().interrupt(0x10, shape(0x2000));  // the program hides the cursor the font load showed
    }
    v.m().tick(3);
    EXPECT_EQ(v.m().cell_char(5, 10), 'A');
    EXPECT_FALSE(v.m().hw_cursor_visible());
    Regs read;
    read.ax = 0x0300;
    EXPECT_EQ(v.m().interrupt(0x10, read).cx, 0x2000) << "the program's own shape is reported";
    v.m().interrupt(0x10, shape(0x0607));
    v.m().tick();
    EXPECT_EQ(v.m().cell_char(5, 10), 0xFF);
  }
}

TEST(VideoHook, DosFlagDoesNotWrapAfterManyCursorOffRequests) {
  DrawingPc v;
  v.install();
  v.m().tick(2);
  for (int i = 0; i < 256; i++) v.m().interrupt(0x10, shape(0x2000));  // a wrapping counter would be 0
  EXPECT_NE(v.var8("dos_flag"), 0);
  Regs ch = sample_regs(0x0E41);  // a write in that state raises and lowers it again
  uint8_t raised = v.var8("dos_flag");
  v.m().interrupt(0x10, ch);
  EXPECT_EQ(v.var8("dos_flag"), raised);
  v.m().interrupt(0x10, shape(0x0607));
  EXPECT_EQ(v.var8("dos_flag"), 0);
}

TEST(VideoHook, ShapeReadAnswersTheLastRequestedShapeWithTheBiosPosition) {
  DrawingPc v;
  v.install();
  v.m().tick();  // the tick's own request: 08h/09h
  v.m().set_cursor(7, 33);
  Regs in = sample_regs(0x0300);
  in.bx = 0x0000;
  Regs out = v.m().interrupt(0x10, in);
  EXPECT_EQ(out.cx, 0x0809);
  EXPECT_EQ(out.dx, 0x0721);
  v.m().interrupt(0x10, shape(0x0007));
  out = v.m().interrupt(0x10, in);
  EXPECT_EQ(out.cx, 0x0007);
  EXPECT_EQ(out.dx, 0x0721);
  Regs expect = in;
  expect.dx = out.dx;
  expect_same_regs(out, expect, false);
}

TEST(VideoHook, CharacterWritesRaiseDosFlagOnlyForTheirDuration) {
  for (uint16_t ax : {uint16_t(0x0E41), uint16_t(0x0942), uint16_t(0x0A43)}) {
    for (uint8_t flag : {0, 1}) {
      SCOPED_TRACE(testing::Message() << std::hex << ax << " dos_flag " << int(flag));
      DrawingPc v;
      v.install();
      v.m().set_cursor(9, 9);
      v.m().tick(2);
      v.set_var8("dos_flag", flag);
      v.m().clear_trace();
      Regs in = sample_regs(ax);
      in.bx = 0x0007;
      in.cx = 1;
      Regs out = v.m().interrupt(0x10, in);
      expect_same_regs(out, in);
      EXPECT_EQ(v.var8("dos_flag"), flag);
      ASSERT_FALSE(v.m().trace().empty());
      EXPECT_EQ(v.m().trace().back().in.ax, ax) << "the BIOS got the caller's registers";
      EXPECT_EQ(v.m().trace().back().in.dx, in.dx);
      EXPECT_EQ(v.m().cell_char(9, 9), ax & 0xFF);
    }
  }
}

// The BIOS works with interrupts enabled: ticks that come while it writes
// find dos_flag raised and leave the screen and the glyph alone.  The
// callers have interrupts off, so a tick can only come inside the BIOS.
TEST(VideoHook, TicksDuringACharacterWriteDoNotDraw) {
  DrawingPc v;
  v.install_over(9, 9, 'A');
  uint8_t frame = v.var8("cur_char_num");
  uint64_t ticks = v.m().ticks_delivered();
  v.m().set_tick_every(400);  // longer than a tick, shorter than a few writes
  Regs in;
  in.ax = 0x0A42;
  in.bx = 0x0007;
  in.cx = 1;
  in.flags = 0x0002;
  for (int i = 0; i < 200 && v.m().ticks_delivered() < ticks + 3; i++) v.m().interrupt(0x10, in);
  v.m().set_tick_every(0);
  ASSERT_GE(v.m().ticks_delivered(), ticks + 3);
  EXPECT_EQ(v.var8("cur_char_num"), frame);
  EXPECT_EQ(v.m().cell_char(9, 9), 'B') << "the written character, not drawn over";
  EXPECT_EQ(v.var8("dos_flag"), 0);
}

TEST(VideoHook, OtherModesWindowsAndOtherFunctionsPassThroughUntouched) {
  struct Case { const char* name; uint8_t mode; uint8_t win; };
  for (const Case c : {Case{"mode 12h", 0x12, 0}, Case{"Windows", 3, 1}}) {
    SCOPED_TRACE(c.name);
    DrawingPc v;
    v.install();
    v.m().tick(2);
    if (c.mode != 3) v.m().set_video_mode(c.mode);
    v.set_var8("win", c.win);
    auto state = v.m().read(v.addr("old_cur_top"), 1);
    auto tables = v.resident_tables().bytes();
    uint8_t flag = v.var8("dos_flag"), inverted = v.var8("inverted"), bottom = v.var8("old_cur_bottom");
    Regs in = shape(0x0007);
    Regs out = v.m().interrupt(0x10, in);
    EXPECT_EQ(v.m().last_shape_request(), 0x0007);
    expect_same_regs(out, in);
    Regs rd = sample_regs(0x0300);
    rd.bx = 0;
    out = v.m().interrupt(0x10, rd);
    EXPECT_EQ(out.cx, 0x0007) << "the BIOS's own answer";
    EXPECT_EQ(v.m().read(v.addr("old_cur_top"), 1), state);
    EXPECT_EQ(v.var8("old_cur_bottom"), bottom);
    EXPECT_EQ(v.var8("dos_flag"), flag);
    EXPECT_EQ(v.var8("inverted"), inverted);
    EXPECT_EQ(v.resident_tables().bytes(), tables);
  }
  // A function the hook does not handle reaches the BIOS as it was called.
  DrawingPc v;
  v.install();
  v.m().clear_trace();
  Regs in = sample_regs(0x0200);
  in.bx = 0;
  in.dx = 0x0304;
  v.m().interrupt(0x10, in);
  ASSERT_FALSE(v.m().trace().empty());
  const Regs& got = v.m().trace().back().in;
  EXPECT_EQ(got.ax, in.ax);
  EXPECT_EQ(got.dx, in.dx);
  EXPECT_EQ(got.si, in.si);
  EXPECT_EQ(got.ds, in.ds);
  EXPECT_EQ(v.m().cursor_row(), 3);
  EXPECT_EQ(v.m().cursor_col(), 4);
}

}  // namespace
}  // namespace vk
