// KESTLAN's full-screen editor in DOSBox, typed at as a user types: DOSBox
// runs on a virtual display (Xvfb) with VORTEL resident, xdotool sends the
// keys to its window and presses DOSBox's capture key (Ctrl-F5) for a
// screenshot of the editor, and the checks read the cursor file the editor
// saved and, through PROBE.COM, the cursor VORTEL draws afterwards.  Xvfb and DOSBox are
// started here and ended by their process ids.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/dosbox/dosbox_session.h"
#include "tests/dosbox/probe_dump.h"

namespace vk::dosbox {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool on_path(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// A child process in a group of its own, killed with its group when this ends.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
        const std::string& cwd) {
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      for (auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
      if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      std::vector<char*> args;
      for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    if (pid_ > 0) setpgid(pid_, pid_);
  }
  ~Child() {
    if (pid_ > 0 && !exited_) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // True when it ended by itself within the bound.
  bool wait_exit(std::chrono::milliseconds bound) {
    auto end = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < end) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return exited_ = true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
};

std::string run_output(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

// The one frame left after the edit: VORTEL's built-in frame 1 with the two
// leftmost pixels of its top row lit, shifted down one row, and its 8-line
// form derived from that (pairs of rows OR-ed, as row 1 is not blank).
std::array<uint8_t, 16> edited_frame16() {
  return {0, 0xC0, 0, 0, 0, 0, 0x60, 0xB0, 0x18, 0x18, 0x0D, 0x06, 0, 0, 0, 0};
}
std::string edited_file() {
  std::string f(1, char(1));
  for (uint8_t b : edited_frame16()) f += char(b);
  for (uint8_t b : {0xC0, 0x00, 0x00, 0xF0, 0x18, 0x0F, 0x00, 0x00}) f += char(b);
  return f;
}

uint32_t be32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
         uint8_t(s[at + 3]);
}

TEST(DosboxEditor, KeysTypedIntoTheEditorAreSavedAndTheScreenIsCaptured) {
  if (!on_path("dosbox") || !on_path("Xvfb") || !on_path("xdotool"))
    GTEST_SKIP() << "dosbox, Xvfb or xdotool is missing (scripts/setup.sh installs them)";
  Session s(::testing::UnitTest::GetInstance()->current_test_info()->name());
  for (const char* p : {"VORTEL", "KESTLAN", "TICKS", "PROBE"}) s.add_program(p);
  const std::string conf = s.folder() + "/dosbox.conf";
  std::ofstream(conf) << make_config(s.folder() + "/c", {"VORTEL", "ECHO READY> READY.TXT", "KESTLAN MY.CUR", "TICKS 3", "PROBE P.TXT 32 255"},
                                     true);

  // Xvfb picks a free display number and writes it to the pipe.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Child xvfb({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {},
             "");
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb gave no display";
  const std::string display = ":" + number;
  const std::string xdo = "DISPLAY=" + display + " xdotool ";

  Child dosbox({"dosbox", "-conf", conf, "-noconsole"},
               {{"DISPLAY", display}, {"SDL_AUDIODRIVER", "dummy"}, {"HOME", s.folder()}}, s.folder());
  std::string window;
  for (int i = 0; i < 100 && window.empty(); i++) {
    window = run_output(xdo + "search --name DOSBox 2>/dev/null | head -1");
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_FALSE(window.empty()) << "DOSBox opened no window";
  window.pop_back();
  // The batch writes READY.TXT just before it starts the editor.
  for (int i = 0; i < 200 && !s.has_file("READY.TXT"); i++) std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(s.has_file("READY.TXT")) << "the batch did not get to the editor";
  std::this_thread::sleep_for(1000ms);
  std::system((xdo + "windowfocus " + window + " 2>/dev/null").c_str());
  // Frames 2 to 6 removed; on frame 1 the top left pixel and its neighbour lit, the frame shifted down
  // (Ctrl+Down: the BIOS's enhanced keyboard services), the 8-line form derived; the frames to VORTEL (R);
  // save; capture; leave.
  for (const char* key : {"Next", "Delete", "Delete", "Delete", "Delete", "Delete", "space", "Right", "space",
                          "ctrl+Down", "d", "r", "F2", "ctrl+F5"}) {
    std::system((xdo + "key --delay 150 " + key).c_str());
    std::this_thread::sleep_for(300ms);
  }
  const fs::path captures = fs::path(s.folder()) / "capture";
  std::string png;
  for (int i = 0; i < 50 && png.empty(); i++) {
    std::this_thread::sleep_for(100ms);
    if (fs::exists(captures))
      for (auto& e : fs::directory_iterator(captures))
        if (e.path().extension() == ".png") png = e.path().string();
  }
  std::this_thread::sleep_for(500ms);  // DOSBox finishes writing it
  std::system((xdo + "key Escape").c_str());
  EXPECT_TRUE(dosbox.wait_exit(15s)) << "DOSBox did not end after Esc left the editor";

  EXPECT_EQ(s.file("MY.CUR"), edited_file()) << "the saved cursor file";
  // VORTEL draws again after the editor, and what it draws is the edited frame over a blank.
  ASSERT_TRUE(s.has_file("P.TXT")) << "PROBE did not run";
  const Snapshot& after = parse_probe_dump(s.file("P.TXT")).live();
  EXPECT_EQ(after.ch_at_cursor(), 0xFF);
  EXPECT_TRUE(after.hardware_cursor_hidden());
  const auto frame = edited_frame16();
  for (int r = 0; r < 16; r++)
    EXPECT_EQ(after.glyph(0xFF)[r], uint8_t(frame[r] | after.glyph(' ')[r])) << "row " << r;
  ASSERT_FALSE(png.empty()) << "no screenshot";
  std::ifstream in(png, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(bytes.size(), 24u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  EXPECT_EQ(be32(bytes, 16), 640u) << "width: DOSBox captures the 80x25 text screen in 8-dot cells";
  EXPECT_EQ(be32(bytes, 20), 400u);
  // Kept for looking at (scripts/pictures.sh makes the README's picture the same way).
  const fs::path keep = fs::path(DOS_OUTPUT_DIR) / ".." / "dosbox-editor.png";
  fs::copy_file(png, keep, fs::copy_options::overwrite_existing);
  std::printf("screenshot of the editor in DOSBox: %s\n", fs::weakly_canonical(keep).c_str());
}

}  // namespace
}  // namespace vk::dosbox
