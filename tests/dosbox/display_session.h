// DOSBox on a virtual display (Xvfb): the session's commands run, DOSBox
// stays at the prompt, and the test types at it with xdotool and takes
// screenshots with DOSBox's capture key, as a person at the keyboard would.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/dosbox/dosbox_session.h"

namespace vk::dosbox {

// True when Xvfb and xdotool can be found on PATH.
bool display_tools_installed();

struct Screenshot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;   // width * height * 3
  bool ok() const { return width > 0; }
  const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

class DisplaySession {
 public:
  // Starts Xvfb and DOSBox on it; `commands` run from [autoexec], and
  // DOSBox then waits at the prompt.  ready() says whether its window came.
  DisplaySession(Session& s, const std::vector<std::string>& commands);
  ~DisplaySession();          // ends DOSBox and Xvfb
  DisplaySession(const DisplaySession&) = delete;
  DisplaySession& operator=(const DisplaySession&) = delete;

  bool ready() const { return !window_.empty(); }
  void type(const std::string& text, int delay_ms = 60);  // xdotool type
  void key(const std::string& keysym);                    // xdotool key, e.g. "Return"
  Screenshot capture();       // Ctrl-F5, then the PNG DOSBox writes (empty when none came)

 private:
  void start(const std::string& dir);  // one try at Xvfb and DOSBox with its window
  int xdotool(const std::string& args);
  std::string display_, window_, captures_;
  int xvfb_ = -1, dosbox_ = -1;
  size_t taken_ = 0;
};

// Reads an 8-bit RGB or RGBA PNG (alpha dropped); empty on failure.
Screenshot read_png(const std::string& path);

}  // namespace vk::dosbox
