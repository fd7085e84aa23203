// One FreeDOS session on QEMU: a copy of the FreeDOS boot floppy with the
// CONFIG.SYS and AUTOEXEC.BAT a test gives it, a FAT hard disk of its own
// as C: (made and read with mtools), keys typed through QEMU's monitor, the
// text screen and the BIOS data area read with pmemsave, pictures with
// screendump, and QEMU always ended within a bounded time.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "tests/support/temp_folder.h"

namespace vk::freedos {

// The FreeDOS image the sessions boot: $FREEDOS_IMAGE, or
// ../shared/freedos/freedos.img beside the source tree.
std::string image_path();
// The real DOS programs the suite runs beside VORTEL (4DOS.COM, MT.EXE,
// WCD.EXE): $VK_REAL_PROGRAMS, or ../shared/realprogs beside the source
// tree, or the realprogs folder beside the image's own.
std::string real_programs_path();
// Empty when every one of `names` is there; otherwise one line saying which
// is missing where.
std::string why_no_real_programs(const std::vector<std::string>& names);
// Empty when sessions can run; otherwise one line saying why not (no image,
// no qemu-system-i386, no mtools).
std::string why_unavailable();

// The text screen and the BIOS data area at one moment.
struct Screen {
  unsigned rows = 25, columns = 80;
  unsigned mode = 0, page = 0, char_height = 0;
  unsigned cursor_row = 0, cursor_col = 0;   // the active page's BIOS cursor
  uint16_t cursor_shape = 0;                 // 0040:0060
  std::vector<uint8_t> cells;                // rows x columns, character then attribute
  std::vector<uint8_t> bda;                  // 0040:0000 to 0040:00FF

  uint8_t ch(unsigned row, unsigned col) const { return cells.at((row * columns + col) * 2); }
  uint8_t attr(unsigned row, unsigned col) const { return cells.at((row * columns + col) * 2 + 1); }
  // The characters of one row, trailing blanks removed.
  std::string text(unsigned row) const;
  // Every row, one a line: what a failure message shows.
  std::string dump() const;
  bool contains(const std::string& s) const;
  // Every cell holding `code`, as row * columns + column.
  std::vector<unsigned> cells_holding(uint8_t code) const;
  bool operator==(const Screen& o) const;
};

// Where `drawn` differs from `plain`, apart from a cursor character in the
// cell of the BIOS cursor: one line per cell, empty when the screens agree.
std::string differences_beyond_cursor(const Screen& plain, const Screen& drawn, uint8_t cursor_char = 0xFF);

class Machine {
 public:
  // name: for the scratch folder
  explicit Machine(const std::string& name);
  ~Machine();   // ends QEMU; removes the folder unless the test failed or VK_KEEP_FREEDOS is set
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Before boot(): files for C: and the start-up files for A:.  Text is
  // given with LF line ends and written with CR LF.
  void add_program(const std::string& name);                 // build/dos/NAME.COM to C:\NAME.COM
  // A name with backslashes puts the file in folders (made as needed).
  void add_file(const std::string& dos_name, const std::string& bytes);
  void add_real_program(const std::string& name);            // from real_programs_path() to C:\NAME
  void add_text_file(const std::string& dos_name, const std::string& text);
  void set_config_sys(const std::string& text) { config_sys_ = text; }
  void set_autoexec_bat(const std::string& text) { autoexec_bat_ = text; }

  // Starts QEMU and waits until `ready` shows on the screen.
  bool boot(const std::string& ready = "C:\\>", double timeout_seconds = 40);

  // Keys: characters as typed on a US keyboard, or QEMU key names
  // ("ret", "esc", "left", "pgdn", "delete", "f2", "alt-f", "ctrl-down").
  void type(const std::string& text);
  void key(const std::string& qemu_key, int times = 1);
  // Types the command and Enter and waits for the next prompt (`C:\>` alone
  // on the cursor's row, the screen still).
  bool run(const std::string& command, double timeout_seconds = 30);
  // The prompt run() and wait_for_prompt() wait for, from now on (another
  // shell writes its own: 4DOS `c:\>`).
  void set_prompt(const std::string& prompt) { prompt_ = prompt; }
  // Waits until the screen satisfies `ok` (polled every 50 ms), then for it
  // to stand still for a few timer ticks.  A picture is taken either way.
  bool wait_until(const std::function<bool(const Screen&)>& ok, const std::string& what,
                  double timeout_seconds = 20);
  bool wait_for_text(const std::string& text, double timeout_seconds = 20);
  bool wait_for_prompt(double timeout_seconds = 30);
  // Waits until two reads five ticks apart agree.
  Screen settled(double timeout_seconds = 10);

  Screen screen();
  // A PNG of the display, numbered in the folder: one per step, kept when a
  // test fails.
  std::string picture(const std::string& step);

  // Ends QEMU (the monitor's quit, then its process group killed if it
  // lingers) so that C: can be read.
  void quit();
  bool running() const { return pid_ > 0; }
  // A file on C: after quit(); empty when it does not exist.
  std::string file(const std::string& dos_name) const;
  bool has_file(const std::string& dos_name) const;

  const std::string& folder() const { return dir_; }
  const std::string& name() const { return name_; }
  // What the monitor answered last (for failure messages).
  const std::string& last_reply() const { return reply_; }

 private:
  std::string monitor(const std::string& command);
  void connect_monitor(double timeout_seconds);
  std::vector<uint8_t> read_memory(uint32_t address, uint32_t bytes);
  void write_start_up_files();
  // One line of steps.log: the time since boot, how long the step waited.
  void log_step(const std::string& what, std::chrono::steady_clock::time_point waited_from);

  std::string name_;
  TempFolder temp_;
  std::string dir_, floppy_, disk_, staging_;   // dir_ is temp_'s path
  std::string config_sys_, autoexec_bat_;
  std::string prompt_ = "C:\\>";
  std::string reply_;
  pid_t pid_ = -1;
  int monitor_fd_ = -1;
  int pictures_ = 0;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::string steps_;
};

}  // namespace vk::freedos
