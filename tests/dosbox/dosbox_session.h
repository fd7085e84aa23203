// One headless DOSBox run: a temporary folder mounted as C: with the
// programs and files a test puts there, a generated configuration whose
// [autoexec] runs the test's commands, a time bound, and clean-up.
#pragma once
#include <string>
#include <vector>

namespace vk::dosbox {

// True when the dosbox binary can be found on PATH.
bool dosbox_installed();

// The configuration DOSBox runs with: no sound, machine svga_s3, upper
// memory blocks as `umb` says (without them a plain chain of memory control
// blocks; DOSBox's own default is umb=true), and an [autoexec] section that
// mounts `mount_dir` as C:, switches to it, runs `commands` (with echo off)
// and, when `exit_at_end`, leaves DOSBox.
std::string make_config(const std::string& mount_dir, const std::vector<std::string>& commands,
                        bool exit_at_end, bool umb = false);

class Session {
 public:
  explicit Session(const std::string& name);   // name: for the temp folder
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
    double seconds = 0;
  };
  // Runs DOSBox until it exits or `timeout_seconds` pass (then it is killed).
  // Without `exit_at_end` the commands must end DOSBox themselves (a typed EXIT).
  Result run(const std::vector<std::string>& commands, double timeout_seconds = 30,
             bool exit_at_end = true);

  // A file on C: as the programs left it (DOS names are matched without
  // regard to case); empty when it does not exist.
  bool has_file(const std::string& dos_name) const;
  std::string file(const std::string& dos_name) const;
  std::string log() const;                     // DOSBox's own output
  const std::string& folder() const { return dir_; }

 private:
  std::string host_path(const std::string& dos_name) const;
  std::string dir_;    // temp folder: dosbox.conf, dosbox.log, c/ (mounted)
  std::string drive_;  // dir_/c
  bool umb_ = false;
};

}  // namespace vk::dosbox
