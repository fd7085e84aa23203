// Repetition: a thousand installations each followed by "/U", and a
// thousand "/OFF" and "/ON" pairs, on one machine.  After every cycle the
// free memory, the memory chain and all 256 vectors are exactly as before
// it, so nothing leaks, however often it is done.
#include "support/generated.h"
#include "support/pc.h"

namespace vk {
namespace {

TEST(RobustCycles, InstallAndRemoveGiveBackEveryParagraphAndVector) {
  const int n = cases(1000);
  Pc pc(Watch::kVortel);
  const Snapshot before = pc.snapshot();
  for (int i = 0; i < n; i++) {
    SCOPED_TRACE("cycle " + std::to_string(i));
    ASSERT_TRUE(pc.run_tail("").resident);
    if (i % 50 == 0) {
      pc.m().set_cursor(i % 25, i % 80);
      pc.m().tick(2);
      ASSERT_EQ(pc.m().cell_char(i % 25, i % 80), 0xFF);
    }
    pc.run_tail(" /U");
    ASSERT_FALSE(pc.answers());
    ASSERT_TRUE(pc.snapshot() == before) << difference(before, pc.snapshot());
  }
  pc.expect_no_stray_writes("install and remove");
  std::printf("[ figures  ] %d install and remove cycles, %u paragraphs free after each\n", n, before.free);
}

TEST(RobustCycles, OffAndOnGiveBackTheSameVectorsAndMemory) {
  const int n = cases(1000);
  Pc pc(Watch::kVortel);
  const Snapshot before = pc.snapshot();
  ASSERT_TRUE(pc.run_tail("").resident);
  pc.m().set_cursor(5, 5);
  pc.m().tick(2);
  const Snapshot on = pc.snapshot();
  const uint32_t rom10 = before.vectors[0x10], rom1c = before.vectors[0x1c], rom29 = before.vectors[0x29];
  for (int i = 0; i < n; i++) {
    SCOPED_TRACE("cycle " + std::to_string(i));
    pc.run_tail(" /OFF");
    ASSERT_EQ(pc.m().vector(0x10), rom10);
    ASSERT_EQ(pc.m().vector(0x1c), rom1c);
    ASSERT_EQ(pc.m().vector(0x29), rom29);
    ASSERT_EQ(pc.m().free_paragraphs(), on.free);
    pc.run_tail(" /ON");
    ASSERT_TRUE(pc.snapshot() == on) << difference(on, pc.snapshot());
    if (i % 50 == 0) {
      pc.m().set_cursor(5, 5);  // the starts' banners moved it
      pc.m().tick(2);
      ASSERT_EQ(pc.m().cell_char(5, 5), 0xFF);
      ASSERT_FALSE(pc.m().hw_cursor_visible());
    }
  }
  pc.run_tail(" /U");
  EXPECT_TRUE(pc.snapshot() == before) << difference(before, pc.snapshot());
  pc.expect_no_stray_writes("off and on");
  std::printf("[ figures  ] %d /OFF and /ON cycles\n", n);
}

}  // namespace
}  // namespace vk
