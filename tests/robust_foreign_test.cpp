// Other resident programs: GUEST.COM hooks INT 10h, 1Ch or 2Fh after
// VORTEL.  "/U" must then remove nothing and leave a working machine,
// "/OFF" and "/ON" must leave the guest's hooks in place, and once the
// guest has left, "/U" must remove VORTEL and give everything back.
#include <algorithm>

#include "support/generated.h"
#include "support/pc.h"
#include "support/vortel_texts.h"

namespace vk {
namespace {

const vk::Symbols& guest_sym() {
  static const vk::Symbols s("GUEST");
  return s;
}

struct GuestCase {
  const char* words;
  std::vector<uint8_t> vectors;
};

class Foreign : public ::testing::TestWithParam<GuestCase> {
 protected:
  void SetUp() override {
    before = pc.snapshot();
    ASSERT_TRUE(pc.run_tail("").resident);
    pc.m().set_cursor(3, 7);
    pc.m().tick(2);
    ASSERT_EQ(pc.m().cell_char(3, 7), 0xFF) << "the cursor is not drawn";
    with_vortel = pc.snapshot();
    RunResult g = pc.m().run(vk::com_path("GUEST"), std::string(" ") + GetParam().words);
    ASSERT_TRUE(g.resident);
    guest = g.psp;
    with_guest = pc.snapshot();
  }
  void TearDown() override { pc.expect_no_stray_writes(GetParam().words); }

  uint16_t calls(const char* counter) { return pc.m().rd16(vk::linear(guest, guest_sym()[counter])); }
  bool guest_holds(uint8_t vec) { return (pc.m().vector(vec) >> 16) == guest; }

  // The machine still works with both resident: the drawn cursor follows
  // the BIOS cursor, the hardware cursor stays hidden, and the guest's
  // hooks see the calls they hooked.
  void expect_working(bool drawing) {
    uint16_t c10 = calls("calls_10"), c1c = calls("calls_1c"), c2f = calls("calls_2f");
    pc.m().set_cursor(10, 20);
    pc.m().tick(3);
    Regs in;
    in.ax = 0x0E41;  // teletype 'A' at 10,20
    pc.m().interrupt(0x10, in);
    pc.m().tick(2);
    EXPECT_EQ(pc.m().cell_char(10, 20), 'A');
    if (drawing) {
      EXPECT_EQ(pc.m().cell_char(10, 21), 0xFF) << "the cursor did not follow";
      EXPECT_FALSE(pc.m().hw_cursor_visible());
      EXPECT_TRUE(pc.answers());
    }
    for (uint8_t v : GetParam().vectors) EXPECT_TRUE(guest_holds(v)) << std::hex << int(v);
    auto hooked = [&](uint8_t v) {
      return std::find(GetParam().vectors.begin(), GetParam().vectors.end(), v) != GetParam().vectors.end();
    };
    if (hooked(0x10)) EXPECT_GT(calls("calls_10"), c10);
    if (hooked(0x1c)) EXPECT_GE(calls("calls_1c"), c1c + 5);
    if (hooked(0x2f)) { pc.answers(); EXPECT_GT(calls("calls_2f"), c2f); }
  }

