// The idle wait in DOSBox, typed as a person types: with /I:18, every
// screenshot taken while keys are coming in shows the cursor's frame 0;
// once typing stops the animation comes back, so later screenshots show
// other frames.  A screenshot is read cell by cell: a cell whose lit
// pixels are exactly one built-in frame (the cursor over a blank) tells
// which frame is on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "common/builtin_frames.h"
#include "tests/dosbox/display_session.h"

namespace vk::dosbox {
namespace {

// The built-in animation's 8-line frames; with 16-line characters they
// stand in the rows from BUILTIN_FRAME16_TOP on, blank around.
constexpr uint8_t kFrames[BUILTIN_FRAME_COUNT][8] = {BUILTIN_FRAMES(BUILTIN_ROWS8_BRACED)};

bool lit(const Screenshot& s, int x, int y) {
  const uint8_t* p = s.at(x, y);
  return p[0] + p[1] + p[2] > 96;
}

// The built-in frames shown anywhere on the screen.
std::set<int> frames_on_screen(const Screenshot& s) {
  std::set<int> shown;
  const int w = s.width / 80;  // 8 or 9 pixels a cell, as the machine draws text
  for (int cy = 0; cy + 16 <= s.height; cy += 16)
    for (int cx = 0; cx + w <= s.width; cx += w)
      for (int f = 0; f < BUILTIN_FRAME_COUNT; f++) {
        bool same = true;
        for (int y = 0; y < 16 && same; y++) {
          const int r = y - BUILTIN_FRAME16_TOP;
          uint8_t row = r >= 0 && r < 8 ? kFrames[f][r] : 0;
          for (int x = 0; x < w && same; x++)
            same = lit(s, cx + x, cy + y) == (x < 8 && (row & (0x80 >> x)));
        }
        if (same) shown.insert(f);
      }
  return shown;
}

TEST(DosboxPace, TypingHoldsFrameZeroAndAPauseBringsTheAnimationBack) {
  if (!display_tools_installed()) GTEST_SKIP() << "DOSBox, Xvfb or xdotool missing";
  Session s("pace");
  s.add_program("VORTEL");
  DisplaySession d(s, {"VORTEL /I:18", "cls"});
  ASSERT_TRUE(d.ready()) << "DOSBox opened no window";
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));

  // A key, a screenshot, the next key: each gap well inside the 18-tick
  // (one second) wait, even on a busy machine.
  std::set<int> while_typing, after;
  int typing_shots_with_cursor = 0, shots = 0;
  for (char c : std::string("echo still while typing")) {
    d.type(std::string(1, c), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    Screenshot shot = d.capture();
    ASSERT_TRUE(shot.ok()) << "no screenshot";
    auto f = frames_on_screen(shot);
    typing_shots_with_cursor += !f.empty();
    shots++;
    while_typing.insert(f.begin(), f.end());
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  for (int i = 0; i < 8; i++) {
    Screenshot shot = d.capture();
    ASSERT_TRUE(shot.ok()) << "no screenshot";
    auto f = frames_on_screen(shot);
    after.insert(f.begin(), f.end());
    std::this_thread::sleep_for(std::chrono::milliseconds(90));
  }

  EXPECT_GE(typing_shots_with_cursor, shots / 2) << "too few screenshots showed the cursor";
  EXPECT_EQ(while_typing, std::set<int>{0}) << "the cursor moved on while keys were typed";
  EXPECT_GE(after.size(), 2u) << "the animation did not come back after typing stopped";
}

}  // namespace
}  // namespace vk::dosbox
