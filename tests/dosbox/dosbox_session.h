// One headless DOSBox run: a temporary folder mounted as C: with the
// programs and files a test puts there, a generated configuration whose
// [autoexec] runs the test's commands, a time bound, and clean-up.  The same
// session runs on the native DOSBox or on DOSBox-X, the WebAssembly build
// that browsers run, under node (tests/dosboxx/runner.mjs).
#pragma once
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace vk::dosbox {

enum class Backend { dosbox, dosbox_x };

// The word whose appearance in the console output ends a DOSBox-X session:
// its shell's EXIT gives the host no sign, so the last command is ECHO of
// this word (typed, or the configuration's last line).
inline constexpr const char* END_MARKER = "VKEND";

// True when the dosbox binary can be found on PATH.
bool dosbox_installed();
// True when node and the installed npm package `emulators` can be found.
bool dosbox_x_installed();
bool backend_installed(Backend b);

// The configuration DOSBox runs with: no sound, machine svga_s3, upper
// memory blocks as `umb` says (without them a plain chain of memory control
// blocks; DOSBox's own default is umb=true), and an [autoexec] section that
// mounts `mount_dir` as C:, switches to it, runs `commands` (with echo off)
// and, when `exit_at_end`, leaves DOSBox.  DOSBox-X mounts its own working
// folder (which holds the files of `mount_dir`) and ends with ECHO
// END_MARKER instead.
std::string make_config(const std::string& mount_dir, const std::vector<std::string>& commands,
                        bool exit_at_end, Backend backend = Backend::dosbox, bool umb = false);

class Session {
 public:
  // name: for the temp folder
  explicit Session(const std::string& name, Backend backend = Backend::dosbox);
  ~Session();                                  // removes the folder (unless VK_KEEP_DOSBOX is set)
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Copies build/dos/NAME.COM to C:\NAME.COM.
  void add_program(const std::string& name);
  void add_file(const std::string& dos_name, const std::string& bytes);
  // Upper memory blocks for the runs that follow (off unless set).
  void set_umb(bool on) { umb_ = on; }

  struct Result {
    bool exited = false;     // DOSBox ended by itself within the bound
    bool crashed = false;    // the DOSBox-X runner failed (on each of three attempts)
    double seconds = 0;
  };
  // Runs DOSBox until it exits or `timeout_seconds` pass (then it is killed).
  // Without `exit_at_end` the commands must end DOSBox themselves (a typed
  // EXIT, or on DOSBox-X a typed ECHO END_MARKER).
  Result run(const std::vector<std::string>& commands, double timeout_seconds = 30,
             bool exit_at_end = true);

  // A file on C: as the programs left it (DOS names are matched without
  // regard to case); empty when it does not exist.
  bool has_file(const std::string& dos_name) const;
  std::string file(const std::string& dos_name) const;
  std::string log() const;                     // DOSBox's own output
  const std::string& folder() const { return dir_; }
  const std::string& drive() const { return drive_; }   // the host folder that is C:

 private:
  Result run_once(const std::string& conf, const std::string& logpath, double timeout_seconds);
  std::string host_path(const std::string& dos_name) const;
  Backend backend_;
  TempFolder temp_;
  std::string dir_;    // temp_'s path: dosbox.conf, dosbox.log, c/ (mounted)
  std::string drive_;  // dir_/c
  bool umb_ = false;
};

}  // namespace vk::dosbox
