// The animation's pace: held at frame 0 while keys are typed (/I), one
// frame every n ticks (/R), set at installation and on a resident copy.
#include "support/drawing_pc.h"
#include "vortel/options.h"

namespace vk {
namespace {

constexpr uint32_t kKbdTail = 0x41C;

struct PaceCase {
  const char* name;
  const char* options;
  std::string ticks;          // one letter a tick: 'k' a key arrives before it, '.' none
  std::vector<int> frames;    // frame shown after each of those ticks
};

// /I alone: a key, then frame 0 for IDLE_WAIT_DEFAULT ticks, then frame 1.
PaceCase idle_alone() {
  std::vector<int> frames(IDLE_WAIT_DEFAULT, 0);
  frames.push_back(1);
  return {"idle_alone_waits_the_default", "/I", "k" + std::string(IDLE_WAIT_DEFAULT, '.'), frames};
}

// The frame shown after the installation's two first ticks is 1 with the
// default pace; each case then runs its ticks from there.
class PaceTest : public ::testing::TestWithParam<PaceCase> {};

TEST_P(PaceTest, ShowsTheExpectedFrameAtEachTick) {
  const PaceCase& c = GetParam();
  DrawingPc v;
  v.install(c.options);
  v.draw_at(5, 10);
  std::vector<int> shown;
  for (char t : c.ticks) {
    if (t == 'k') v.m().wr16(kKbdTail, uint16_t(v.m().rd16(kKbdTail) + 2));
    v.m().tick();
    shown.push_back(v.var8("cur_char_num"));
  }
  EXPECT_EQ(shown, c.frames) << c.options << " " << c.ticks;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PaceTest,
    ::testing::Values(
        PaceCase{"default_ignores_keys", "", "k.k...", {2, 3, 4, 5, 0, 1}},
        PaceCase{"idle3_holds_three_ticks", "/I:3", "k.....", {0, 0, 0, 1, 2, 3}},
        PaceCase{"idle1_resumes_next_tick", "/I:1", "k..", {0, 1, 2}},
        PaceCase{"keys_keep_it_held", "/I:2", "k.k...", {0, 0, 0, 0, 1, 2}},
        idle_alone(),
        PaceCase{"idle0_is_off", "/I:0", "k..", {2, 3, 4}},
        PaceCase{"rate3", "/R:3", "......", {0, 1, 1, 1, 2, 2}},
        PaceCase{"rate_and_idle", "/I:2 /R:2", "k.....", {0, 0, 0, 1, 1, 2}},
        PaceCase{"rate0_is_1", "/R:0", "...", {2, 3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

// The first drawing tick after /R:3 shows frame 0 (the count starts at
// the installation), which the table's first row of "rate3" relies on;
// keys typed before installing hold nothing.
TEST(Pace, KeysTypedBeforeInstallingHoldNothing) {
  DrawingPc v;
  v.m().wr16(kKbdTail, uint16_t(v.m().rd16(kKbdTail) + 6));
  v.install("/I:4");
  v.draw_at(5, 10);
  EXPECT_EQ(v.var8("cur_char_num"), 1);
}

// A held frame is still composed over the character under the cursor, so
// a character typed under a still cursor shows at once.
TEST(Pace, HeldFrameIsComposedOverTheNewCharacter) {
  DrawingPc v;
  v.install("/I:5");
  v.draw_at(0, 0);
  uint8_t rc = v.var8("remap_char");
  Glyph covered_a, slot;
  auto glyph = [&](uint8_t code) { return v.m().glyph(code); };
  v.m().wr8(kText, 'A');                      // a program writes under the cursor
  v.m().wr16(kKbdTail, uint16_t(v.m().rd16(kKbdTail) + 2));
  Glyph before = glyph(rc);
  v.m().tick();
  covered_a = glyph('A');
  slot = glyph(rc);
  EXPECT_EQ(v.var8("cur_char_num"), 0);
  EXPECT_EQ(slot, composed(before, covered_a, v.frame(0, true), 16));
}

struct SettingCase {
  const char* name;
  const char* second_start;
  int idle, rate;
};

class PaceSettingTest : public ::testing::TestWithParam<SettingCase> {};

// A second start hands the settings to the resident copy; out-of-range
// numbers are cut to the range.
TEST_P(PaceSettingTest, SecondStartSetsTheResidentCopy) {
  const SettingCase& c = GetParam();
  DrawingPc v;
  v.install();
  auto r = v.m().run(vk::com_path("VORTEL"), c.second_start);
  EXPECT_FALSE(r.resident);
  EXPECT_EQ(v.var8("idle_wait"), c.idle) << c.second_start;
  EXPECT_EQ(v.var8("frame_hold") + 1, c.rate) << c.second_start;
}

INSTANTIATE_TEST_SUITE_P(Table, PaceSettingTest,
                         ::testing::Values(SettingCase{"both", "/I:2 /R:3", 2, 3},
                                           SettingCase{"idle_alone", "/I", IDLE_WAIT_DEFAULT, FRAME_RATE_DEFAULT},
                                           SettingCase{"idle_cut_to_255", "/i:300", 255, 1},
                                           SettingCase{"rate_cut_to_9", "/R:12", 0, 9},
                                           SettingCase{"rate0_is_1", "/r:0", 0, 1},
                                           SettingCase{"back_to_defaults", "/I:7 /I:0 /R:4 /R:1", 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The resident copy paces as told from then on.
TEST(Pace, ResidentCopyFollowsANewRate) {
  DrawingPc v;
  v.install();
  v.draw_at(5, 10);
  v.m().run(vk::com_path("VORTEL"), "/R:2");
  std::vector<int> shown;
  for (int i = 0; i < 4; i++) {
    v.m().tick();
    shown.push_back(v.var8("cur_char_num"));
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 2, 3}));
}

}  // namespace
}  // namespace vk
