// VORTEL's INT 2Fh interface as other programs see it: the FDh requests and
// what comes back, the Windows broadcasts, switching off and on with their
// ownership tests, and removal that gives the machine back as it was.
#include "support/pc.h"
#include "support/vortel_texts.h"

namespace vk {
namespace {

int calls_at_rom(const Machine& m, uint8_t vec, uint16_t ax) {
  int n = 0;
  for (const auto& c : m.trace())
    if (c.vec == vec && c.in.ax == ax) n++;
  return n;
}

bool same_regs(const Regs& a, const Regs& b) {
  return a.ax == b.ax && a.bx == b.bx && a.cx == b.cx && a.dx == b.dx && a.si == b.si && a.di == b.di &&
         a.bp == b.bp && a.ds == b.ds && a.es == b.es;
}

class Multiplex : public ::testing::Test {
 protected:
  void SetUp() override {
    s.install();
    s.m().clear_trace();
  }
  void TearDown() override { s.expect_no_stray_writes(); }
  Regs with_all(uint16_t ax) {
    Regs in;
    in.ax = ax, in.bx = 0x1111, in.cx = 0x2222, in.dx = 0x3333, in.si = 0x4444, in.di = 0x5555;
    in.bp = 0x6666, in.ds = 0x7777, in.es = 0x8888;
    in.flags = 0x0203;  // CF set
    return in;
  }
  Pc s;
};

TEST_F(Multiplex, InstallCheckAnswersAndEverythingElseComesBackAsPassed) {
  Regs in = with_all(MUX_INSTALL_CHECK);
  Regs out = s.m().interrupt(0x2f, in);
  Regs want = in;
  want.ax = MUX_INSTALLED;
  EXPECT_TRUE(same_regs(out, want));
  EXPECT_TRUE(out.cf());

  // The first number after the last request, and others with AH = FDh.
  for (uint16_t ax : {MUX_SET_RATE + 1, MUX_ID << 8 | 0x80, MUX_ID << 8 | 0xFF}) {
    SCOPED_TRACE(ax);
    in = with_all(ax);
    out = s.m().interrupt(0x2f, in);
    EXPECT_TRUE(same_regs(out, in));
  }
  EXPECT_TRUE(s.m().trace().empty()) << "an FDh request was passed on";

  // Others go on to the previous handler with the caller's registers, and
  // so do Windows' broadcasts, also the ones that set the keyboard rate on
  // the way (INT 16h AX=0305h, with its own BX) before the pass-on.
  for (uint16_t ax : {0x1234, 0x1605, 0x1609, 0x1606}) {
    SCOPED_TRACE(ax);
    s.m().clear_trace();
    in = with_all(ax);
    s.m().interrupt(0x2f, in);
    ASSERT_FALSE(s.m().trace().empty());
    EXPECT_EQ(s.m().trace().back().vec, 0x2f);
    EXPECT_TRUE(same_regs(s.m().trace().back().in, in));
    EXPECT_EQ(calls_at_rom(s.m(), 0x16, 0x0305), ax == 0x1609 || ax == 0x1606 ? 1 : 0);
  }
}

// FD07h answers in registers only: the segment of the handlers, colour,
// last frame, cursor character, the state flags, the idle wait and ticks
// per frame in SI and the layout version in DI; BP, DS, ES and the flags
// come back as passed.  Raising MUX_STATUS_LAYOUT means a new meaning of
// these registers: this test, KESTLAN's reader (kestlan/resident.cpp) and
// docs/protocol.md follow it.
TEST_F(Multiplex, StatusRequestAnswersTheStateInRegisters) {
  static_assert(MUX_STATUS_LAYOUT == 1, "the registers below are those of status layout 1");
  struct Step { const char* what; uint16_t ax; uint8_t dh; uint16_t si; };
  constexpr uint8_t on = MUX_STATUS_ON, inverts = MUX_STATUS_INVERT_OK, windows = MUX_STATUS_WINDOWS;
  const Step steps[] = {
      {"as installed", 0, on | inverts, 0x0100},
      {"colour and no inversion", MUX_SET_COLOUR, on, 0x0100},
      {"idle wait 5, a frame every 3 ticks", MUX_SET_IDLE, on, 0x0305},
      {"switched off", MUX_OFF, 0, 0x0305},
      {"switched on again", MUX_ON, on, 0x0305},
      {"Windows starts", WIN_ENHANCED_START, on | windows, 0x0305},
      {"Windows ends", WIN_ENHANCED_END, on, 0x0305},
  };
  for (const auto& st : steps) {
    SCOPED_TRACE(st.what);
    if (st.ax == MUX_SET_COLOUR) {
      s.mux(MUX_SET_COLOUR, 0, 14);
      s.mux(MUX_NO_INVERT);
    } else if (st.ax == MUX_SET_IDLE) {
      s.mux(MUX_SET_IDLE, 0, 5);
      s.mux(MUX_SET_RATE, 0, 3);
    } else if (st.ax == WIN_ENHANCED_START || st.ax == WIN_ENHANCED_END) {
      s.m().broadcast_2f(st.ax);
    } else if (st.ax) {
      s.mux(st.ax);
    }
    Regs in = with_all(MUX_STATUS);
    Regs out = s.m().interrupt(0x2f, in);
    EXPECT_EQ(out.ax, MUX_INSTALLED);
    EXPECT_EQ(out.bx, s.psp());
    EXPECT_EQ(out.cl(), st.ax == 0 ? 0 : 14);
    EXPECT_EQ(out.ch(), 5);
    EXPECT_EQ(out.dl(), 0xFF);
    EXPECT_EQ(out.dh(), st.dh);
    EXPECT_EQ(out.si, st.si);
    EXPECT_EQ(out.di, MUX_STATUS_LAYOUT);
    EXPECT_EQ(out.bp, in.bp);
    EXPECT_EQ(out.ds, in.ds);
    EXPECT_EQ(out.es, in.es);
    EXPECT_EQ(out.flags & (flag::kKept | flag::TF), in.flags & (flag::kKept | flag::TF));
  }
  EXPECT_EQ(calls_at_rom(s.m(), 0x2f, MUX_STATUS), 0) << "FD07h was passed on";

  // A tall shape request turns the frames to their inverted look.
  Pc tall;
  tall.install();
  Regs shape;
  shape.ax = 0x0100, shape.cx = 0x000F;
  tall.m().interrupt(0x10, shape);
  EXPECT_EQ(tall.mux(MUX_STATUS).dh(), MUX_STATUS_ON | MUX_STATUS_INVERT_OK | MUX_STATUS_INVERTED);
  tall.expect_no_stray_writes();
}

struct FrameCase {
  const char* name;
  uint16_t bx;
  uint8_t ch, cl;
  int c16_index, c8_index;  // the byte that changes, -1: none
  uint8_t size;             // afterwards (5 before)
};

TEST_F(Multiplex, SetFrameStoresInsideTheTablesOnly) {
  const FrameCase cases[] = {
      {"16-row first byte", MUX_FRAME_ROW16, 0, 0, 0, -1, 5},
      {"16-row last byte", MUX_FRAME_ROW16, 9, 15, 159, -1, 5},
      {"8-row last byte", MUX_FRAME_ROW8, 9, 7, -1, 79, 5},
      {"8-row frame 3 row 2", MUX_FRAME_ROW8, 3, 2, -1, 26, 5},
      {"16-row frame 10", MUX_FRAME_ROW16, 10, 0, -1, -1, 5},
      {"16-row row 16", MUX_FRAME_ROW16, 0, 16, -1, -1, 5},
      {"8-row row 8", MUX_FRAME_ROW8, 0, 8, -1, -1, 5},
      {"8-row FFh FFh", MUX_FRAME_ROW8, 0xFF, 0xFF, -1, -1, 5},
      {"frame 0 its own alias", MUX_FRAME_ALIAS, 0, 0, -1, -1, 5},
      {"unknown table 100h", 0x100, 0, 0, -1, -1, 5},
      {"last frame 9", MUX_LAST_FRAME, 0, 9, -1, -1, 9},
      {"last frame 0", MUX_LAST_FRAME, 0xFF, 0, -1, -1, 0},
      {"last frame 10 is cut to 9", MUX_LAST_FRAME, 0, 10, -1, -1, 9},
      {"last frame FFh is cut to 9", MUX_LAST_FRAME, 0, 0xFF, -1, -1, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s.set_resident_tables(0x00);
    s.set_var8("size", 5);
    Regs in = with_all(MUX_SET_FRAME);
    in.bx = c.bx;
    in.cx = uint16_t(c.ch << 8 | c.cl);
    in.set_dl(0xC3);
    Regs out = s.m().interrupt(0x2f, in);
    EXPECT_TRUE(same_regs(out, in));
    Tables want;
    if (c.c16_index >= 0) want.c16[c.c16_index] = 0xC3;
    if (c.c8_index >= 0) want.c8[c.c8_index] = 0xC3;
    EXPECT_EQ(s.resident_tables(), want);
    EXPECT_EQ(s.var8("size"), c.size);
  }
}

TEST_F(Multiplex, ColourAndNoInversionAreSet) {
  s.mux(MUX_SET_COLOUR, 0, 0x000C);
  EXPECT_EQ(s.var8("attr"), 12);
  s.mux(MUX_NO_INVERT);
  s.mux(MUX_NO_INVERT);
  EXPECT_EQ(s.var8("invert_ok"), 0);
}

TEST_F(Multiplex, FollowsWindowsStartAndEndAndPassesBothOn) {
  s.m().broadcast_2f(0x1605);
  EXPECT_EQ(s.var8("win"), 1);
  EXPECT_EQ(calls_at_rom(s.m(), 0x2f, 0x1605), 1);
  EXPECT_EQ(calls_at_rom(s.m(), 0x16, 0x0305), 0);
  s.m().broadcast_2f(0x1609);
  EXPECT_EQ(s.var8("win"), 0);
  EXPECT_EQ(calls_at_rom(s.m(), 0x2f, 0x1609), 1);
  EXPECT_EQ(calls_at_rom(s.m(), 0x16, 0x0305), 1);
  EXPECT_TRUE(s.m().typematic().set);
}

// ---- switching off and on, removal ----------------------------------------

TEST(SwitchOffAndOn, TakeOutAndPutBackTheDrawingHooks) {
  const std::pair<int, uint16_t> heights[] = {{16, 0x0F10}, {14, 0x0D0E}, {8, 0x0708}};
  for (const auto& [height, shape] : heights) {
    SCOPED_TRACE(height);
    Pc s;
    auto before = s.snapshot();
    s.install();
    s.m().load_font(height);
    auto r = s.start("/OFF");
    EXPECT_EQ(r.exit_code, 0);
    for (const auto& h : kHooks) {
      bool stays = h.vec == 0x16 || h.vec == 0x2f;
      EXPECT_EQ(s.holds_own(h), stays) << std::hex << int(h.vec);
      if (!stays) EXPECT_EQ(s.m().vector(h.vec), before.vectors[h.vec]);
    }
    EXPECT_EQ(s.var8("dos_flag"), 1);
    EXPECT_EQ(s.m().last_shape_request(), shape);
    EXPECT_TRUE(s.m().hw_cursor_visible());

    // A second /OFF finds nothing of ours to take out.
    s.start("/OFF");
    EXPECT_EQ(s.var8("dos_flag"), 1);

    s.m().clear_trace();
    r = s.start("/ON");
    EXPECT_EQ(r.exit_code, 0);
    for (const auto& h : kHooks) EXPECT_TRUE(s.holds_own(h)) << std::hex << int(h.vec);
    EXPECT_EQ(s.var8("dos_flag"), 0);
    EXPECT_EQ(calls_at_rom(s.m(), 0x16, 0x0305), 2);  // the start's own, then FD04h's
    s.expect_no_stray_writes();
  }
}

// A program hooked after VORTEL keeps its hook, and keeps VORTEL in memory.
TEST(SwitchOffAndOn, LeaveAHookOfAProgramLoadedLaterInPlace) {
  for (const auto& foreign : kHooks) {
    SCOPED_TRACE(std::to_string(foreign.vec));
    Pc s;
    s.install();
    char name[3];
    std::snprintf(name, sizeof name, "%02x", foreign.vec);
    s.run_foreign(name);
    const uint32_t foreign_handler = s.m().vector(foreign.vec);
    const uint16_t free_before = s.m().free_paragraphs();

    s.start("/OFF");
    EXPECT_EQ(s.m().vector(foreign.vec), foreign_handler);
    EXPECT_TRUE(s.m().hw_cursor_visible()) << "no cursor at all after /OFF";
    // Our hook under the foreign one never left the chain: all back.
    EXPECT_EQ(s.start("/ON").exit_code, 0);
    EXPECT_EQ(s.m().vector(foreign.vec), foreign_handler);
    for (const auto& h : kHooks)
      if (h.vec != foreign.vec) EXPECT_TRUE(s.holds_own(h)) << std::hex << int(h.vec);

    // Removal is refused: every vector and the memory stay as they are.
    auto vectors_before = s.snapshot().vectors;
    auto r = s.start("/U");
    EXPECT_EQ(r.exit_code, 6);
    EXPECT_EQ(r.console, kBanner + kNotRemoved);
    EXPECT_EQ(s.snapshot().vectors, vectors_before);
    EXPECT_EQ(s.m().free_paragraphs(), free_before);
    EXPECT_EQ(s.mux(MUX_INSTALL_CHECK).ax, MUX_INSTALLED);
    s.expect_no_stray_writes();
  }
}

TEST(Removal, RefusedRequestComesBackWithTheCallersRegisters) {
  Pc s;
  s.install();
  s.run_foreign("2f");
  Regs in;
  in.ax = MUX_REMOVE, in.bx = 0x1234, in.cx = 0x5678, in.dx = 0x9ABC, in.si = 1, in.di = 2, in.bp = 3;
  Regs out = s.m().interrupt(0x2f, in);
  EXPECT_TRUE(same_regs(out, in));
  EXPECT_EQ(s.mux(MUX_INSTALL_CHECK).ax, MUX_INSTALLED);
}

// The release itself is DOS's INT 21h AH=49h, to which the request is
// passed on; the caller still gets every register and its flags back as it
// passed them.
TEST(Removal, GrantedRequestEndsInTheReleaseOfTheBlock) {
  Pc s;
  auto before = s.snapshot();
  s.install();
  s.m().clear_trace();
  Regs in;
  in.ax = MUX_REMOVE, in.bx = 0x1234, in.cx = 0x5678, in.dx = 0x9ABC, in.si = 1, in.di = 2, in.bp = 3, in.ds = 0x4444;
  in.es = 0x5555;
  in.flags = 0x0203;  // carry set: it must come back set
  Regs out = s.m().interrupt(0x2f, in);
  EXPECT_TRUE(same_regs(out, in));
  EXPECT_EQ(out.flags & flag::kArithmetic, in.flags & flag::kArithmetic);
  EXPECT_EQ(calls_at_rom(s.m(), 0x21, 0x4900), 1);
  EXPECT_EQ(s.snapshot().vectors, before.vectors);
  EXPECT_EQ(s.m().free_paragraphs(), before.free);
  s.expect_no_stray_writes();
}

// The remove option switches on first, so that what /OFF took out is ours
// again and the ownership test passes.
TEST(Removal, RemoveOptionAfterOffStillRemoves) {
  Pc s;
  auto before = s.snapshot();
  s.install();
  s.start("/OFF");
  EXPECT_EQ(s.start("/u").exit_code, 0);
  EXPECT_EQ(s.snapshot().vectors, before.vectors);
  EXPECT_EQ(s.m().free_paragraphs(), before.free);
  s.expect_no_stray_writes();
}

// Install, a second start with a cursor file, /OFF, /ON, /U: afterwards the
// machine has the vectors, memory arena and free memory of before the first.
TEST(Removal, GivesBackExactlyTheVectorsAndMemoryOfBeforeInstallation) {
  Pc s;
  s.write_file("THREE.CUR", cursor_file(3, 3));
  auto before = s.snapshot();
  s.install();
  EXPECT_EQ(s.start("THREE.CUR").exit_code, 0);
  EXPECT_EQ(s.start("/OFF").exit_code, 0);
  EXPECT_EQ(s.start("/ON").exit_code, 0);
  EXPECT_EQ(s.start("/UNINSTALL").exit_code, 0);
  auto after = s.snapshot();
  EXPECT_EQ(after.vectors, before.vectors);
  EXPECT_EQ(after.free, before.free);
  EXPECT_EQ(after.mcbs, before.mcbs);
  EXPECT_TRUE(s.m().mcb_chain_ok());
  EXPECT_EQ(s.m().last_shape_request(), 0x0F10);
  EXPECT_TRUE(s.m().hw_cursor_visible());
  EXPECT_NE(s.mux(MUX_INSTALL_CHECK).ax, MUX_INSTALLED);
  s.expect_no_stray_writes();

  // And it installs again from there.
  auto r = s.install();
  EXPECT_EQ(r.exit_code, 0);
}

}  // namespace
}  // namespace vk