  Pc pc{Watch::kVortel};
  Snapshot before, with_vortel, with_guest;
  uint16_t guest = 0;
};

TEST_P(Foreign, RemoveRefusedOffOnKeepTheGuestAndAfterItLeavesRemoveWorks) {
  pc.run_tail(" /U");
  EXPECT_RESTORED(pc, with_guest);
  expect_working(true);

  pc.run_tail(" /OFF");
  for (uint8_t v : GetParam().vectors)
    EXPECT_TRUE(guest_holds(v)) << "/OFF took out the guest's INT " << std::hex << int(v);
  expect_working(false);
  pc.run_tail(" /ON");
  EXPECT_RESTORED(pc, with_guest);
  expect_working(true);

  // A second refused removal after /OFF, then the guest leaves.
  pc.run_tail(" /OFF");
  pc.run_tail(" /U");
  EXPECT_TRUE(pc.answers());
  RunResult leave = pc.m().run(vk::com_path("GUEST"), " /LEAVE " + [&] {
    char b[8];
    std::snprintf(b, sizeof b, "%X", guest);
    return std::string(b);
  }());
  EXPECT_EQ(leave.exit_code, 0) << "the guest could not leave";
  EXPECT_RESTORED(pc, with_vortel);
  pc.m().tick(2);
  EXPECT_FALSE(pc.m().hw_cursor_visible());

  pc.run_tail(" /U");
  EXPECT_FALSE(pc.answers());
  EXPECT_RESTORED(pc, before);
}

INSTANTIATE_TEST_SUITE_P(Guests, Foreign,
                         ::testing::Values(GuestCase{"10", {0x10}}, GuestCase{"1C", {0x1c}}, GuestCase{"2F", {0x2f}},
                                           GuestCase{"10 1C 2F", {0x10, 0x1c, 0x2f}}),
                         [](const auto& info) {
                           std::string n = info.param.words;
                           for (auto& c : n) if (c == ' ') c = '_';
                           return "int" + n;
                         });

// After /OFF the user has the hardware cursor and no drawn one, whatever a
// program loaded later hooked on top of INT 10h or 1Ch.  After /ON the user
// has exactly one cursor: the drawn one when INT 29h, 10h and 1Ch are all in
// the chain again, otherwise the hardware cursor and exit status 7.
class GuestOnTop : public ::testing::TestWithParam<GuestCase> {
 protected:
  void TearDown() override { pc.expect_no_stray_writes(GetParam().words); }
  uint16_t guest_run() {
    RunResult g = pc.m().run(vk::com_path("GUEST"), std::string(" ") + GetParam().words);
    EXPECT_TRUE(g.resident);
    return g.psp;
  }
  void guest_leaves(uint16_t psp) {
    char b[8];
    std::snprintf(b, sizeof b, "%X", psp);
    EXPECT_EQ(pc.m().run(vk::com_path("GUEST"), std::string(" /LEAVE ") + b).exit_code, 0);
  }
  // Cells holding FFh, leaving out the banner lines every start prints.
  int drawn_cells() {
    int n = 0;
    for (int r = 0; r < pc.m().rows(); r++) {
      std::string row;
      for (int c = 0; c < 80; c++) row += char(pc.m().cell_char(r, c));
      if (row.find(kNameAndVersion) == std::string::npos) n += int(std::count(row.begin(), row.end(), char(0xFF)));
    }
    return n;
  }
  // Cursor at 9,9 for a few ticks: exactly one of the two cursors shows.
  void expect_one_cursor(bool drawn) {
    pc.m().set_cursor(9, 9);
    pc.m().tick(3);
    EXPECT_EQ(pc.m().hw_cursor_visible(), !drawn);
    EXPECT_EQ(drawn_cells(), drawn ? 1 : 0);
    if (drawn) EXPECT_EQ(pc.m().cell_char(9, 9), 0xFF);
  }
  void start() {
    ASSERT_TRUE(pc.run_tail("").resident);
    expect_one_cursor(true);
  }
  Pc pc{Watch::kVortel};
};

TEST_P(GuestOnTop, OffShowsTheHardwareCursorAndOnSaysWhenAHookCannotComeBack) {
  start();
  uint16_t guest = guest_run();
  EXPECT_EQ(pc.run_tail(" /OFF").exit_code, 0);
  expect_one_cursor(false);
  EXPECT_EQ(pc.run_tail(" /ON").exit_code, 0) << "our hooks under the guest never left the chain";
  expect_one_cursor(true);
  guest_leaves(guest);

  // Hooked while VORTEL is off: /ON cannot put its hook back.
  pc.run_tail(" /OFF");
  guest = guest_run();
  EXPECT_EQ(pc.run_tail(" /ON").exit_code, 7);
  expect_one_cursor(false);
  guest_leaves(guest);
  EXPECT_EQ(pc.run_tail(" /ON").exit_code, 0);
  expect_one_cursor(true);
}

INSTANTIATE_TEST_SUITE_P(Guests, GuestOnTop,
                         ::testing::Values(GuestCase{"10", {0x10}}, GuestCase{"1C", {0x1c}},
                                           GuestCase{"10 1C", {0x10, 0x1c}}),
                         [](const auto& info) {
                           std::string n = info.param.words;
                           for (auto& c : n) if (c == ' ') c = '_';
                           return "int" + n;
                         });

}  // namespace
}  // namespace vk
