// KESTLAN and its files: a save that fails part-way (a disk that fills up,
// as pcsim's disk_free makes it, or the host's own file size limit) leaves
// the old file byte for byte as it was and no temporary file behind, for
// the editor's F2 and F4 and for the dialogue alike; and names that are no
// files (DOS devices, wildcards) are refused before anything is written.
#include <gtest/gtest.h>
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <string>
#include <vector>

#include "pcsim/pcsim.h"
#include "support/pc.h"

namespace {

using pcsim::Machine;
using pcsim::RunResult;
using Bytes = std::vector<uint8_t>;
using Keys = std::vector<uint16_t>;

constexpr uint16_t kSpace = 0x3920, kEnter = 0x1C0D, kF2 = 0x3C00, kF4 = 0x3E00, kEsc = 0x011B;
constexpr int kTitleRow = 0, kMessageRow = 20, kFirstSlot = 0x80, kSlots = 21;
constexpr int kWritten = 0, kNotSaved = 3, kBadName = 6;

// A cursor file of `frames` frames whose bytes tell `seed`, frame and row apart.
Bytes cursor_file(int frames, uint8_t seed) {
  Bytes b{uint8_t(frames)};
  for (int i = 0; i < frames * 24; i++) b.push_back(uint8_t(seed + i));
  return b;
}

Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Keys typed(const std::string& s) {
  Keys k;
  for (char c : s) k.push_back(uint8_t(c));
  return k;
}

// The last line of a console text that ends with a line end.
std::string last_line(const std::string& console) {
  const std::string body = console.substr(0, console.size() >= 2 ? console.size() - 2 : 0);
  const size_t start = body.rfind("\r\n");
  return start == std::string::npos ? body : body.substr(start + 2);
}

std::vector<std::string> folder(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// The ways to save five frames: the editor on OLD.CUR (five frames) with one
// pixel changed, then F2, or F4 and OTHER.CUR; the dialogue writing five
// frames to OLD.CUR, its answers from a file.
enum class Way { kF2, kF4, kDialogue };

struct Start {
  std::string name;    // KESTLAN's command line word
  Keys keys;
  std::string input;   // redirected standard input
};

Start run_for(Way way) {
  switch (way) {
    case Way::kF2: return {"OLD.CUR", {kSpace, kF2}, ""};
    case Way::kF4: return {"OLD.CUR", Keys{kSpace, kF4} + typed("OTHER.CUR") + Keys{kEnter}, ""};
    case Way::kDialogue: return {"", {}, "OLD.CUR\r\n5\r\n"};  // every row takes the count line again
  }
  return {};
}

// What a run left, gathered where it ran.
struct Outcome {
  int status = -1;
  bool waiting = false;   // the editor is still there, waiting for a key
  bool clean = false;     // no stray write, no crash, no runaway
  std::string console, title, message;
};

std::string row_text(const Machine& m, int row) {
  std::string s;
  for (int c = 0; c < 80; c++) s.push_back(char(m.cell_char(row, c)));
  return s;
}

Outcome run_kestlan(const std::string& dir, int64_t disk_free, const Start& run,
                    const std::function<void(Machine&)>& setup = {}) {
  pcsim::Config cfg;
  cfg.dir = dir;
  cfg.disk_free = disk_free;
  cfg.stdin_is_file = true;
  vk::Pc pc(vk::Watch::kKestlan, cfg);
  Machine& m = pc.m();
  pc.allow_editor_screen();
  for (int i = 0; i < kSlots; i++) pc.allow_glyph(uint8_t(kFirstSlot + i));
  if (setup) setup(m);
  for (uint16_t k : run.keys) m.push_key(k);
  RunResult r = m.run(vk::com_path("KESTLAN"), run.name, run.input);
  Outcome o;
  o.status = r.exit_code;
  o.waiting = r.waiting_for_key;
  o.clean = m.violations().empty() && !r.crashed && !r.runaway;
  o.console = r.console;
  o.title = row_text(m, kTitleRow);
  o.message = row_text(m, kMessageRow);
  return o;
}

// The same in a child process whose files may grow to `fsize` bytes at most
// (RLIMIT_FSIZE: the host refuses the rest, as a full disk would), so that
// nothing else is limited; the outcome comes back through a pipe.
Outcome run_kestlan_limited(const std::string& dir, rlim_t fsize, const Start& run) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead of ending the process
    rlimit rl{fsize, fsize};
    setrlimit(RLIMIT_FSIZE, &rl);
    Outcome o = run_kestlan(dir, -1, run);
    const std::string out = std::to_string(o.status) + '\x1f' + char('0' + o.waiting) + char('0' + o.clean) +
                            o.title + o.message + o.console;
    for (size_t done = 0; done < out.size();) {
      ssize_t n = write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0) _exit(1);
      done += size_t(n);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
  close(fds[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  Outcome o;
  size_t sep = got.find('\x1f');
  if (!WIFEXITED(st) || WEXITSTATUS(st) != 0 || sep == std::string::npos || got.size() < sep + 3 + 160) return o;
  o.status = std::stoi(got.substr(0, sep));
  o.waiting = got[sep + 1] == '1';
  o.clean = got[sep + 2] == '1';
  o.title = got.substr(sep + 3, 80);
  o.message = got.substr(sep + 83, 80);
  o.console = got.substr(sep + 163);
  return o;
}

TEST(KestlanFiles, AFailedSaveKeepsTheOldFileByteForByte) {
  struct Limit {
    const char* what;
    int64_t disk_free;  // -1: no pcsim limit
    rlim_t fsize;       // RLIM_INFINITY: no host limit
  };
  // The new file needs 121 bytes (five frames) each way.
  const Limit limits[] = {
      {"disk_free 0", 0, RLIM_INFINITY},
      {"disk_free 1: the count byte, no frame", 1, RLIM_INFINITY},
      {"disk_free 100: part of the frames", 100, RLIM_INFINITY},
      {"RLIMIT_FSIZE 100", -1, 100},
  };
  struct WayCase {
    const char* what;
    Way way;
    const char* said;  // the message line or the console's last line
  };
  const WayCase ways[] = {
      {"F2", Way::kF2, "Cannot write all of OLD.CUR (disk full?); the old file is kept"},
      {"F4 onto another file", Way::kF4, "Cannot write all of OTHER.CUR (disk full?); the old file is kept"},
      {"the dialogue", Way::kDialogue, "Cannot write all of OLD.CUR (disk full?); the old file is kept."},
  };
  const Bytes old_file = cursor_file(5, 0x10), other_file = cursor_file(2, 0x80);
  for (const auto& w : ways)
    for (const auto& l : limits) {
      SCOPED_TRACE(std::string(w.what) + ", " + l.what);
      vk::Pc pc;  // owns the folder
      pc.write_file("OLD.CUR", old_file);
      pc.write_file("OTHER.CUR", other_file);
      const Start run = run_for(w.way);
      Outcome o = l.fsize == RLIM_INFINITY ? run_kestlan(pc.dir(), l.disk_free, run)
                                           : run_kestlan_limited(pc.dir(), l.fsize, run);
      EXPECT_TRUE(o.clean) << "a stray write, a crash or a runaway";
      if (w.way == Way::kDialogue) {
        EXPECT_EQ(o.status, kNotSaved);
        EXPECT_EQ(last_line(o.console), w.said);
      } else {
        EXPECT_TRUE(o.waiting) << "the editor stays, with the design";
        EXPECT_EQ(o.message.substr(1, std::string(w.said).size()), w.said);
        EXPECT_NE(o.title.find("OLD.CUR  (changed)"), std::string::npos) << o.title;
      }
      EXPECT_EQ(pc.file("OLD.CUR"), old_file);
      EXPECT_EQ(pc.file("OTHER.CUR"), other_file);
      EXPECT_EQ(folder(pc.dir()), (std::vector<std::string>{"OLD.CUR", "OTHER.CUR"})) << "no temporary file left";
    }
}

// With room enough the same saves replace the old file, through the
// temporary one, and say what they wrote.
TEST(KestlanFiles, ASaveWithRoomReplacesTheOldFile) {
  struct Case { const char* what; Way way; int64_t room; const char* target; const char* said; };
  const Case cases[] = {
      {"F2, exactly the room it needs", Way::kF2, 121, "OLD.CUR", "Saved OLD.CUR (5 frames)"},
      {"F4 onto another file", Way::kF4, -1, "OTHER.CUR", "Saved OTHER.CUR (5 frames)"},
      {"the dialogue", Way::kDialogue, 121, "OLD.CUR", "OLD.CUR written (5 frames)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vk::Pc pc;
    pc.write_file("OLD.CUR", cursor_file(5, 0x10));
    pc.write_file("OTHER.CUR", cursor_file(2, 0x80));
    Outcome o = run_kestlan(pc.dir(), c.room, run_for(c.way));
    EXPECT_TRUE(o.clean);
    if (c.way == Way::kDialogue) {
      EXPECT_EQ(o.status, kWritten);
      EXPECT_EQ(last_line(o.console), c.said);
    } else {
      EXPECT_EQ(o.message.substr(1, std::string(c.said).size()), c.said);
    }
    Bytes want = c.way == Way::kDialogue ? Bytes(121, 5) : cursor_file(5, 0x10);
    if (c.way == Way::kDialogue) want[0] = 5;
    else want[1] ^= 0x80;  // the pixel Space toggled
    EXPECT_EQ(pc.file(c.target), want);
    EXPECT_EQ(folder(pc.dir()).size(), 2u) << "no temporary file left";
  }
}

// Names that open a DOS device, with or without an extension, and names
// with wildcards: the editor refuses them before it starts (status 6), its
// F4 and the dialogue refuse them as a file name, and nothing is made.
TEST(KestlanFiles, DeviceNamesAndWildcardsAreRefused) {
  struct Case { std::string name; std::string line; };
  const Case cases[] = {
      {"CON", "CON is a device, not a cursor file."},
      {"CON.CUR", "CON.CUR is a device, not a cursor file."},
      {"nul", "nul is a device, not a cursor file."},
      {"AUX", "AUX is a device, not a cursor file."},
      {"PRN.TXT", "PRN.TXT is a device, not a cursor file."},
      {"CLOCK$", "CLOCK$ is a device, not a cursor file."},
      {"*.CUR", "Cannot edit *.CUR: a file name cannot hold * or ?."},
      {"A?.CUR", "Cannot edit A?.CUR: a file name cannot hold * or ?."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool wildcard = c.name.find_first_of("*?") != std::string::npos;
    {
      SCOPED_TRACE("KESTLAN NAME");
      vk::Pc pc;
      Outcome o = run_kestlan(pc.dir(), -1, {c.name, {kEsc}, "typed"});
      EXPECT_EQ(o.status, kBadName);
      EXPECT_EQ(o.console, c.line + "\r\n");
      EXPECT_TRUE(o.clean);
    }
    {
      SCOPED_TRACE("the dialogue");
      vk::Pc pc;
      Outcome o = run_kestlan(pc.dir(), -1, {"", {}, c.name + "\r\n0\r\n"});
      EXPECT_EQ(o.status, kNotSaved);
      const std::string said = wildcard ? "Cannot save as " + c.name + ": a file name cannot hold * or ?." : c.line;
      EXPECT_EQ(last_line(o.console), said);
      EXPECT_TRUE(folder(pc.dir()).empty());
    }
    {
      SCOPED_TRACE("F4");
      vk::Pc pc;
      Outcome o = run_kestlan(pc.dir(), -1, {"NEW.CUR", Keys{kF4} + typed(c.name) + Keys{kEnter}, ""});
      EXPECT_TRUE(o.waiting);
      const std::string said = wildcard ? "Cannot save as " + c.name + ": no * or ? in a file name"
                                        : c.name + " is a device, not a cursor file";
      EXPECT_EQ(o.message.substr(1, said.size()), said);
      EXPECT_TRUE(folder(pc.dir()).empty());
    }
  }
}

// What KESTLAN says on the console after its prompts, with the longest names
// it takes: every line fits 79 columns, broken at a blank, nothing lost.
TEST(KestlanFiles, EveryLineItSaysFitsTheConsole) {
  const std::string name29 = "ABCDEFGHIJKLMNOPQRSTUVWXY.CUR";
  const std::string long_name = "SOME\\FOLDER\\" + std::string(90, 'X') + "\\*.CUR";
  struct Case { const char* what; std::string name; std::string input; int64_t room; std::string said; };
  const Case cases[] = {
      {"a full disk, the old file kept", "", name29 + "\r\n1\r\n", 0,
       "Cannot write all of " + name29 + " (disk full?); the old file is kept."},
      {"written", "", name29 + "\r\n25\r\n", -1, name29 + " written (20 frames)."},
      {"the editor refusing a long name", long_name, "", -1,
       "Cannot edit " + long_name + ": a file name cannot hold * or ?."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vk::Pc pc;
    pc.write_file(name29, cursor_file(1, 0));
    Outcome o = run_kestlan(pc.dir(), c.room, {c.name, {}, c.input});
    const size_t prompts_end = o.console.rfind("/>");
    std::string said = o.console.substr(prompts_end == std::string::npos ? 0 : prompts_end + 2);
    auto squeezed = [](std::string t) {
      t.erase(std::remove_if(t.begin(), t.end(), [](char ch) { return ch == ' ' || ch == '\r' || ch == '\n'; }),
              t.end());
      return t;
    };
    EXPECT_EQ(squeezed(said), squeezed(c.said)) << "nothing lost";
    for (size_t at = 0, end; (end = said.find("\r\n", at)) != std::string::npos; at = end + 2)
      EXPECT_LE(end - at, 79u) << said.substr(at, end - at);
  }
}

// The editor's message line is 78 columns: a message with a long file name
// keeps its words whole and the end of the name, after "...".
TEST(KestlanFiles, MessagesFitTheMessageLine) {
  const std::string deep = "ABCDEFGHIJ\\KLMNOPQRST\\UVWXYZABCD\\EFGHIJKLMN";
  struct Case { const char* what; std::string name; Keys keys; std::string start, end; };
  const Case cases[] = {
      {"loading a file of 21 frames", deep + "\\TWENTYONE.CUR", {}, "...N\\TWENTYONE.CUR has more",
       "has more than 20 frames: the first 20 are here, F2 saves 20"},
      {"F4 to a folder that is not there", "NEW.CUR", Keys{kF4} + typed("NOFOLDER\\" + deep + "\\SAVED.CUR") + Keys{kEnter},
       "Cannot create ...", "\\SAVED.CUR; the design is still here (F4: another name)"},
      {"F4 while a long name is typed: its end shows", "NEW.CUR", Keys{kF4} + typed("NOFOLDER\\" + deep + "\\SAVED.CUR"),
       "Save as (Enter saves, Esc gives up): ", "\\SAVED.CUR_"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vk::Pc pc;
    std::system(("mkdir -p '" + pc.dir() + "/" + "ABCDEFGHIJ/KLMNOPQRST/UVWXYZABCD/EFGHIJKLMN'").c_str());
    pc.write_file("ABCDEFGHIJ/KLMNOPQRST/UVWXYZABCD/EFGHIJKLMN/TWENTYONE.CUR", cursor_file(21, 0));
    Outcome o = run_kestlan(pc.dir(), -1, {c.name, c.keys, ""});
    ASSERT_TRUE(o.waiting);
    const std::string line = o.message.substr(1, o.message.find_last_not_of(' '));
    EXPECT_LE(line.size(), 78u);
    EXPECT_EQ(line.substr(0, c.start.size()), c.start) << line;
    ASSERT_GE(line.size(), c.end.size());
    EXPECT_EQ(line.substr(line.size() - c.end.size()), c.end) << line;
  }
}

// A DOS that refuses every rename (AH=56h gives access denied): a stand-in
// INT 21h handler at 0060:0000 that passes every other call on.
void refuse_renames(Machine& m) {
  const uint32_t dos = m.vector(0x21);
  const Bytes stub = {
      0x80, 0xFC, 0x56,               // cmp ah, 56h
      0x75, 0x0C,                     // jne pass
      0xB8, 0x05, 0x00,               // mov ax, 5
      0x55, 0x89, 0xE5,               // push bp; mov bp, sp
      0x80, 0x4E, 0x06, 0x01,         // or byte [bp+6], 1: carry in the caller's flags
      0x5D, 0xCF,                     // pop bp; iret
      0x2E, 0xFF, 0x2E, 0x16, 0x00,   // pass: jmp far [cs:0016h]
      uint8_t(dos), uint8_t(dos >> 8), uint8_t(dos >> 16), uint8_t(dos >> 24)};
  m.write(0x600, stub);
  m.set_vector(0x21, 0x00600000);
}

// When the rename fails after the old file is gone, the new file keeps its
// temporary name and the message names it; with no old file lost, the
// temporary file goes and the name is reported as not created.
TEST(KestlanFiles, ARefusedRenameSaysWhereTheDesignIs) {
  struct Case { const char* what; Way way; bool old_there; std::string said; };
  const Case cases[] = {
      {"F2", Way::kF2, true, "The design is saved in OLD.$$$: it cannot be renamed to OLD.CUR"},
      {"the dialogue", Way::kDialogue, true, "Cannot rename OLD.$$$ to OLD.CUR;\r\nthe design is saved in OLD.$$$."},
      {"the dialogue, no old file", Way::kDialogue, false, "Cannot create the cursor file OLD.CUR."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vk::Pc pc;
    if (c.old_there) pc.write_file("OLD.CUR", cursor_file(5, 0x10));
    Outcome o = run_kestlan(pc.dir(), -1, run_for(c.way), refuse_renames);
    EXPECT_TRUE(o.clean);
    if (c.way == Way::kDialogue) {
      EXPECT_EQ(o.status, kNotSaved);
      EXPECT_NE(o.console.find("/>\r\n" + c.said + "\r\n"), std::string::npos) << o.console;
    } else {
      EXPECT_TRUE(o.waiting);
      EXPECT_EQ(o.message.substr(1, c.said.size()), c.said);
    }
    if (c.old_there) {
      EXPECT_EQ(folder(pc.dir()), std::vector<std::string>{"OLD.$$$"});
      EXPECT_EQ(pc.file("OLD.$$$").size(), 121u) << "the whole new design";
    } else {
      EXPECT_TRUE(folder(pc.dir()).empty());
    }
  }
}

}  // namespace
