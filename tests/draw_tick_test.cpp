// The tick handler: the first tick's pause, the frame sequence, following
// the cursor, the clean-up above and below, the colour rule, the glyph for
// every kind of character height, and the paths that draw nothing.
#include <functional>

#include "support/drawing_pc.h"
#include "support/vortel_texts.h"

namespace vk {
namespace {

TEST(Tick, FirstTickPausesWithAHiddenShapeThenDrawsFrameOne) {
  DrawingPc v;
  v.m().set_cell(5, 10, 'A', 0x1E);
  v.install();
  v.m().set_cursor(5, 10);
  Glyph slot = v.m().glyph(0xFF), a = v.m().glyph('A');
  int requests = v.m().shape_requests();

  v.m().tick();
  EXPECT_EQ(v.m().cell_char(5, 10), 'A');
  EXPECT_EQ(v.m().glyph(0xFF), slot);
  EXPECT_EQ(v.m().shape_requests(), requests + 1);
  EXPECT_EQ(v.m().last_shape_request(), 0x2000);
  EXPECT_FALSE(v.m().hw_cursor_visible());
  EXPECT_EQ(v.var8("old_mode"), 16);
  EXPECT_EQ(v.var8("old_cur_top"), 0x08);
  EXPECT_EQ(v.var8("old_cur_bottom"), 0x09);
  EXPECT_EQ(v.var8("dos_flag"), 0);

  v.m().tick();
  EXPECT_EQ(v.m().cell_char(5, 10), 0xFF);
  EXPECT_EQ(v.m().cell_attr(5, 10), 0x1E);
  EXPECT_EQ(v.var8("character"), 'A');
  EXPECT_EQ(v.var8("old_attr"), 0x0E);
  EXPECT_EQ(v.var8("cur_char_num"), 1);
  EXPECT_EQ(v.m().glyph(0xFF), composed(slot, a, v.frame(1, true), 16));
  EXPECT_EQ(v.m().shape_requests(), requests + 1) << "no request once the height is known";
}

TEST(Tick, FramesRunFromZeroToSizeOnePerTick) {
  struct Case { uint8_t size; std::vector<int> frames; };
  const Case cases[] = {
      {5, {1, 2, 3, 4, 5, 0, 1}},
      {0, {0, 0, 0}},
      {2, {1, 2, 0, 1}},
      {12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}},  // past the tables: held to their last frame
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.size));
    DrawingPc v;
    v.m().set_cell(3, 3, 'H', 0x07);
    v.install();
    v.set_var8("size", c.size);
    v.m().set_cursor(3, 3);
    v.m().tick();
    Glyph h = v.m().glyph('H');
    for (int f : c.frames) {
      Glyph before = v.m().glyph(0xFF);
      v.m().tick();
      ASSERT_EQ(v.var8("cur_char_num"), f);
      EXPECT_EQ(v.m().glyph(0xFF), composed(before, h, v.frame(f, true), 16));
      EXPECT_EQ(v.m().cell_char(3, 3), 0xFF);
    }
  }
}

TEST(Tick, CursorMoveGivesTheOldCellBackAndDrawsTheNewInTheSameTick) {
  DrawingPc v;
  v.m().set_cell(5, 10, 'A', 0x1F);
  v.m().set_cell(5, 11, 'B', 0x2E);
  v.m().set_cell(5, 12, 0xFF, 0x07);   // a program's own FFh where the cursor lands
  v.install();
  v.set_var8("attr", 4);
  v.draw_at(5, 10);
  EXPECT_EQ(v.m().cell_attr(5, 10), 0x14);

  v.m().set_cursor(5, 11);
  v.m().tick();
  EXPECT_EQ(v.m().cell_char(5, 10), 'A');
  EXPECT_EQ(v.m().cell_attr(5, 10), 0x1F);
  EXPECT_EQ(v.m().cell_char(5, 11), 0xFF);
  EXPECT_EQ(v.m().cell_attr(5, 11), 0x24);
  EXPECT_EQ(v.var8("character"), 'B');

  // Landing on a program's own FFh captures nothing: the glyph keeps
  // showing the last covered character, and the cell keeps its FFh when the
  // cursor leaves (it was never drawn there).
  v.m().set_cursor(5, 12);
  Glyph before = v.m().glyph(0xFF), b = v.m().glyph('B');
  v.m().tick();
  EXPECT_EQ(v.m().cell_char(5, 11), 'B');
  EXPECT_EQ(v.var8("character"), 'B');
  EXPECT_EQ(v.m().glyph(0xFF), composed(before, b, v.frame(v.var8("cur_char_num"), true), 16));
  v.m().set_cursor(5, 13);
  v.m().tick();
  EXPECT_EQ(v.m().cell_char(5, 12), 0xFF);
  EXPECT_EQ(v.m().cell_char(5, 13), 0xFF) << "drawn on the next cell";
}

