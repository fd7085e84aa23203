// Xvfb and DOSBox as children in process groups of their own, ended with
// everything they started; xdotool calls go through the shell.
#include "tests/dosbox/display_session.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vk::dosbox {

namespace {

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void end_group(int& pid) {
  if (pid <= 0) return;
  kill(-pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  pid = -1;
}

std::string run_output(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

size_t png_count(const std::string& dir) {
  size_t n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ".png") n++;
  return n;
}

}  // namespace

bool display_tools_installed() {
  return std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") == 0 &&
         dosbox_installed();
}

DisplaySession::DisplaySession(Session& s, const std::vector<std::string>& commands) {
  const std::string dir = s.folder();
  captures_ = dir + "/captures";
  fs::create_directories(captures_);
  std::string conf = make_config(dir + "/c", commands, false);
  conf.replace(conf.find("[dosbox]\n"), 9, "[dosbox]\ncaptures=" + captures_ + "\n");
  conf.replace(conf.find("[sdl]\n"), 6, "[sdl]\nautolock=false\n[render]\naspect=false\nscaler=none\n");
  {
    std::ofstream(dir + "/display.conf") << conf;
  }

  // Several virtual displays start side by side when ctest runs sessions
  // in parallel (and other builds on the machine start theirs), and now and
  // then Xvfb gets no display number or DOSBox finds its display not yet (or
  // no longer) there: such a start is tried again, a little later each time
  // (three quick tries all failed once at a load average of 23).
  for (int attempt = 0; attempt < 8 && window_.empty(); attempt++) {
    end_group(dosbox_);
    end_group(xvfb_);
    if (attempt) sleep_ms(250 * attempt);
    start(dir);
  }
  if (!window_.empty()) xdotool("windowfocus --sync " + window_);
}

void DisplaySession::start(const std::string& dir) {
  int fds[2];
  if (pipe(fds) != 0) return;
  xvfb_ = fork();
  if (xvfb_ == 0) {
    setpgid(0, 0);
    close(fds[0]);
    dup2(fds[1], 3);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
           (char*)nullptr);
    _exit(127);
  }
  setpgid(xvfb_, xvfb_);
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) return;
  display_ = ":" + number;
  for (int i = 0; i < 50 && xdotool("getdisplaygeometry") != 0; i++) sleep_ms(100);

  dosbox_ = fork();
  if (dosbox_ == 0) {
    setpgid(0, 0);
    int log = open((dir + "/display.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(log, 1);
    dup2(log, 2);
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("HOME", dir.c_str(), 1);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execlp("dosbox", "dosbox", "-conf", (dir + "/display.conf").c_str(), "-noconsole", (char*)nullptr);
    _exit(127);
  }
  setpgid(dosbox_, dosbox_);
  for (int i = 0; i < 100 && window_.empty(); i++) {
    sleep_ms(100);
    window_ = run_output("DISPLAY=" + display_ + " xdotool search --name DOSBox 2>/dev/null | head -1");
    int status = 0;
    if (window_.empty() && waitpid(dosbox_, &status, WNOHANG) == dosbox_) {
      dosbox_ = -1;  // it gave up (no display): start again
      return;
    }
  }
}

DisplaySession::~DisplaySession() {
  end_group(dosbox_);
  end_group(xvfb_);
}

int DisplaySession::xdotool(const std::string& args) {
  return std::system(("DISPLAY=" + display_ + " xdotool " + args + " >/dev/null 2>&1").c_str());
}

void DisplaySession::type(const std::string& text, int delay_ms) {
  std::string quoted = "'";
  for (char ch : text) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  quoted += "'";
  xdotool("type --delay " + std::to_string(delay_ms) + " " + quoted);
}

void DisplaySession::key(const std::string& keysym) { xdotool("key " + keysym); }

Screenshot DisplaySession::capture() {
  size_t before = png_count(captures_);
  xdotool("key ctrl+F5");
  for (int i = 0; i < 100 && png_count(captures_) <= before; i++) sleep_ms(20);
  if (png_count(captures_) <= before) return {};
  // The newest capture, once DOSBox has finished writing it.
  fs::path newest;
  fs::file_time_type when{};
  for (const auto& e : fs::directory_iterator(captures_))
    if (e.path().extension() == ".png" && (newest.empty() || e.last_write_time() > when)) {
      newest = e.path();
      when = e.last_write_time();
    }
  for (int i = 0; i < 50; i++) {
    Screenshot s = read_png(newest.string());
    if (s.ok()) return s;
    sleep_ms(20);
  }
  return {};
}

Screenshot read_png(const std::string& path) {
  Screenshot s;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return s;
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> buf(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr)) {
    png_image_free(&img);
    return s;
  }
  s.width = int(img.width);
  s.height = int(img.height);
  s.rgb = std::move(buf);
  return s;
}

}  // namespace vk::dosbox
