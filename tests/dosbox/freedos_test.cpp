// VORTEL and KESTLAN on a real DOS: FreeDOS's kernel, FreeCOM, HIMEM,
// EMM386 and drivers, SeaBIOS and its VGA BIOS, all under QEMU.  Keys are
// typed at the real prompt; the screen is read from the VGA's memory; files
// that DOS writes (MEM's reports, PROBE.COM's snapshots, a batch file's
// lines) are read from C: after the session.  A case about the screen runs
// twice, with and without VORTEL, and compares the two at every step: only
// the cursor's own cell may differ.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/dosbox/edited_frame.h"
#include "tests/dosbox/freedos_machine.h"
#include "tests/dosbox/probe_dump.h"
#include "tests/dosbox/symbols.h"
#include "tests/support/vortel_texts.h"

namespace vk::freedos {
namespace {

// What CONFIG.SYS and AUTOEXEC.BAT hold besides VORTEL.
struct Dos {
  bool upper_memory = true;              // HIMEM, EMM386 (no EMS) and DOS=HIGH,UMB
  std::vector<std::string> config;       // further CONFIG.SYS lines (drivers)
  std::vector<std::string> autoexec;     // AUTOEXEC.BAT lines before VORTEL's
};

std::string config_sys(const Dos& dos)
{
    std::string c = "FILES=20\nBUFFERS=20\nLASTDRIVE=H\n";
    if (dos.upper_memory)
        c += "DOS=HIGH,UMB\nDEVICE=A:\\FREEDOS\\BIN\\HIMEM.EXE\n"
             "DEVICE=A:\\FREEDOS\\BIN\\EMM386.EXE NOEMS X=TEST I=TEST\n";
    for (const auto& line : dos.config)
        c += line + "\n";
    return c + "SHELL=A:\\COMMAND.COM A:\\ /E:1024 /P\n";
}

// `vortel_line` (empty for none) comes after the test's own lines; the
// screen is cleared last, so that a session with VORTEL and one without
// start from the same screen.
std::string autoexec_bat(const Dos& dos, const std::string& vortel_line, bool clear)
{
    std::string a = "@ECHO OFF\nPATH=A:\\FREEDOS\\BIN;C:\\\nC:\n";
    for (const auto& line : dos.autoexec)
        a += line + "\n";
    if (!vortel_line.empty())
        a += vortel_line + "\n";
    return a + (clear ? "CLS\n" : "");
}

// S.BAT runs its arguments as a command and prints the exit status.
std::string status_batch()
{
    std::string b = "@ECHO OFF\n%1 %2 %3 %4 %5\n";
    for (int n = 7; n >= 1; n--)
        b += "IF ERRORLEVEL " + std::to_string(n) + " GOTO S" + std::to_string(n) + "\n";
    b += "ECHO status 0\nGOTO END\n";
    for (int n = 1; n <= 7; n++)
        b += ":S" + std::to_string(n) + "\nECHO status " + std::to_string(n) + "\nGOTO END\n";
    return b + ":END\n";
}

// One module's line of MEM /C: its conventional and upper bytes; -1 each
// when the module is not listed.
struct MemLine { long conventional = -1, upper = -1; };
long number(std::string digits)
{
    std::string d;
    for (char c : digits)
        if (c != ',')
            d += c;
    return std::stol(d);
}
MemLine mem_line(const std::string& report, const std::string& module)
{
    const std::regex line("\n  " + module + R"( +[0-9,]+ +\([0-9]+K\) +([0-9,]+) +\([0-9]+K\) +([0-9,]+) +\([0-9]+K\))");
    std::smatch m;
    if (!std::regex_search(report, m, line))
        return {};
    return {number(m[1]), number(m[2])};
}

// A session that typed its way through a case, with a screen kept at each
// step.  Steps whose wait never came true are listed in `missed`.
struct Steps {
  Machine& m;
  bool vortel;   // this run has VORTEL resident
  std::vector<std::pair<std::string, Screen>> screens;
  std::vector<std::string> missed;

  void run(const std::string& command) { note(m.run(command), "the prompt after " + command); }
  void prompt() { note(m.wait_for_prompt(), "the prompt"); }
  void wait_for(const std::string& text) { note(m.wait_for_text(text), text); }
  void type(const std::string& text) { m.type(text); }
  void key(const std::string& k, int times = 1) { m.key(k, times); }
  // Presses a key and waits until the screen shows what it does.
  void press(const std::string& k, const std::string& what, const std::function<bool(const Screen&)>& done)
  {
      m.key(k);
      note(m.wait_until(done, what), what);
  }
  void press(const std::string& k, const std::string& text)
  {
      press(k, text, [text](const Screen& s) { return s.contains(text); });
  }
  // The screen as it now stands, to be compared with the other session's.
  void keep(const std::string& step) { screens.emplace_back(step, m.settled()); }
  // As keep, with the last row left out: a clock there differs from one run to the other.
  void keep_but_last_row(const std::string& step)
  {
      Screen t = m.settled();
      for (size_t i = (t.rows - 1) * t.columns * 2; i < t.cells.size(); i++)
          t.cells[i] = 0;
      screens.emplace_back(step, t);
  }
  void note(bool ok, const std::string& what) { if (!ok) missed.push_back(what + " (" + m.name() + ")"); }
};
using Case = std::function<void(Steps&)>;

class FreeDos : public ::testing::Test {
 protected:
  // A session with VORTEL, KESTLAN, the probe and S.BAT on C:, booted to
  // the prompt.
  std::unique_ptr<Machine> boot(const std::string& tag, const Dos& dos, const std::string& vortel_line,
                                bool clear)
  {
      const std::string name = tag + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
      auto m = std::make_unique<Machine>(name);
      for (const char* p : {"VORTEL", "KESTLAN", "PROBE", "GUEST", "BESIDE"})
          m->add_program(p);
      m->add_text_file("S.BAT", status_batch());
      m->add_text_file("W.BAT", "@ECHO OFF\nPAUSE > NUL\nPROBE %1 %2 %3 %4 %5\n");
      for (const auto& [dos_name, text] : files_)
          m->add_text_file(dos_name, text);
      for (const auto& name : real_programs_)
          m->add_real_program(name);
      m->set_config_sys(config_sys(dos));
      m->set_autoexec_bat(autoexec_bat(dos, vortel_line, clear));
      booted_ = m->boot();
      EXPECT_TRUE(booted_) << "no prompt after booting\n" << m->screen().dump();
      return m;
  }

