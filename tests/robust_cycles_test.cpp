// Repetition: a thousand installations each followed by "/U", and a
// thousand "/OFF" and "/ON" pairs, on one machine.  After every cycle the
// free memory, the memory chain and all 256 vectors are exactly as before
// it, so nothing leaks, however often it is done.
#include "robust_fixture.h"

namespace robust {
namespace {

TEST(RobustCycles, InstallAndRemoveGiveBackEveryParagraphAndVector) {
  const int n = cases(1000);
  Pc pc;
  const Snapshot before = snapshot(pc.m());
  for (int i = 0; i < n; i++) {
    SCOPED_TRACE("cycle " + std::to_string(i));
    ASSERT_TRUE(pc.vortel("").resident);
    if (i % 50 == 0) {
      pc.m().set_cursor(i % 25, i % 80);
      pc.m().tick(2);
      ASSERT_EQ(pc.m().cell_char(i % 25, i % 80), 0xFF);
    }
    pc.vortel(" /U");
    ASSERT_FALSE(pc.answers());
    ASSERT_TRUE(snapshot(pc.m()) == before) << difference(before, snapshot(pc.m()));
  }
  expect_no_violations(pc.m(), "install and remove");
  std::printf("[ figures  ] %d install and remove cycles, %u paragraphs free after each\n", n, before.free);
}

TEST(RobustCycles, OffAndOnGiveBackTheSameVectorsAndMemory) {
  const int n = cases(1000);
  Pc pc;
  const Snapshot before = snapshot(pc.m());
  ASSERT_TRUE(pc.vortel("").resident);
  pc.m().set_cursor(5, 5);
  pc.m().tick(2);
  const Snapshot on = snapshot(pc.m());
  const uint32_t rom10 = before.vectors[0x10], rom1c = before.vectors[0x1c], rom29 = before.vectors[0x29];
  for (int i = 0; i < n; i++) {
    SCOPED_TRACE("cycle " + std::to_string(i));
    pc.vortel(" /OFF");
    ASSERT_EQ(pc.m().vector(0x10), rom10);
    ASSERT_EQ(pc.m().vector(0x1c), rom1c);
    ASSERT_EQ(pc.m().vector(0x29), rom29);
    ASSERT_EQ(pc.m().free_paragraphs(), on.free);
    pc.vortel(" /ON");
    ASSERT_TRUE(snapshot(pc.m()) == on) << difference(on, snapshot(pc.m()));
    if (i % 50 == 0) {
      pc.m().set_cursor(5, 5);  // the starts' banners moved it
      pc.m().tick(2);
      ASSERT_EQ(pc.m().cell_char(5, 5), 0xFF);
      ASSERT_FALSE(pc.m().hw_cursor_visible());
    }
  }
  pc.vortel(" /U");
  EXPECT_TRUE(snapshot(pc.m()) == before) << difference(before, snapshot(pc.m()));
  expect_no_violations(pc.m(), "off and on");
  std::printf("[ figures  ] %d /OFF and /ON cycles\n", n);
}

}  // namespace
}  // namespace robust
