// KESTLAN's full-screen editor in DOSBox, typed at as a user types: DOSBox
// runs on a virtual display with VORTEL resident, xdotool sends the keys to
// its window and takes a screenshot of the editor with DOSBox's capture
// key, and the checks read the screenshot, the cursor file the editor saved
// and, through PROBE.COM, the cursor VORTEL draws after the editor.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/dosbox/display_session.h"
#include "tests/dosbox/dosbox_session.h"
#include "tests/dosbox/edited_frame.h"
#include "tests/dosbox/probe_dump.h"

namespace vk::dosbox {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The colour in the middle of a text cell (8 x 16 pixels in DOSBox's capture).
const uint8_t* cell_middle(const Screenshot& s, int row, int col) { return s.at(col * 8 + 4, row * 16 + 8); }
bool white(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
bool black(const uint8_t* p) { return p[0] < 40 && p[1] < 40 && p[2] < 40; }

TEST(DosboxEditor, KeysTypedIntoTheEditorAreSavedAndVortelTakesTheFrames) {
  if (!display_tools_installed()) GTEST_SKIP() << "DOSBox, Xvfb or xdotool missing";
  Session s("editor");
  for (const char* p : {"VORTEL", "KESTLAN", "TICKS", "PROBE"}) s.add_program(p);
  DisplaySession d(s, {"VORTEL", "ECHO READY> READY.TXT", "KESTLAN MY.CUR", "TICKS 3", "PROBE P.TXT 32 255",
                       "ECHO DONE> DONE.TXT"});
  ASSERT_TRUE(d.ready()) << "DOSBox opened no window";
  // The batch writes READY.TXT just before it starts the editor.
  for (int i = 0; i < 200 && !s.has_file("READY.TXT"); i++) std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(s.has_file("READY.TXT")) << "the batch did not get to the editor";
  std::this_thread::sleep_for(1000ms);

  // The built-in animation brought into the new file (B); frames 2 to 6 removed; on frame 1 the top left pixel and its neighbour lit, the frame shifted down
  // (Ctrl+Down: the BIOS's enhanced keyboard services), the 8-line form derived; the frames to VORTEL (R);
  // saved.
  for (const char* key : {"b", "Next", "Delete", "Delete", "Delete", "Delete", "Delete", "space", "Right", "space",
                          "ctrl+Down", "d", "r", "F2"}) {
    d.key(key);
    std::this_thread::sleep_for(150ms);
  }
  std::this_thread::sleep_for(300ms);
  Screenshot shot = d.capture();
  d.key("Escape");

  ASSERT_TRUE(shot.ok()) << "no screenshot";
  EXPECT_EQ(shot.width, 640);
  EXPECT_EQ(shot.height, 400);
  // The 16-line grid, two cells a pixel from column 3 of row 2: line 2's two lit pixels are white blocks,
  // line 3's first pixel is a dark dot.
  EXPECT_TRUE(white(cell_middle(shot, 3, 3)) && white(cell_middle(shot, 3, 6))) << "line 2 lit";
  EXPECT_TRUE(black(cell_middle(shot, 4, 4))) << "line 3 dark";

  // VORTEL draws again once the editor has left, and what it draws is the edited frame over a blank.
  // DONE.TXT comes after PROBE has closed P.TXT: P.TXT alone can be there while it is still being written.
  for (int i = 0; i < 100 && !s.has_file("DONE.TXT"); i++) std::this_thread::sleep_for(100ms);
  EXPECT_EQ(s.file("MY.CUR"), edited_file()) << "the saved cursor file";
  ASSERT_TRUE(s.has_file("DONE.TXT") && s.has_file("P.TXT")) << "Esc did not end the editor";
  const ProbeDump dump = parse_probe_dump(s.file("P.TXT"));
  const Snapshot& after = dump.live();
  EXPECT_EQ(after.ch_at_cursor(), 0xFF);
  EXPECT_TRUE(after.hardware_cursor_hidden());
  const auto frame = edited_frame16();
  for (int r = 0; r < 16; r++)
    EXPECT_EQ(after.glyph(0xFF)[r], uint8_t(frame[r] | after.glyph(' ')[r])) << "row " << r;

  // Kept for looking at.
  for (auto& e : fs::directory_iterator(fs::path(s.folder()) / "captures"))
    if (e.path().extension() == ".png") {
      const fs::path keep = fs::path(DOS_OUTPUT_DIR) / ".." / "dosbox-editor.png";
      fs::copy_file(e.path(), keep, fs::copy_options::overwrite_existing);
      std::printf("screenshot of the editor in DOSBox: %s\n", fs::weakly_canonical(keep).c_str());
    }
}

}  // namespace
}  // namespace vk::dosbox
