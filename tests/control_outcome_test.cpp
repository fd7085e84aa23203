// What a start of VORTEL tells its user and a batch file: the exit status
// and the exact lines after the banner, for each situation a user meets
// (nothing resident, what /OFF, /ON, /U and a cursor file did to the
// resident copy, a removal refused, cursor files that are missing or not
// what their count says, words it does not know, numbers out of range,
// Windows, and /S in each state).  Every line fits LINE_COLUMNS_MAX
// (vortel/options.h).
#include "support/pc.h"
#include "support/vortel_texts.h"
#include "vortel/multiplex.h"

#include <functional>

namespace vk {
namespace {

std::string hex4(uint16_t v) {
  char b[5];
  std::snprintf(b, sizeof b, "%04X", v);
  return b;
}

// GUEST.COM hooks the vectors named after VORTEL, as a later TSR would.
void guest(Pc& s, const std::string& vectors) {
  RunResult g = s.m().run(vk::com_path("GUEST"), " " + vectors);
  ASSERT_TRUE(g.resident);
}

// A copy that predates the status request: it answers the install check and
// nothing else (in a memory block of its own, reached through INT 2Fh).
void older_copy(Pc& s) {
  Regs alloc;
  alloc.ax = 0x4800, alloc.bx = 1;
  Regs block = s.m().interrupt(0x21, alloc);
  ASSERT_FALSE(block.cf());
  s.m().write(uint32_t(block.ax) * 16,
              {0x3D, uint8_t(MUX_INSTALL_CHECK), uint8_t(MUX_INSTALL_CHECK >> 8),  // cmp ax, FD00h
               0x75, 0x03,                                                     // jne +3
               0xB8, uint8_t(MUX_INSTALLED), uint8_t(MUX_INSTALLED >> 8),          // mov ax, 00FDh
               0xCF});                                                         // iret
  s.m().set_vector(0x2f, uint32_t(block.ax) << 16);
}

std::string where(const Pc& s, const RunResult& installed) {
  return "VORTEL is resident at " + hex4(s.psp()) + "h in conventional memory, " +
         grouped(installed.resident_paragraphs * 16) + " bytes.\r\n";
}

void expect_lines_fit(const std::string& console) {
  for (const auto& line : console_lines(console)) EXPECT_LE(line.size(), size_t(LINE_COLUMNS_MAX)) << line;
}

const std::string kOnTop = "All five hooks are on top: VORTEL can be removed with /U.\r\n";

struct Outcome {
  const char* situation;
  std::function<void(Pc&)> setup;   // runs on a fresh machine, VORTEL not yet installed
  bool install_first;
  std::string words;
  int status;
  std::function<std::string(const Pc&, const RunResult&)> text;  // what follows the banner
};

TEST(Outcomes, EachSituationEndsWithItsStatusAndItsLine) {
  auto none = [](Pc&) {};
  auto files = [](Pc& s) {
    Bytes short_file = cursor_file(3, 2);
    short_file.resize(1 + 2 * 16);
    s.write_file("SHORT.CUR", short_file);
    short_file.resize(1 + 16);
    s.write_file("SHORT1.CUR", short_file);
    Bytes long_file = cursor_file(1, 1);
    long_file.insert(long_file.end(), {1, 2, 3});
    s.write_file("LONG.CUR", long_file);
    s.write_file("TWELVE.CUR", cursor_file(12, 12));
    s.write_file("ZERO.CUR", Bytes{0});
    s.write_file("EMPTY.CUR", Bytes{});
    s.write_file("ONE.CUR", cursor_file(1, 1));
  };
  using T = std::function<std::string(const Pc&, const RunResult&)>;
  auto text = [](const std::string& t) -> T { return [t](const Pc&, const RunResult&) { return t; }; };
  const std::string on_line = "On, cell colours kept, block cursor inverts, character 255, 6 frames.\r\n";
  auto removal = [](const Pc&, const RunResult& i) { return removed(i.resident_paragraphs * 16, false); };

  const Outcome cases[] = {
      {"nothing resident", none, false, "/OFF", 5, text(kNotResident)},
      {"nothing resident", none, false, "/ON", 5, text(kNotResident)},
      {"nothing resident", none, false, "/U", 5, text(kNotResident)},
      {"nothing resident", none, false, "/S", 5, text(kNotResident)},
      {"nothing resident, a missing file first", none, false, "NONE.CUR /U", 5,
       text(not_opened("NONE.CUR") + kNotResident)},
      {"switched off", none, true, "/OFF", 0, text(kSwitchedOff)},
      {"switched off twice", [](Pc& s) { s.start("/OFF"); }, true, "/OFF", 0, text(kOffAlready)},
      {"switched on", [](Pc& s) { s.start("/OFF"); }, true, "/ON", 0, text(kSwitchedOn)},
      {"switched on while on", none, true, "/ON", 0, text(kOnAlready)},
      {"switched on, FOREIGN on INT 10h since /OFF",
       [](Pc& s) {
         s.start("/OFF");
         s.run_foreign("10");
       },
       true, "/ON", 7, text(kHooksNotBack)},
      {"removed", none, true, "/U", 0, removal},
      {"removed while off", [](Pc& s) { s.start("/OFF"); }, true, "/U", 0, removal},
      {"names for a copy installed without /X", none, true, "/X:EDIT", 0, text(kNoNames)},
      {"five names and a long one, installing", none, false, "/X:A,B,C,D,E /X:LONGERONE", 0,
       text(names_cut("/X:A,B,C,D,E") + names_cut("/X:LONGERONE"))},
      {"unknown switches, installing", none, false, "/Q /HELPME", 0, text(unknown("/Q") + unknown("/HELPME"))},
      {"out of range, uploading", none, true, "/C:99 /R:20 /I:300 /0", 0,
       text(out_of_range("/C:99", kColourRange, 0) + out_of_range("/R:20", kRateRange, 9) +
            out_of_range("/I:300", kIdleRange, 255) + out_of_range("/0", kRemapRange, 255, true))},
      {"removal refused with GUEST on INT 10h", [](Pc& s) { guest(s, "10"); }, true, "/U", 6, text(kNotRemoved)},
      {"a missing file, then /OFF", none, true, "NONE.CUR /OFF", 2, text(not_opened("NONE.CUR") + kSwitchedOff)},
      {"a missing file, installing", none, false, "NONE.CUR", 2, text(not_opened("NONE.CUR"))},
      {"a missing file, uploading", files, true, "A:\\NONE.CUR ONE.CUR", 2,
       text(not_opened("A:\\NONE.CUR") + loaded("ONE.CUR", 1))},
      // A device's name opens the device (reads would wait at the keyboard): refused, and the run goes on.
      {"a device, installing", none, false, "CON", 2, text("CON is a device, not a cursor file.\r\n")},
      {"a device with an extension, then a file", files, true, "CON.CUR ONE.CUR", 2,
       text("CON.CUR is a device, not a cursor file.\r\n" + loaded("ONE.CUR", 1))},
      {"devices, then /OFF", none, true, "NUL AUX prn CLOCK$ /OFF", 2,
       text("NUL is a device, not a cursor file.\r\nAUX is a device, not a cursor file.\r\n"
            "prn is a device, not a cursor file.\r\nCLOCK$ is a device, not a cursor file.\r\n" + kSwitchedOff)},
      {"a short file", files, true, "SHORT.CUR", 0,
       text("SHORT.CUR is short: 2 frames of 16 lines and 0 of 8 lines were loaded.\r\n" + loaded("SHORT.CUR", 3))},
      {"a file cut after one frame", files, true, "SHORT1.CUR", 0,
       text("SHORT1.CUR is short: 1 frame of 16 lines and 0 of 8 lines were loaded.\r\n" + loaded("SHORT1.CUR", 3))},
      {"a long file", files, true, "LONG.CUR", 0,
       text("LONG.CUR is longer than its frames: the rest was ignored.\r\n" + loaded("LONG.CUR", 1))},
      {"twelve frames", files, true, "TWELVE.CUR", 0,
       text("TWELVE.CUR has 12 frames: the first 10 were taken.\r\n" + loaded("TWELVE.CUR", 10))},
      {"count 0", files, true, "ZERO.CUR", 0, text("ZERO.CUR holds no frames: the cursor is unchanged.\r\n")},
      {"an empty file", files, true, "EMPTY.CUR", 0, text("EMPTY.CUR holds no frames: the cursor is unchanged.\r\n")},
      {"a good file, uploading", files, true, "ONE.CUR", 0, text(loaded("ONE.CUR", 1))},
      {"two files, the second one's count", files, true, "TWELVE.CUR ONE.CUR", 0,
       text("TWELVE.CUR has 12 frames: the first 10 were taken.\r\n" + loaded("ONE.CUR", 1))},
      {"a good file, installing, says nothing", files, false, "ONE.CUR", 0, text("")},
      {"no file, uploading, says nothing", none, true, "", 0, text("")},
      {"/S, on", none, true, "/S", 0,
       [on_line](const Pc& s, const RunResult& i) { return where(s, i) + on_line + kOnTop; }},
      {"/S, GUEST on 1Ch and 10h", [](Pc& s) { guest(s, "1C 10"); }, true, "/S", 0,
       [on_line](const Pc& s, const RunResult& i) {
         return where(s, i) + on_line + "Hooks not on top: 1Ch 10h (a program loaded later holds them).\r\n" +
                "VORTEL cannot be removed with /U until that program is gone.\r\n";
       }},
      {"nothing resident", none, false, "/K:OFF", 5, text(kNotResident)},
      {"installed without /K", none, true, "/K:OFF", 0, text(kNoHotkey)},
      {"installed without /K", none, true, "/K:CTRLALTJ", 0, text(kNoHotkey)},
      {"installed with /K, silenced", [](Pc& s) { s.install("/K"); s.start("/K:OFF"); }, false, "/K:ON", 0,
       text(hotkey_listens("Ctrl+Alt+K"))},
      {"a name that is no key's, installing", none, false, "/K:NOPE", 0, text(no_such_key("/K:NOPE"))},
      {"/S, an older copy", older_copy, false, "/S", 0,
       text("An older VORTEL is resident; it does not report its state.\r\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.situation) + ": VORTEL " + c.words);
    Pc s;
    RunResult installed;
    if (c.install_first) installed = s.install();
    c.setup(s);
    RunResult r = s.start(c.words);
    EXPECT_EQ(r.exit_code, c.status);
    EXPECT_EQ(r.console, kBanner + c.text(s, installed));
    expect_lines_fit(r.console);
    s.expect_no_stray_writes();
  }

  // Under Windows: the refusal, as a sentence on a line of its own.
  {
    pcsim::Config cfg;
    cfg.windows = 1;
    cfg.win_160a_cx = 3;
    Pc s(cfg);
    RunResult r = s.start();
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_EQ(r.console, kBanner + kWindows);
  }

  // After a refused device the next file still reaches the resident copy.
  {
    Pc s;
    s.install();
    files(s);
    RunResult r = s.start("CON ONE.CUR");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(s.var8("size"), 0) << "ONE.CUR's one frame";
    s.expect_no_stray_writes();
  }

  // /S after /OFF, and after settings sent to the resident copy.
  {
    Pc s;
    RunResult installed = s.install();
    s.start("/OFF");
    RunResult r = s.start("/S");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.console, kBanner + where(s, installed) +
                             "Off, cell colours kept, block cursor inverts, character 255, 6 frames.\r\n"
                             "Hooks 2Fh and 16h are on top (the others are out while off): /U can remove it.\r\n");
    expect_lines_fit(r.console);
    s.expect_no_stray_writes();
  }
  {
    Pc s;
    files(s);
    RunResult installed = s.install("/33");
    s.start("/C:14 /NOINV ONE.CUR");
    RunResult r = s.start("/S");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.console, kBanner + where(s, installed) + "On, colour 14, no inversion, character 33, 1 frame.\r\n" +
                             kOnTop);
    s.start("/I /R:3");
    r = s.start("/S");
    EXPECT_EQ(r.console, kBanner + where(s, installed) + "On, colour 14, no inversion, character 33, 6 frames.\r\n" +
                             "A frame every 3 ticks; still while typing, animated " +
                             std::to_string(IDLE_WAIT_DEFAULT) + " ticks after a key.\r\n" + kOnTop);
    expect_lines_fit(r.console);
    s.start("/I:1");
    r = s.start("/S");
    EXPECT_EQ(console_lines(r.console)[5], "A frame every 3 ticks; still while typing, animated 1 tick after a key.");
    s.start("/I:255 /R:1");
    r = s.start("/S");
    EXPECT_EQ(console_lines(r.console)[5], "Still while typing, animated 255 ticks after a key.");
    s.start("/I:0 /R:9 /C:15");
    s.start("/OFF");
    r = s.start("/S");
    EXPECT_EQ(console_lines(r.console)[4], "Off, colour 15, no inversion, character 33, 6 frames.");
    EXPECT_EQ(console_lines(r.console)[5], "A frame every 9 ticks.");
    expect_lines_fit(r.console);
    s.expect_no_stray_writes();
  }

  // The character option keeps the number's low byte: 256 installs character 0; 0 and numbers past 32767
  // (negative in 16 bits) leave the default, 255.
  const struct {
    const char* word;
    int code;
  } remaps[] = {{"/256", 0}, {"/300", 44}, {"/1", 1}, {"/0", 255}, {"/32767", 255}, {"/32768", 255}};
  for (const auto& c : remaps) {
    SCOPED_TRACE(std::string("VORTEL ") + c.word);
    Pc s;
    RunResult installed = s.install(c.word);
    EXPECT_EQ(installed.exit_code, 0);
    EXPECT_EQ(s.var8("remap_char"), c.code);
    RunResult r = s.start("/S");
    EXPECT_NE(r.console.find(", character " + std::to_string(c.code) + ", "), std::string::npos) << r.console;
    s.expect_no_stray_writes();
  }
}

}  // namespace
}  // namespace vk