  // Runs `steps` without VORTEL and then with VORTEL installed by
  // AUTOEXEC.BAT, and compares the screens kept at each step: the same but
  // for VORTEL's character in the cursor's cell, which must be there, with
  // the hardware cursor hidden.
  void compare_with_plain(const Dos& dos, const Case& steps, const std::string& vortel_line = "VORTEL")
  {
      Kept plain, drawn;
      if (!run_without_and_with(dos, steps, vortel_line, plain, drawn))
          return;
      for (size_t i = 0; i < plain.size(); i++) {
          const Screen &p = plain[i].second, &d = drawn[i].second;
          const std::string step = plain[i].first;
          EXPECT_EQ(differences_beyond_cursor(p, d), "")
              << "after " << step << "\nwithout VORTEL:\n" << p.dump() << "with VORTEL:\n" << d.dump();
          if (d.cursor_row < d.rows && d.cursor_col < d.columns)
              EXPECT_EQ(d.ch(d.cursor_row, d.cursor_col), 0xFF) << "no cursor drawn after " << step << "\n" << d.dump();
          EXPECT_TRUE(d.cursor_shape & 0x2000) << "the BIOS cursor shows after " << step << ": "
                                               << std::hex << d.cursor_shape;
      }
  }

  // Beside a real program the rule is the user's: its screen as without
  // VORTEL in every cell but the cursor's, and VORTEL's character in no
  // other cell.  The cursor's cell holds it where the program shows a cursor
  // (the BIOS cursor on the screen and not switched off) and keeps its own
  // character where the program hides it.
  void compare_real_with_plain(const Dos& dos, const Case& steps)
  {
      Kept plain, drawn;
      if (!run_without_and_with(dos, steps, "VORTEL", plain, drawn))
          return;
      for (size_t i = 0; i < plain.size(); i++) {
          const Screen &p = plain[i].second, &d = drawn[i].second;
          const std::string step = plain[i].first;
          const std::string screens = "without VORTEL:\n" + p.dump() + "with VORTEL:\n" + d.dump();
          EXPECT_EQ(p.cells_holding(0xFF).size(), 0u)
              << "the screen without VORTEL holds FFh after " << step << ", which hides VORTEL's\n" << p.dump();
          const std::string differences = differences_beyond_cursor(p, d);
          EXPECT_EQ(differences, "") << "after " << step << "\n" << screens;
          if (!differences.empty() || d.cursor_row >= d.rows || d.cursor_col >= d.columns)
              continue;
          const bool shown = !(p.cursor_shape & 0x2000);
          if (shown)
              EXPECT_EQ(d.ch(d.cursor_row, d.cursor_col), 0xFF)
                  << "no cursor drawn where the program shows one, after " << step << "\n" << screens;
          else
              EXPECT_NE(d.ch(d.cursor_row, d.cursor_col), 0xFF)
                  << "a cursor drawn where the program hides its own, after " << step << "\n" << screens;
      }
  }

  // The real programs a case runs, put on C: (from real_programs_path());
  // false, with the case skipped or failed, when one is missing.
  bool with_real_programs(const std::vector<std::string>& names)
  {
      const std::string why = why_no_real_programs(names);
      if (why.empty()) {
          real_programs_.insert(real_programs_.end(), names.begin(), names.end());
          return true;
      }
      const char* required = std::getenv("FREEDOS_REQUIRED");
      if (required && std::string(required) == "1")
          ADD_FAILURE() << why << " (FREEDOS_REQUIRED=1)";
      else
          [&] { GTEST_SKIP() << why; }();
      return false;
  }

  // A session that runs one command after another at the prompt and ends.
  std::unique_ptr<Machine> session(const Dos& dos, const std::vector<std::string>& commands)
  {
      auto m = boot("only", dos, "", false);
      if (!booted_)
          return m;
      for (const auto& c : commands)
          EXPECT_TRUE(m->run(c)) << "no prompt after " << c << "\n" << m->screen().dump();
      m->quit();
      return m;
  }

  void add_text_file(const std::string& dos_name, const std::string& text) { files_.emplace_back(dos_name, text); }

  // PROBE started with the cursor where a tick has drawn it: the shell's
  // line end moves the cursor to a new line, and a probe that starts at once
  // can come before the tick that draws there.  W.BAT waits for a key,
  // silently, at the start of the line below the blank one FreeCOM writes
  // after the command; the key goes in once that cell shows VORTEL's
  // character, and PROBE then starts with the cursor unmoved.
  bool probe_where_drawn(Machine& m, const std::string& arguments)
  {
      const std::string command = "C:\\>W " + arguments;
      m.type("W " + arguments + "\n");
      const bool drawn = m.wait_until(
          [&](const Screen& s) {
              return s.cursor_row >= 2 && s.text(s.cursor_row - 2) == command && s.text(s.cursor_row - 1).empty() &&
                     s.cursor_col == 0 && s.ch(s.cursor_row, 0) == 0xFF;
          },
          "the cursor drawn on the probe's line");
      EXPECT_TRUE(drawn) << m.screen().dump();
      m.key("spc");
      return drawn && m.wait_for_prompt();
  }

