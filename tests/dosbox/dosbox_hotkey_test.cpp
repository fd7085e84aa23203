// The hotkey in DOSBox, pressed at the prompt as a user presses it: the
// key goes through DOSBox's keyboard and BIOS (its INT 15h AH=4Fh
// intercept), and PROBE.COM, typed after each press, reads what the
// checks need: after the first press the hardware cursor shows, no cell
// holds the cursor character and its glyph is its own again; after the
// second the hardware cursor is hidden and the glyph composed again.  The
// command line holds no trace of the key.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/dosbox/display_session.h"
#include "tests/dosbox/dosbox_session.h"
#include "tests/dosbox/probe_dump.h"

namespace vk::dosbox {
namespace {

using namespace std::chrono_literals;

bool wait_for(const Session& s, const std::string& name) {
  for (int i = 0; i < 300 && !s.has_file(name); i++) std::this_thread::sleep_for(100ms);
  return s.has_file(name);
}

// PROBE into `file` typed at the prompt, then a second command whose file
// says that PROBE has closed its own.
Snapshot probe_typed(DisplaySession& d, const Session& s, const std::string& file, const std::string& before = "") {
  if (!before.empty()) {
    d.type(before);
    d.key("Return");
  }
  d.type("PROBE " + file + " 255 32");
  d.key("Return");
  const std::string done = file.substr(0, file.find('.')) + ".OK";
  d.type("ECHO X> " + done);
  d.key("Return");
  EXPECT_TRUE(wait_for(s, done)) << "PROBE " << file << " did not run";
  return parse_probe_dump(s.file(file)).live();
}

// The screen as rows of text, for a failure message.
std::string rows(const Snapshot& shot) {
  std::string out;
  for (unsigned row = 0; row < 25; row++)
    if (!shot.text(row).empty()) out += "  " + shot.text(row) + "\n";
  return out;
}

// A row reads `text`, or `text` with the drawn cursor after it: DOSBox's
// shell echoes the line's end past VORTEL's hooks, so PROBE may find the
// cursor still drawn where the command was typed.
bool a_row_reads(const Snapshot& shot, const std::string& text) {
  for (unsigned row = 0; row < 25; row++)
    if (shot.text(row) == text || shot.text(row) == text + "\xFF") return true;
  return false;
}

TEST(DosboxHotkey, TheKeyAtThePromptSwitchesTheDrawnCursorOffAndOnAgain) {
  if (!display_tools_installed()) GTEST_SKIP() << "DOSBox, Xvfb or xdotool missing";
  Session s("hotkey");
  for (const char* p : {"VORTEL", "TICKS", "PROBE"}) s.add_program(p);
  DisplaySession d(s, {"VORTEL /K", "cls", "TICKS 3", "ECHO READY> READY.TXT"});
  ASSERT_TRUE(d.ready()) << "DOSBox opened no window";
  ASSERT_TRUE(wait_for(s, "READY.TXT")) << "the batch did not end";

  d.key("ctrl+alt+k");
  const Snapshot off = probe_typed(d, s, "A.TXT");
  EXPECT_FALSE(off.hardware_cursor_hidden()) << std::hex << "CRTC " << off.crtc_cursor_start << "/"
                                             << off.crtc_cursor_end;
  EXPECT_TRUE(off.cells_holding(0xFF).empty()) << "the cursor character is on the screen";
  EXPECT_EQ(off.glyph(0xFF), off.glyph(' ')) << "the glyph not given back";
  EXPECT_TRUE(a_row_reads(off, "C:\\>PROBE A.TXT 255 32")) << "the key left a trace on the command line:\n"
                                                            << rows(off);

  d.key("ctrl+alt+k");
  const Snapshot on = probe_typed(d, s, "B.TXT", "TICKS 3");
  EXPECT_TRUE(on.hardware_cursor_hidden());
  EXPECT_NE(on.glyph(0xFF), on.glyph(' ')) << "not drawn again";
  EXPECT_TRUE(a_row_reads(on, "C:\\>PROBE B.TXT 255 32")) << rows(on);
}

}  // namespace
}  // namespace vk::dosbox