// A scroll of one row around the BIOS (rows moved whole, as a DOS shell
// writing the screen itself does) carries the cursor character into the
// cell above or below the tracked one: it gets the covered character and
// colour back.  (A cursor on row 0 has no row above to recognise it by
// after a scroll down.)  Above row 0 the offset wraps to B800:FF74h, past the
// window: bait that a missing bound would take for a cursor character.  A
// program's own FFh that the scroll brings into the tracked cell leaves that
// cell looking as drawn as before: the carried one is still found.
TEST(Tick, CursorCharactersCarriedAboveOrBelowAreCleanedUp) {
  struct Case { const char* name; int row, by; bool own_ff_follows = false; };
  for (const Case c : {Case{"middle, up", 5, -1}, Case{"middle, down", 5, 1}, Case{"top row, up: carried off the screen", 0, -1},
                       Case{"bottom row, up", 24, -1}, Case{"middle, up, a program's FFh into the cell", 5, -1, true},
                       Case{"middle, down, a program's FFh into the cell", 5, 1, true}}) {
    SCOPED_TRACE(c.name);
    DrawingPc v;
    for (int r = 0; r < 25; r++)
      for (int col = 0; col < 20; col++) v.m().set_cell(r, col, uint8_t('a' + (r * 3 + col) % 26), 0x07);
    v.m().set_cell(c.row, 10, 'Q', 0x1A);
    if (c.own_ff_follows) v.m().set_cell(c.row - c.by, 10, 0xFF, 0x07);
    v.install();
    v.set_var8("attr", 0x0C);
    v.draw_at(c.row, 10);
    const uint32_t bait = kText + 0xFF74;
    v.m().wr16(bait, 0x3CFF);
    std::vector<uint16_t> rows(25 * 80);
    for (int i = 0; i < 25 * 80; i++) rows[i] = v.m().rd16(kText + i * 2);
    for (int r = 0; r < 25; r++) {
      const int from = r - c.by;
      for (int col = 0; col < 80; col++)
        v.m().wr16(kText + (r * 80 + col) * 2, from >= 0 && from < 25 ? rows[from * 80 + col] : 0x0720);
    }
    v.m().tick();
    if (c.row + c.by >= 0) EXPECT_EQ(v.m().rd16(kText + ((c.row + c.by) * 80 + 10) * 2), 0x1A00 | 'Q');
    EXPECT_EQ(v.m().rd16(bait), 0x3CFF);
    EXPECT_EQ(v.m().cell_char(c.row, 10), 0xFF) << "the cursor itself stays";
  }
}

TEST(Tick, ColourRuleByBackground) {
  struct Case { uint8_t attr, before, after; };
  const Case cases[] = {
      {4, 0x1F, 0x14}, {4, 0x47, 0x47}, {4, 0xC7, 0xC4}, {15, 0x8F, 0x8F},
      {0, 0x1F, 0x1F}, {0, 0xC7, 0xC7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "attr " << int(c.attr) << " cell " << std::hex << int(c.before));
    DrawingPc v;
    v.m().set_cell(2, 2, 'z', c.before);
    v.m().set_cell(2, 3, 'y', 0x00);
    v.install();
    v.set_var8("attr", c.attr);
    v.draw_at(2, 2);
    EXPECT_EQ(v.m().cell_attr(2, 2), c.after);
    EXPECT_EQ(v.var8("old_attr"), c.before & 0x0F);
    v.m().set_cursor(2, 3);
    v.m().tick();
    EXPECT_EQ(v.m().cell_attr(2, 2), c.before) << "the restore gives the colour back";
  }
}