  bool booted_ = false;
  std::vector<std::pair<std::string, std::string>> files_;
  std::vector<std::string> real_programs_;

 private:
  using Kept = std::vector<std::pair<std::string, Screen>>;

  // Runs `steps` without VORTEL and then with VORTEL installed by
  // AUTOEXEC.BAT (the screen cleared after it in both); false, with the
  // failures added, when a session did not boot or missed a step.
  bool run_without_and_with(const Dos& dos, const Case& steps, const std::string& vortel_line, Kept& plain,
                            Kept& drawn)
  {
      for (bool with : {false, true}) {
          // The same number of bytes in both AUTOEXEC.BATs, for DIR A:\.
          const std::string line = with ? vortel_line : "REM" + std::string(vortel_line.size() - 3, ' ');
          auto m = boot(with ? "vortel" : "plain", dos, line, true);
          if (!booted_)
              return false;
          Steps s{*m, with, {}, {}};
          steps(s);
          for (const auto& what : s.missed)
              ADD_FAILURE() << "never came: " << what << "\n" << m->screen().dump();
          if (!s.missed.empty())
              return false;
          (with ? drawn : plain) = std::move(s.screens);
      }
      EXPECT_EQ(plain.size(), drawn.size());
      return plain.size() == drawn.size();
  }
};

const Dos kUpper{};
const Dos kNoMemoryManager{false, {}, {}};

// ---- memory ---------------------------------------------------------------------------------

TEST_F(FreeDos, VortelMovesIntoAnUpperBlockOfEmm386AndRemovalGivesItBack)
{
    auto m = boot("only", kUpper, "", false);
    ASSERT_TRUE(booted_);
    for (const char* c : {"MEM /C > M0.TXT", "VORTEL", "VORTEL /S"})
        ASSERT_TRUE(m->run(c)) << m->screen().dump();
    const std::string where = m->screen().dump();
    EXPECT_NE(where.find("in upper memory"), std::string::npos) << where;
    for (const char* c : {"MEM /C > M1.TXT", "VORTEL /U", "MEM /C > M2.TXT"})
        ASSERT_TRUE(m->run(c)) << m->screen().dump();
    m->quit();
    const std::string m0 = m->file("M0.TXT"), m1 = m->file("M1.TXT"), m2 = m->file("M2.TXT");
    ASSERT_NE(m0, "");
    const unsigned image = symbol_value("VORTEL", "_resident_end") - symbol_value("VORTEL", "_image_base");
    const MemLine vortel = mem_line(m1, "VORTEL");
    EXPECT_EQ(vortel.conventional, 0) << m1;
    // MEM counts the block's 16-byte header with it.
    EXPECT_EQ(vortel.upper, long((image + 15) / 16 * 16 + 16)) << m1;
    EXPECT_EQ(mem_line(m1, "Free    ").conventional, mem_line(m0, "Free    ").conventional) << m0 << m1;
    EXPECT_EQ(mem_line(m2, "VORTEL").upper, -1) << m2;
    EXPECT_EQ(mem_line(m2, "Free    ").upper, mem_line(m0, "Free    ").upper) << m0 << m2;
    EXPECT_EQ(mem_line(m2, "Free    ").conventional, mem_line(m0, "Free    ").conventional) << m0 << m2;
}

TEST_F(FreeDos, WithoutMemoryManagersVortelKeepsItsResidentBytesInConventionalMemory)
{
    auto m = session(kNoMemoryManager, {"MEM /C > M0.TXT", "VORTEL", "MEM /C > M1.TXT"});
    const std::string m0 = m->file("M0.TXT"), m1 = m->file("M1.TXT");
    // A block of its own at the top: the image from 60h, without the PSP.
    const long image = long(symbol_value("VORTEL", "_resident_end") - symbol_value("VORTEL", "_image_base"));
    const long resident = (image + 15) / 16 * 16;
    // MEM counts the block's 16-byte header with it.
    EXPECT_EQ(mem_line(m1, "VORTEL").conventional, resident + 16) << m1;
    EXPECT_EQ(mem_line(m1, "VORTEL").upper, 0) << m1;
    EXPECT_EQ(mem_line(m0, "Free    ").conventional - mem_line(m1, "Free    ").conventional, resident + 16)
        << m0 << m1;
}

// ---- the screen, against the same session without VORTEL -----------------------------------------

// A DIR that scrolls, quick Enters at the bottom row, CLS, Left and Right
// over a typed line.
void prompt_steps(Steps& s)
{
    s.run("DIR A:\\FREEDOS\\BIN");
    s.keep("DIR");
    s.key("ret", 12);
    s.prompt();
    s.keep("twelve Enters at the bottom row");
    s.run("CLS");
    s.keep("CLS");
    s.type("ECHO ABCDEFGH");
    s.key("left", 5);
    s.keep("five times Left");
    s.key("right", 3);
    s.keep("three times Right");
    s.key("ret");
    s.prompt();
    s.keep("the line run");
}

TEST_F(FreeDos, PromptShowsOneCursorAndNoTrails) { compare_with_plain(kUpper, prompt_steps); }

TEST_F(FreeDos, PromptWithNansiSysShowsOneCursorAndNoTrails)
{
    compare_with_plain(Dos{true, {"DEVICE=A:\\FREEDOS\\BIN\\NANSI.SYS"}, {}}, prompt_steps);
}

// FreeDOS's EDIT: a line typed, its File menu opened and closed three times
// (the cursor hidden while it is open), left without saving.
TEST_F(FreeDos, FullScreenEditorLeftWithoutSavingGivesTheDosScreenBack)
{
    compare_real_with_plain(kUpper, [](Steps& s) {
        s.run("DIR A:\\ /W");
        s.keep("DIR");
        s.type("EDIT NOTE.TXT\n");
        s.wait_for("FreeDOS Edit");
        s.type("typed into the editor");
        s.keep_but_last_row("a line typed");
        for (int i = 0; i < 3; i++) {   // its File menu, a pop-up over the cursor's row, opened and closed
            s.press("alt-f", "Open");
            s.keep_but_last_row("the File menu");
            s.press("esc", "the menu closed", [](const Screen& t) { return !t.contains("Open"); });
            s.keep_but_last_row("the menu closed");
            s.type(" more");
        }
        s.key("alt-x");
        s.wait_for("Save it now?");
        s.key("n");
        s.prompt();
        s.keep("the editor left");
        s.run("ECHO after the editor");
        s.keep("a command after the editor");
    });
}

TEST_F(FreeDos, FiftyLinesDirClsAndBackToTwentyFive)
{
    compare_with_plain(kUpper, [](Steps& s) {
        s.run("MODE CON LINES=50");
        s.keep("MODE CON LINES=50");
        s.run("DIR A:\\FREEDOS\\BIN");
        s.keep("DIR on 50 lines");
        s.run("CLS");
        s.keep("CLS on 50 lines");
        s.run("MODE CON LINES=25");
        s.keep("MODE CON LINES=25");
        s.run("DIR A:\\FREEDOS\\BIN");
        s.keep("DIR on 25 lines");
    });
}

// The screen work of real programs (BESIDE.COM, tests/dosprogs/beside.cpp):
// a screen saved and put back, a BIOS read of the cursor's cell, a page
// other than 0 shown for a while, 50 lines right after a DIR that scrolled.
TEST_F(FreeDos, ProgramsBesideVortelLeaveTheScreenAsWithoutIt)
{
    compare_with_plain(kUpper, [](Steps& s) {
        s.run("DIR A:\\ /W");
        s.run("BESIDE ED");
        s.keep("a screen saved and put back");
        s.run("BESIDE READ");
        s.keep("INT 10h AH=08h at the cursor");
        s.run("BESIDE PAGE1");
        s.keep("page 1 shown and left");
        s.run("DIR A:\\FREEDOS\\BIN");
        s.run("BESIDE TALL");
        s.keep("50 lines right after DIR");
    });
}

// Sessions at the scale of real editors, typed at the prompt: three copies
// in one another (an editor, a program started from its shell, a pop-up)
// put back in turn, and a copy of the screen put back after 10,000 cursor
// moves (a tick after every 100); FreeCOM's line end and next prompt then
// move the cursor on from the cell each copy was made in.
TEST_F(FreeDos, SessionsAtScaleBesideVortelLeaveTheScreenAsWithoutIt)
{
    compare_with_plain(kUpper, [](Steps& s) {
        s.run("DIR A:\\ /W");
        s.run("BESIDE NEST 2000 50");   // first: the cells kept for programs that ended take room (docs/vortel.md)
        s.keep("three copies put back in turn");
        s.run("BESIDE EDM 10000 100");
        s.keep("an editor's 10,000 moves");
    });
}

// ---- real programs, against the same session without VORTEL ---------------------------------

// A text for the pagers: 300 numbered lines (from 001, so that the cell under
// a search's cursor holds a digit), golf on every 7th and hotel on every
// 11th, plain ASCII: no FFh, VORTEL's character, anywhere.
std::string notes_text()
{
    static const char* const words[] = {"alpha", "bravo", "charlie", "delta", "echo",
                                        "foxtrot", "india", "juliett", "kilo", "lima"};
    std::string t;
    for (int i = 1; i <= 300; i++) {
        char number[8];
        std::snprintf(number, sizeof number, "%03d", i);
        t += number;
        for (int w = 0; w < 5 + i % 4; w++)
            t += std::string(" ") + words[(i + 3 * w) % 10];
        if (i % 7 == 0)
            t += " golf";
        if (i % 11 == 0)
            t += " hotel";
        t += "\n";
    }
    return t;
}

// The cursor stands at `col` of a row that reads `text`, the cursor's own
// cell aside (VORTEL's character may hold it).
std::function<bool(const Screen&)> line_at(const std::string& text, unsigned col)
{
    return [text, col](const Screen& s) {
        if (s.cursor_row >= s.rows || s.cursor_col != col || col >= s.columns)
            return false;
        std::string row = s.text(s.cursor_row) + std::string(s.columns, ' ');
        const std::string want = text + std::string(s.columns, ' ');
        row[col] = want[col];
        return row.compare(0, s.columns, want, 0, s.columns) == 0;
    };
}

// Some row reads `text`, whole.
std::function<bool(const Screen&)> row_reading(const std::string& text)
{
    return [text](const Screen& s) {
        for (unsigned r = 0; r < s.rows; r++)
            if (s.text(r) == text)
                return true;
        return false;
    };
}

constexpr const char* k4dosPrompt = "c:\\>";

// 4DOS started from FreeCOM, its prompt waited for.
void start_4dos(Steps& s)
{
    s.type("4DOS\n");
    s.m.set_prompt(k4dosPrompt);
    s.prompt();
    s.keep("4DOS started");
}

void leave_4dos(Steps& s)
{
    s.m.set_prompt("C:\\>");
    s.run("exit");
    s.keep("4DOS left");
}

// 4DOS's line editor: a line typed, Left, Insert (its other cursor shape)
// with two characters put in, Home, Esc, Up; its history window, once
// beside the cursor (one entry) and once opened over the cursor's own cell
// at the end of a long line, with three entries to move the selection over.
TEST_F(FreeDos, FourDosLineEditorAndHistoryWindowLeaveTheScreenAsWithoutIt)
{
    if (!with_real_programs({"4DOS.COM"}))
        return;
    compare_real_with_plain(kUpper, [](Steps& s) {
        start_4dos(s);
        s.run("dir /w");
        s.keep("DIR /W");
        s.type("echo golf hotel india");
        s.note(s.m.wait_until(line_at("c:\\>echo golf hotel india", 25), "the line typed"), "the line typed");
        s.keep("a line typed");
        s.key("left", 5);
        s.note(s.m.wait_until(line_at("c:\\>echo golf hotel india", 20), "five times Left"), "five times Left");
        s.keep("five times Left");
        s.key("insert");
        s.type("XY");
        s.note(s.m.wait_until(line_at("c:\\>echo golf hotel XYindia", 22), "XY put in"), "XY put in");
        s.keep("Insert, XY put in");
        s.press("home", "Home", line_at("c:\\>echo golf hotel XYindia", 4));
        s.keep("Home");
        s.press("esc", "Esc", line_at(k4dosPrompt, 4));
        s.keep("Esc");
        s.press("up", "Up", line_at("c:\\>dir /w", 10));
        s.keep("Up: the last command back");
        s.press("pgup", "History");
        s.keep("the history window");
        s.press("esc", "the window closed", [](const Screen& t) { return !t.contains("History"); });
        s.keep("the history window closed");
        s.press("esc", "the line cleared", line_at(k4dosPrompt, 4));
        const std::string line = "rem 0123456789 0123456789 0123456789 0123456789";
        s.run(line + " x");   // the history window then has three lines to choose from
        s.run(line + " y");
        s.run("cls");
        s.run(line);
        s.press("up", "the long line back", line_at(k4dosPrompt + line, 51));
        s.keep("the long line back");
        const Screen before = s.m.screen();
        s.press("pgup", "the history window over the cursor's cell", [&](const Screen& t) {
            const uint8_t covered = t.ch(before.cursor_row, before.cursor_col);
            return t.contains("History") && covered != ' ' && covered != 0xFF;
        });
        s.keep("the history window over the cursor's cell");
        for (const char* k : {"up", "up", "down"}) {   // the selection moved inside the window
            const Screen was = s.m.screen();
            s.press(k, std::string("the selection moved ") + k, [&](const Screen& t) { return !(t == was); });
            s.keep(std::string("the selection moved ") + k);
        }
        s.press("esc", "the window closed", [&](const Screen& t) {
            return !t.contains("History") && line_at(k4dosPrompt + line, 51)(t);
        });
        s.keep("the window over the cursor closed");
        s.press("esc", "the line cleared", line_at(k4dosPrompt, 4));
        leave_4dos(s);
    });
}

// 4DOS's LIST: a page down, the end, f to find a word, Esc.
TEST_F(FreeDos, FourDosListLeavesTheScreenAsWithoutIt)
{
    if (!with_real_programs({"4DOS.COM"}))
        return;
    add_text_file("NOTES.TXT", notes_text());
    compare_real_with_plain(kUpper, [](Steps& s) {
        start_4dos(s);
        s.type("list notes.txt\n");
        s.wait_for("Line 1 ");
        s.keep("LIST NOTES.TXT");
        s.press("pgdn", "Line 24 ");
        s.keep("PgDn");
        s.press("end", "the end", [](const Screen& t) {
            for (unsigned r = 0; r < t.rows; r++)
                if (t.text(r).rfind("300 ", 0) == 0)
                    return true;
            return false;
        });
        s.keep("End");
        s.press("f", "Find:");
        s.keep("the find prompt");
        s.type("golf");
        s.wait_for("Find: golf");
        s.keep("golf typed");
        s.press("ret", "golf found", [](const Screen& t) {
            return !t.contains("Find") && t.text(1).find("golf") != std::string::npos;
        });
        s.keep("golf found");
        s.press("esc", "the prompt after LIST", line_at(k4dosPrompt, 4));
        s.keep("LIST left");
        leave_4dos(s);
    });
}

// MiniTrue's viewer: a page down, a line down, its help and back, q; then a
// command, so that what the screen put back left behind shows.
TEST_F(FreeDos, MiniTrueViewerLeavesTheScreenAsWithoutIt)
{
    if (!with_real_programs({"MT.EXE"}))
        return;
    add_text_file("NOTES.TXT", notes_text());
    compare_real_with_plain(kUpper, [](Steps& s) {
        s.run("ECHO golf");
        s.type("MT NOTES.TXT\n");
        s.wait_for("NOTES.TXT 1 ");
        s.keep("MiniTrue's viewer");
        s.press("pgdn", "NOTES.TXT 24 ");
        s.keep("PgDn");
        s.press("down", "NOTES.TXT 25 ");
        s.keep("Down");
        s.press("shift-slash", "Textviewer Commands");
        s.keep("its help");
        s.press("q", "NOTES.TXT 25 ");
        s.keep("its help left");
        s.press("q", "the prompt after MiniTrue", line_at("C:\\>", 4));
        s.keep("MiniTrue left");
        s.run("ECHO after MiniTrue");
        s.keep("a command after it");
    });
}

// MiniTrue's search (n for the next match, four times, q) and its search
// and replace with a prompt at each match (y, n, q).  Both copy the DOS
// screen with VORTEL's character in it and put it back on q: the search
// after the cursor has been in five cells (rows 6, 13 and 20 and two after
// scrolling), the replace with its cursor last in the very cell the copy
// holds VORTEL's character in (row 11, column 0, over the 0 of line 033).
TEST_F(FreeDos, MiniTrueSearchAndReplaceLeaveTheScreenAsWithoutIt)
{
    if (!with_real_programs({"MT.EXE"}))
        return;
    add_text_file("NOTES.TXT", notes_text());
    compare_real_with_plain(kUpper, [](Steps& s) {
        s.run("ECHO golf");
        s.run("REM hotel");
        s.type("MT NOTES.TXT golf\n");
        s.wait_for("NOTES.TXT 7 ");
        s.keep("the first golf");
        for (const char* line : {"14", "21", "28", "35"}) {
            s.press("n", std::string("NOTES.TXT ") + line + " ");
            s.keep(std::string("n: the golf on line ") + line);
        }
        s.press("q", "the prompt after the search", line_at("C:\\>", 4));
        s.keep("the search left");
        s.run("ECHO after the search");
        s.keep("a command after the search");
        s.type("MT NOTES.TXT hotel = HOTEL\n");
        s.wait_for("Replace/w HOTEL");
        s.keep("the first hotel, its prompt");
        s.press("y", "line 011 replaced, the next hotel", [](const Screen& t) {
            for (unsigned r = 0; r < t.rows; r++) {
                const std::string row = t.text(r);
                if (row.rfind("011 ", 0) == 0 && row.size() > 6 && row.compare(row.size() - 6, 6, " HOTEL") == 0)
                    return t.contains("NOTES.TXT 22 ");
            }
            return false;
        });
        s.keep("y: replaced, the next hotel");
        s.press("n", "NOTES.TXT 33 ");
        s.keep("n: kept, the next hotel");
        s.press("q", "the prompt after the replace", line_at("C:\\>", 4));
        s.keep("the replace left");
        s.run("ECHO after the replace");
        s.keep("a command after the replace");
    });
}

// WCD: the drive scanned (WCD -s), its tree (WCD -g): arrows, the help
// pages (:), Enter to change to the folder chosen.
TEST_F(FreeDos, WcdTreeLeavesTheScreenAsWithoutIt)
{
    if (!with_real_programs({"WCD.EXE"}))
        return;
    for (const char* folder : {"GAMES\\CHESS", "PROJECTS\\ALPHA\\DOCS", "PROJECTS\\ALPHA\\SRC", "PROJECTS\\BRAVO", "TOOLS"})
        add_text_file(std::string(folder) + "\\README.TXT", "what the folder holds\n");
    compare_real_with_plain(kUpper, [](Steps& s) {
        s.run("WCD -s");
        s.keep("the drive scanned");
        s.type("WCD -g\n");
        s.wait_for("= search forward");
        s.keep("WCD's tree");
        s.press("down", "the path /GAMES", row_reading("/GAMES"));
        s.keep("Down");
        s.press("right", "the path /GAMES/CHESS", row_reading("/GAMES/CHESS"));
        s.keep("Right");
        s.press("shift-semicolon", "(1/2)");
        s.keep("its help, page 1");
        s.press("spc", "(2/2)");
        s.keep("its help, page 2");
        s.press("spc", "SEARCH MODE");
        s.keep("its help, page 3");
        s.press("spc", "ZOOMING:");
        s.keep("its help, page 4");
        s.press("spc", "the tree again", [](const Screen& t) {
            return t.contains("PROJECTS") && !t.contains("Press any key");
        });
        s.keep("the help left");
        s.m.set_prompt("C:\\GAMES\\CHESS>");
        s.press("ret", "the prompt in C:\\GAMES\\CHESS", line_at("C:\\GAMES\\CHESS>", 15));
        s.keep("WCD left in the folder chosen");
        s.run("DIR /W");
        s.keep("a command after it");
    });
}

// ---- other resident drivers -------------------------------------------------------------------

// VORTEL /X:EDIT, then FreeDOS's EDIT from the floppy: while it runs no cell
// holds the cursor character and the BIOS holds a shape that shows the
// hardware cursor (FreeDOS names the program's memory block EDIT); after
// EDIT, the drawn cursor is back at the prompt.
TEST_F(FreeDos, AsleepWhileEditRunsThenDrawnAgainAtThePrompt)
{
    auto m = boot("only", kUpper, "", false);
    ASSERT_TRUE(booted_);
    ASSERT_TRUE(m->run("VORTEL /X:EDIT"));
    m->type("EDIT NOTE.TXT\n");
    ASSERT_TRUE(m->wait_for_text("FreeDOS Edit")) << m->screen().dump();
    const Screen inside = m->settled();
    EXPECT_EQ(inside.cells_holding(0xFF).size(), 0u) << inside.dump();
    EXPECT_FALSE(inside.cursor_shape & 0x2000) << std::hex << inside.cursor_shape;
    m->key("alt-x");                  // nothing typed: EDIT ends without asking
    ASSERT_TRUE(m->wait_for_prompt()) << m->screen().dump();
    const Screen after = m->settled();
    EXPECT_EQ(after.ch(after.cursor_row, after.cursor_col), 0xFF) << after.dump();
    EXPECT_TRUE(after.cursor_shape & 0x2000) << std::hex << after.cursor_shape;  // (the banner holds two more)
}

TEST_F(FreeDos, MouseDriverLoadedBeforeVortelLetsItBeRemoved)
{
    Dos dos = kUpper;
    dos.autoexec = {"CTMOUSE"};
    auto m = boot("only", dos, "", false);
    ASSERT_TRUE(booted_);
    ASSERT_TRUE(m->run("VORTEL"));
    ASSERT_TRUE(m->run("S VORTEL /U"));
    const Screen s = m->screen();
    EXPECT_EQ(s.text(s.cursor_row - 1), "status 0") << s.dump();
    ASSERT_TRUE(m->run("S VORTEL /S"));
    const Screen t = m->screen();
    EXPECT_EQ(t.text(t.cursor_row - 2), "VORTEL is not resident.") << t.dump();
    EXPECT_EQ(t.text(t.cursor_row - 1), "status 5") << t.dump();
}

TEST_F(FreeDos, MouseDriverLoadedAfterVortelRefusesRemovalAndOffShowsTheHardwareCursor)
{
    auto m = boot("only", kUpper, "", false);
    ASSERT_TRUE(booted_);
    for (const char* c : {"VORTEL", "CTMOUSE", "S VORTEL /U"})
        ASSERT_TRUE(m->run(c)) << m->screen().dump();
    const Screen s = m->screen();
    EXPECT_EQ(s.text(s.cursor_row - 2), "Not removed: a program loaded after VORTEL holds its hooks; remove that first.")
        << s.dump();
    EXPECT_EQ(s.text(s.cursor_row - 1), "status 6") << s.dump();
    ASSERT_TRUE(m->run("VORTEL /OFF"));
    const Screen off = m->settled();
    EXPECT_FALSE(off.cursor_shape & 0x2000) << std::hex << off.cursor_shape;
    ASSERT_TRUE(m->run("PROBE P.TXT"));
    m->quit();
    const dosbox::Snapshot p = dosbox::parse_probe_dump(m->file("P.TXT")).live();
    EXPECT_FALSE(p.hardware_cursor_hidden()) << std::hex << p.crtc_cursor_start << " " << p.crtc_cursor_end;
    EXPECT_TRUE(p.cells_holding(0xFF).empty() || p.ch_at_cursor() != 0xFF);
}

// ---- redirection ---------------------------------------------------------------------------

// FreeCOM's > sends handle output where the user said: VORTEL > NUL in
// AUTOEXEC.BAT prints nothing, and /S > S.TXT fills the file instead of the
// screen.
TEST_F(FreeDos, RedirectedWordsGoWhereTheUserSentThem)
{
    auto m = boot("only", kUpper, "", false);
    ASSERT_TRUE(booted_);
    ASSERT_TRUE(m->run("CLS"));
    ASSERT_TRUE(m->run("VORTEL > NUL")) << m->screen().dump();
    ASSERT_TRUE(m->run("VORTEL /S > S.TXT")) << m->screen().dump();
    const Screen s = m->settled();
    // The two command lines, each with the shell's blank line after it, and
    // the prompt: not a word from VORTEL.
    const std::vector<std::string> shown{"", "C:\\>VORTEL > NUL", "", "C:\\>VORTEL /S > S.TXT", ""};
    for (unsigned row = 0; row < s.rows; row++)
        if (row != s.cursor_row)
            EXPECT_EQ(s.text(row), row < shown.size() ? shown[row] : "") << "row " << row << "\n" << s.dump();
    EXPECT_EQ(s.cursor_row, shown.size()) << s.dump();
    m->quit();
    const std::string status = m->file("S.TXT");
    EXPECT_EQ(status.substr(0, vk::kBanner.size()), vk::kBanner) << status;
    EXPECT_NE(status.find("in upper memory"), std::string::npos) << status;
    EXPECT_NE(status.find("All five hooks are on top"), std::string::npos) << status;
}

// ---- batch files -----------------------------------------------------------------------------

// Each branch taken leaves one line in OUT.TXT; a wrong status leaves
// "wrong" and stops.
TEST_F(FreeDos, BatchFileBranchesOnTheExitStatuses)
{
    add_text_file("STATUS.BAT",
                  "@ECHO OFF\n"
                  "VORTEL /S\nIF ERRORLEVEL 6 GOTO WRONG\nIF ERRORLEVEL 5 GOTO NONE\nGOTO WRONG\n"
                  ":NONE\nECHO not resident>> OUT.TXT\n"
                  "VORTEL /OFF\nIF NOT ERRORLEVEL 5 GOTO WRONG\n"
                  "VORTEL /U\nIF NOT ERRORLEVEL 5 GOTO WRONG\nECHO nothing to switch off or remove>> OUT.TXT\n"
                  "VORTEL NONE.CUR\nIF ERRORLEVEL 3 GOTO WRONG\nIF NOT ERRORLEVEL 2 GOTO WRONG\n"
                  "ECHO installed without NONE.CUR>> OUT.TXT\n"
                  "VORTEL /S\nIF ERRORLEVEL 1 GOTO WRONG\nECHO status shown>> OUT.TXT\n"
                  "GUEST 10\nVORTEL /U\nIF ERRORLEVEL 7 GOTO WRONG\nIF ERRORLEVEL 6 GOTO STAYS\nGOTO WRONG\n"
                  ":STAYS\nECHO removal refused>> OUT.TXT\nGOTO END\n"
                  ":WRONG\nECHO wrong>> OUT.TXT\n:END\n");
    auto m = session(kUpper, {"STATUS"});
    EXPECT_EQ(m->file("OUT.TXT"),
              "not resident\r\nnothing to switch off or remove\r\ninstalled without NONE.CUR\r\n"
              "status shown\r\nremoval refused\r\n");
}

// ---- KESTLAN ---------------------------------------------------------------------------------

TEST_F(FreeDos, EditorFrameSavedWithF2IsLoadedByVortel)
{
    auto m = boot("only", kUpper, "VORTEL", true);
    ASSERT_TRUE(booted_);
    m->type("KESTLAN MY.CUR\n");
    ASSERT_TRUE(m->wait_until([](const Screen& s) { return !s.contains("C:\\>"); },
                              "the editor"))
        << m->screen().dump();
    // The built-in animation brought in (B); frames 2 to 6 removed; on
    // frame 1 the top left pixel and its neighbour lit, the frame shifted
    // down, its 8-line form derived; saved.
    for (const char* k : {"b", "pgdn", "delete", "delete", "delete", "delete", "delete", "spc", "right", "spc",
                          "ctrl-down", "d", "f2"})
        m->key(k);
    m->settled();
    m->picture("the frame edited and saved");
    m->key("esc");
    ASSERT_TRUE(m->wait_for_prompt()) << m->screen().dump();
    ASSERT_TRUE(m->run("VORTEL MY.CUR"));
    ASSERT_TRUE(probe_where_drawn(*m, "P.TXT 32 255"));
    m->quit();
    EXPECT_EQ(m->file("MY.CUR"), dosbox::edited_file()) << "the saved cursor file";
    const dosbox::Snapshot p = dosbox::parse_probe_dump(m->file("P.TXT")).live();
    EXPECT_EQ(p.ch_at_cursor(), 0xFF);
    const auto frame = dosbox::edited_frame16();
    for (int r = 0; r < 16; r++)
        EXPECT_EQ(p.glyph(0xFF)[r], uint8_t(frame[r] | p.glyph(' ')[r])) << "row " << r;
}

// The hotkey (VORTEL /K) typed through QEMU's keyboard while EDIT runs:
// SeaBIOS calls the keyboard intercept with every scan code.  After the
// first press no cell holds the cursor character and the BIOS shows its
// cursor; after the second the drawn cursor is back; the text saved holds
// what was typed and nothing of the key.
TEST_F(FreeDos, HotkeyInsideTheEditorSwitchesTheDrawnCursorOffAndOn)
{
    auto m = boot("only", kUpper, "VORTEL /K", true);
    ASSERT_TRUE(booted_);
    m->type("EDIT NOTE.TXT\n");
    ASSERT_TRUE(m->wait_for_text("FreeDOS Edit")) << m->screen().dump();
    m->type("abc");
    auto drawn = [](const Screen& s) { return !s.cells_holding(0xFF).empty() && (s.cursor_shape & 0x2000); };
    ASSERT_TRUE(m->wait_until(drawn, "the drawn cursor in the editor")) << m->screen().dump();
    m->key("ctrl-alt-k");
    EXPECT_TRUE(m->wait_until(
        [](const Screen& s) { return s.cells_holding(0xFF).empty() && !(s.cursor_shape & 0x2000); },
        "the BIOS cursor after the key"))
        << std::hex << m->screen().cursor_shape << "\n" << m->screen().dump();
    m->key("ctrl-alt-k");
    EXPECT_TRUE(m->wait_until(drawn, "the drawn cursor after the second press"))
        << std::hex << m->screen().cursor_shape << "\n" << m->screen().dump();
    m->type("def");
    m->key("alt-x");
    ASSERT_TRUE(m->wait_for_text("Save it now?")) << m->screen().dump();
    m->key("y");
    ASSERT_TRUE(m->wait_for_prompt()) << m->screen().dump();
    m->quit();
    EXPECT_EQ(m->file("NOTE.TXT").substr(0, 6), "abcdef") << m->file("NOTE.TXT");
}

// At 28 and 50 lines, after a DIR that filled the screen: the editor blanks
// the rows below its own 25 and, left with Esc, gives back the DOS screen it
// found (kept in the VGA's text memory beside the visible page), moved up
// only by the two lines the command and the next prompt take.
TEST_F(FreeDos, EditorOnTwentyEightAndFiftyLinesGivesTheDosScreenBack)
{
    auto m = boot("only", kUpper, "VORTEL", true);
    ASSERT_TRUE(booted_);
    const auto same_row = [](const Screen& a, unsigned ra, const Screen& b, unsigned rb) {
        for (unsigned c = 0; c < a.columns; c++)
            if (a.ch(ra, c) != b.ch(rb, c) || a.attr(ra, c) != b.attr(rb, c))
                return false;
        return true;
    };
    for (unsigned lines : {28u, 50u}) {
        SCOPED_TRACE(std::to_string(lines) + " lines");
        ASSERT_TRUE(m->run("MODE CON LINES=" + std::to_string(lines))) << m->screen().dump();
        ASSERT_TRUE(m->run("DIR A:\\FREEDOS\\BIN")) << m->screen().dump();
        const Screen before = m->settled();
        ASSERT_EQ(before.rows, lines) << before.dump();
        m->type("KESTLAN MY.CUR\n");
        ASSERT_TRUE(m->wait_until([](const Screen& s) { return s.text(0).find("MY.CUR") != std::string::npos; },
                                  "the editor"))
            << m->screen().dump();
        const Screen editing = m->settled();
        for (unsigned r = 25; r < lines; r++)
            EXPECT_EQ(editing.text(r), "") << "row " << r << "\n" << editing.dump();
        m->key("esc");
        ASSERT_TRUE(m->wait_for_prompt()) << m->screen().dump();
        const Screen after = m->settled();
        // Two rows scrolled away: the command's line end, and the blank
        // line FreeCOM writes before the next prompt.
        for (unsigned r = 0; r + 3 < lines; r++)
            EXPECT_TRUE(same_row(after, r, before, r + 2))
                << "row " << r << "\nbefore:\n" << before.dump() << "after:\n" << after.dump();
        EXPECT_EQ(after.text(lines - 3), "C:\\>KESTLAN MY.CUR") << after.dump();
    }
}

}  // namespace
}  // namespace vk::freedos

// Without FreeDOS (no image, no QEMU or mtools) every case reports itself
// skipped with the reason, unless FREEDOS_REQUIRED=1 makes that a failure.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!::testing::GTEST_FLAG(list_tests)) {
        const std::string why = vk::freedos::why_unavailable();
        if (!why.empty()) {
            const char* required = std::getenv("FREEDOS_REQUIRED");
            const bool must = required && std::string(required) == "1";
            std::printf("%s: %s\n", must ? "FAILED (FREEDOS_REQUIRED=1)" : "skipped", why.c_str());
            return must ? 1 : 77;
        }
    }
    return RUN_ALL_TESTS();
}