TEST(Tick, GlyphCompositionForEveryKindOfHeight) {
  // 16 takes a 16-row frame; every other height an 8-row one over the
  // bottom rows; heights above 32 are composed as 32.
  for (int h : {16, 14, 8, 9, 19, 6, 32, 40}) {
    SCOPED_TRACE(h);
    DrawingPc v;
    v.m().set_cell(7, 7, 'g', 0x07);
    v.install("/254");
    v.allow_glyph(254);
    v.draw_at(7, 7);
    v.m().wr8(0x485, uint8_t(h));
    v.m().tick();  // the pause for the new height
    Glyph before = v.m().glyph(254), covered = v.m().glyph('g'), next = v.m().glyph(255);
    v.m().tick();
    int f = v.var8("cur_char_num");
    EXPECT_EQ(v.m().glyph(254), composed(before, covered, v.frame(f, h == 16), h));
    EXPECT_EQ(v.m().glyph(255), next) << "nothing past the slot";
  }
}

Regs video(uint16_t ax, uint16_t cx = 0) {
  Regs r{};
  r.ax = ax;
  r.cx = cx;
  return r;
}

// A still cursor whose frame does not change: the glyph slot already holds
// what the tick would compose, so the tick leaves the VGA alone (the ROM's
// end of interrupt to the PIC is no part of it).
TEST(Tick, HeldFrameTouchesNoPort) {
  struct Case { const char* what; const char* words; uint8_t size; bool keys; };
  const Case cases[] = {
      {"idle wait, keys typed", "/I:2", 5, true},
      {"frame hold", "/R:9", 5, false},
      {"one frame", "", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DrawingPc v;
    v.m().set_cell(4, 4, 'q', 0x07);
    v.install(c.words);
    v.set_var8("size", c.size);
    v.draw_at(4, 4);
    v.m().tick();
    int held = 0;
    for (int i = 0; i < 6; i++) {
      if (c.keys) v.m().wr16(0x41C, uint16_t(v.m().rd16(0x41C) + 2));
      int frame = v.var8("cur_char_num");
      Glyph slot = v.m().glyph(0xFF);
      v.m().clear_port_writes();
      v.m().tick();
      if (v.var8("cur_char_num") != frame) continue;
      held++;
      for (const auto& w : v.m().port_writes())
        EXPECT_FALSE(w.port >= 0x3C0 && w.port <= 0x3DF) << "tick " << i << ": port " << std::hex << w.port;
      EXPECT_EQ(v.m().glyph(0xFF), slot);
      EXPECT_EQ(v.m().cell_char(4, 4), 0xFF);
    }
    EXPECT_GE(held, 4);
  }
}

// A cursor file whose frames show the pictures `pictures` names, in order
// (frames with the same letter look alike).
Bytes file_of_pictures(const std::string& pictures) {
  Bytes b{uint8_t(pictures.size())};
  for (char p : pictures)
    for (int r = 0; r < 16; r++) b.push_back(row16(p - 'A', r));
  for (char p : pictures)
    for (int r = 0; r < 8; r++) b.push_back(row8(p - 'A', r));
  return b;
}

std::vector<int> aliases(Pc& v) {
  std::vector<int> a;
  for (int f = 0; f < 10; f++) a.push_back(v.m().rd8(v.addr("frame_alias") + f));
  return a;
}

// Frames that look alike under other numbers (a blinking cursor repeats its
// frames): each start works out which frame each one repeats, the first
// start in its own tables, a second start through FD02h; the tick that
// moves between two such frames leaves the VGA alone, as a held frame does,
// one that moves to another picture composes, and the slot always holds the
// frame shown.  A row stored forgets the aliases.
TEST(Tick, FramesThatLookAlikeTouchNoPort) {
  DrawingPc v;
  v.m().set_cell(4, 4, 'q', 0x07);
  v.write_file("BLINK.CUR", file_of_pictures("AABAB"));
  v.install("BLINK.CUR");
  EXPECT_EQ(aliases(v), (std::vector<int>{0, 0, 2, 0, 2, 5, 6, 6, 6, 6})) << "5 built in, 6-9 blank";
  v.draw_at(4, 4);
  v.m().tick(3);
  const Glyph covered = v.m().glyph('q');
  for (int i = 0; i < 12; i++) {
    const int from = v.var8("cur_char_num");
    v.m().clear_port_writes();
    v.m().tick();
    const int to = v.var8("cur_char_num");
    bool vga = false;
    for (const auto& w : v.m().port_writes()) vga |= w.port >= 0x3C0 && w.port <= 0x3DF;
    const char* look = "AABAB";
    EXPECT_EQ(vga, look[from] != look[to]) << "tick " << i << ": frame " << from << " -> " << to;
    EXPECT_EQ(v.m().glyph(0xFF), composed(covered, covered, v.frame(to, true), 16)) << "tick " << i;
  }

  v.write_file("TWO.CUR", file_of_pictures("ACCA"));
  v.start("TWO.CUR");
  EXPECT_EQ(aliases(v), (std::vector<int>{0, 1, 1, 0, 4, 5, 6, 6, 6, 6}));
  v.mux(MUX_SET_FRAME, MUX_FRAME_ROW8, 0x0203, 0x5A);  // a row of frame 2: it may no longer look like frame 1
  EXPECT_EQ(aliases(v), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// Every shape request VORTEL makes of the BIOS passes AL = the video mode,
// as some 386 BIOSes lock up on AH=01h with any other AL: the start's own,
// the tick's for a new height, for a mode set and for page 1, a program's
// request passed on hidden, and switching off, on and removal.
TEST(Tick, ShapeRequestsToTheBiosCarryTheVideoMode) {
  DrawingPc v;
  v.install();
  v.m().tick(3);
  v.m().load_font(8);
  v.m().tick(2);
  v.m().load_font(16);
  v.m().tick(2);
  v.m().interrupt(0x10, video(0x0003));  // mode set: the hardware cursor shows, the tick hides it
  v.m().tick(2);
  v.m().interrupt(0x10, video(0x0501));  // page 1: the tick shows the hardware cursor there
  v.m().tick(2);
  v.m().interrupt(0x10, video(0x0500));
  v.m().tick(2);
  v.m().interrupt(0x10, video(0x0103, 0x0607));
  v.start("/OFF");
  v.start("/ON");
  v.m().tick(2);
  v.start("/U");
  EXPECT_GE(v.m().shape_requests(), 8);
  EXPECT_EQ(v.m().shape_requests_with_wrong_al(), 0);
}

// 'q' under the cursor, drawn and held at frame 0 (size 0) for a tick.
void held_over_q(Pc& v) {
  v.m().set_cell(4, 4, 'q', 0x07);
  v.install();
  v.set_var8("size", 0);
  v.draw_at(4, 4);
  v.m().tick();
}

// The cursor's glyph slot overwritten with what no frame gives; returns it.
Glyph spoil_slot(Pc& v) {
  Glyph spoilt = v.m().glyph(0xFF);
  for (auto& b : spoilt) b ^= 0x5A;
  v.m().set_glyph(0xFF, spoilt);
  return spoilt;
}

// Every path that changes what the slot should hold, or may have written
// the font, has the next drawing tick compose it again: the slot spoilt
// beforehand shows whether it did.  A font written behind our back with
// none of them gets the glyph back within 18 ticks.
TEST(Tick, StaleGlyphIsComposedAgain) {
  struct Case { const char* what; std::function<void(Pc&)> act; int ticks; };
  const Case cases[] = {
      {"frame row stored", [](Pc& v) { v.mux(MUX_SET_FRAME, MUX_FRAME_ROW16, 0x0005, v.frame(0, true)[5]); }, 1},
      {"frames inverted by a tall shape", [](Pc& v) { v.m().interrupt(0x10, video(0x0100, 0x000F)); }, 1},
      {"switched off and on", [](Pc& v) { v.mux(MUX_OFF); v.mux(MUX_ON); }, 2},
      {"user font loaded, AX=1100h", [](Pc& v) { v.m().interrupt(0x10, video(0x1100)); }, 1},
      {"page selected, AH=05h", [](Pc& v) { v.m().interrupt(0x10, video(0x0500)); }, 1},
      {"font loaded at the same height", [](Pc& v) { v.m().interrupt(0x10, video(0x1114)); }, 2},
      {"new height and back", [](Pc& v) { v.m().load_font(8); v.m().tick(2); v.m().load_font(16); }, 2},
      {"mode set, AH=00h", [](Pc& v) { v.m().interrupt(0x10, video(0x0003)); }, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DrawingPc v;
    held_over_q(v);
    c.act(v);
    const Glyph spoilt = spoil_slot(v);
    v.m().set_cell(4, 4, 'q', 0x07);  // a mode set clears the screen and puts the cursor home
    v.m().set_cursor(4, 4);
    v.m().tick(c.ticks);
    Glyph covered = v.m().glyph(v.var8("character"));
    EXPECT_EQ(v.var8("character"), 'q');
    EXPECT_EQ(v.m().cell_char(4, 4), 0xFF);
    EXPECT_EQ(v.m().glyph(0xFF), composed(spoilt, covered, v.frame(0, true), 16));
  }

  DrawingPc v;
  held_over_q(v);
  const Glyph good = v.m().glyph(0xFF), spoilt = spoil_slot(v);
  v.m().tick();
  EXPECT_EQ(v.m().glyph(0xFF), spoilt) << "a held tick does not compose";
  int ticks = 1;
  auto rows16 = [](const Glyph& g) { return std::vector<uint8_t>(g.begin(), g.begin() + 16); };
  while (ticks < 18 && rows16(v.m().glyph(0xFF)) != rows16(good)) {
    v.m().tick();
    ticks++;
  }
  EXPECT_EQ(rows16(v.m().glyph(0xFF)), rows16(good)) << "after " << ticks << " ticks";
}

TEST(Tick, HeightChangePausesOneTickThenUsesTheOtherTable) {
  DrawingPc v;
  v.install_over(1, 1, 'k');
  v.set_var8("dos_flag", 2);   // switched off by a program: the new height switches it on
  int requests = v.m().shape_requests();
  v.m().load_font(8);
  v.m().set_cursor(1, 1);
  v.m().tick();
  EXPECT_EQ(v.m().shape_requests(), requests + 1);
  EXPECT_EQ(v.m().last_shape_request(), 0x2000);
  EXPECT_EQ(v.var8("dos_flag"), 0);
  EXPECT_EQ(v.var8("old_mode"), 8);
  Glyph before = v.m().glyph(0xFF);
  v.m().tick();
  Glyph covered = v.m().glyph(v.var8("character"));  // the font load may have cleared the screen
  EXPECT_EQ(v.m().glyph(0xFF), composed(before, covered, v.frame(v.var8("cur_char_num"), false), 8));
}

TEST(Tick, RaisedDosFlagOnlyTracks) {
  DrawingPc v;
  v.m().set_cell(5, 10, 'A', 0x07);
  v.m().set_cell(5, 11, 'B', 0x07);
  v.install();
  v.draw_at(5, 10);
  v.set_var8("dos_flag", 1);
  uint8_t frame = v.var8("cur_char_num");
  Glyph g = v.m().glyph(0xFF);
  v.m().set_cursor(5, 11);
  v.m().tick();
  EXPECT_EQ(v.m().cell_char(5, 10), 'A');
  EXPECT_EQ(v.var8("cursor_col"), 11);
  EXPECT_EQ(v.m().cell_char(5, 11), 'B');
  EXPECT_EQ(v.var8("cur_char_num"), frame);
  EXPECT_EQ(v.m().glyph(0xFF), g);
  v.set_var8("dos_flag", 0);
  v.m().tick();
  EXPECT_EQ(v.m().cell_char(5, 11), 0xFF);
}

TEST(Tick, GraphicsModeAndWindowsDrawNothing) {
  {
    SCOPED_TRACE("mode 12h");
    DrawingPc v;
    v.install();
    v.m().set_video_mode(0x12);
    v.m().tick(2);
    Glyph g = v.m().glyph(0xFF);
    auto screen = v.m().read(kText, 4000);
    v.m().wr8(0x485, 14);  // the height still counts: the request passes unchanged
    v.set_var8("dos_flag", 1);
    v.m().tick(2);
    EXPECT_EQ(v.m().last_shape_request(), 0x0809);
    EXPECT_EQ(v.var8("dos_flag"), 0);
    EXPECT_EQ(v.var8("old_mode"), 14);
    EXPECT_EQ(v.m().glyph(0xFF), g);
    EXPECT_EQ(v.m().read(kText, 4000), screen);
  }
  {
    SCOPED_TRACE("Windows");
    DrawingPc v;
    v.install_over(5, 10, 'A');
    v.set_var8("win", 1);
    v.m().load_font(8);
    v.m().set_cell(5, 10, 'A', 0x07);
    v.m().set_cursor(6, 0);
    auto vars = v.m().read(v.addr("cursor_row"), 2);
    uint8_t frame = v.var8("cur_char_num");
    Glyph g = v.m().glyph(0xFF);
    v.m().tick(3);
    EXPECT_EQ(v.m().read(v.addr("cursor_row"), 2), vars);
    EXPECT_EQ(v.var8("old_mode"), 16);
    EXPECT_EQ(v.var8("cur_char_num"), frame);
    EXPECT_EQ(v.m().glyph(0xFF), g);
    EXPECT_EQ(v.m().cell_char(5, 10), 'A');
    EXPECT_EQ(v.m().cell_char(6, 0), ' ');
  }
}

// Before the first drawing tick the tracked position is FFh, FFh. With 40
// columns its cells (B800:5160h, 51AEh, 51FCh) lie inside the window, in
// memory of another page: nothing may read them as the cursor's.
TEST(Tick, UntrackedPositionNamesNoCell) {
  DrawingPc v;
  v.install();
  v.m().set_video_mode(1);
  ASSERT_EQ(v.m().columns(), 40);
  for (uint32_t off : {0x5160u, 0x51AEu, 0x51FCu}) v.m().wr16(kText + off, 0x1EFF);
  v.allow_text_window();  // the whole window: only the bytes are checked
  Regs off;
  off.ax = 0x0100;
  off.cx = 0x2000;
  v.m().interrupt(0x10, off);
  Regs cr;
  cr.ax = 0x0D;
  v.m().interrupt(0x29, cr);
  v.m().set_cursor(0, 0);
  v.m().tick(2);
  for (uint32_t off : {0x5160u, 0x51AEu, 0x51FCu}) EXPECT_EQ(v.m().rd16(kText + off), 0x1EFF) << std::hex << off;
  EXPECT_EQ(v.m().cell_char(0, 0), 0xFF);
}

// Installation hooks INT 1Ch before INT 10h. A tick that comes in between
// must not hand its shape request to the BIOS, which would show a cursor:
// the driver counts as switched off, and the tick only chains, until
// installation has hooked every vector.
TEST(Tick, TickWaitsUntilTheVideoHookIsInPlace) {
  DrawingPc v;
  v.m().set_cell(5, 10, 'A', 0x07);
  v.install();
  EXPECT_EQ(v.var8("switched_off"), 0) << "cleared by installation once every vector is hooked";
  v.set_var8("switched_off", 1);
  int requests = v.m().shape_requests();
  v.m().set_cursor(5, 10);
  v.m().tick(3);
  EXPECT_EQ(v.m().shape_requests(), requests);
  EXPECT_EQ(v.var8("old_mode"), 0);
  EXPECT_EQ(v.m().cell_char(5, 10), 'A');
  v.set_var8("switched_off", 0);
  v.m().tick(2);
  EXPECT_EQ(v.m().last_shape_request(), 0x2000);
  EXPECT_EQ(v.m().cell_char(5, 10), 0xFF);
}

}  // namespace
}  // namespace vk
