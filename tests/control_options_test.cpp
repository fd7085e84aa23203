// VORTEL's command line: which word does what (the tests in their order and
// `compare`'s rules), colour and remap numbers, the usage text, and cursor
// files read into the tables.
#include "support/pc.h"
#include "support/vortel_texts.h"

namespace vk {
namespace {

enum class Effect { Usage, Off, On, Remove, NoInvert, Nothing, Unknown, File };

struct WordCase {
  const char* word;
  Effect effect;
};

// Each word goes to an installed copy whose `size` has been set to 7: a run
// that reads all its words ends with the upload (size 5), one that ends at
// the word leaves 7.
TEST(OptionWords, EachWordIsRecognisedAsTheOptionItMatches) {
  const WordCase cases[] = {
      {"/?", Effect::Usage},        {"?", Effect::Usage},           {"?X.CUR", Effect::Usage},
      {"O?", Effect::Usage},        {"/_", Effect::Usage},          {"/?X", Effect::Unknown},
      {"/H", Effect::Usage},        {"/h", Effect::Usage},          {"/HELP", Effect::Usage},
      {"/Help", Effect::Usage},     {"/HE", Effect::Unknown},       {"/HELPME", Effect::Unknown},
      {"/OFF", Effect::Off},        {"/off", Effect::Off},          {"/oFf", Effect::Off},
      {"OOFF", Effect::Off},        {"Ooff", Effect::Off},          {"ooff", Effect::File},
      {"/OF", Effect::Unknown},     {"/OFFX", Effect::Unknown},
      {"/ON", Effect::On},          {"/on", Effect::On},            {"/On", Effect::On},
      {"/oN", Effect::On},          {"OON", Effect::On},            {"/O", Effect::Unknown},
      {"/ONE", Effect::Unknown},    {"/Q", Effect::Unknown},        {"/q", Effect::Unknown},
      {"/U", Effect::Remove},       {"/u", Effect::Remove},         {"/UNINSTALL", Effect::Remove},
      {"/uxyz", Effect::Remove},    {"OU", Effect::File},
      {"/NOINV", Effect::NoInvert}, {"/noinv", Effect::NoInvert},   {"ONOINV", Effect::NoInvert},
      {"/NOIN", Effect::Unknown},   {"/NOINVX", Effect::Unknown},
      {"/123", Effect::Nothing},    {"/", Effect::Unknown},         {"/-5", Effect::Unknown},
      {"MISSING.CUR", Effect::File},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    Pc s;
    const RunResult installed = s.install();
    if (c.effect == Effect::On) s.start("/OFF");
    s.set_var8("size", 7);
    auto r = s.start(c.word);
    EXPECT_FALSE(r.resident);
    const bool read_all_words = c.effect == Effect::NoInvert || c.effect == Effect::Nothing ||
                                c.effect == Effect::Unknown || c.effect == Effect::File;
    if (c.effect != Effect::Remove) EXPECT_EQ(s.var8("size"), read_all_words ? 5 : 7);
    const std::string said = c.effect == Effect::Usage     ? usage_as_printed()
                             : c.effect == Effect::File    ? not_opened(c.word)
                             : c.effect == Effect::Unknown ? unknown(c.word)
                             : c.effect == Effect::Off     ? kSwitchedOff
                             : c.effect == Effect::On      ? kSwitchedOn
                             : c.effect == Effect::Remove  ? removed(installed.resident_paragraphs * 16, false)
                                                           : "";
    EXPECT_EQ(r.console, kBanner + said);
    EXPECT_EQ(r.exit_code, c.effect == Effect::Usage ? 1 : c.effect == Effect::File ? 2 : 0);
    if (c.effect == Effect::Remove) {
      EXPECT_EQ(s.m().vector(0x2f), s.m().rom_vector(0x2f));
    } else {
      EXPECT_EQ(s.var8("invert_ok"), c.effect == Effect::NoInvert ? 0 : 1);
      EXPECT_TRUE(s.holds_own(kHooks[0]));
      EXPECT_EQ(s.holds_own(kHooks[1]), c.effect != Effect::Off);  // INT 1Ch
    }
    s.expect_no_stray_writes();
  }
}

TEST(OptionWords, WordsAfterAnOptionThatEndsTheRunAreNotRead) {
  Pc s;
  s.install();
  s.write_file("A.CUR", cursor_file(1, 1));
  s.m().clear_trace();
  auto r = s.start("/C:3 A.CUR /OFF B.CUR /C:5");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(s.var8("attr"), 3);
  int opens = 0;
  for (const auto& c : s.m().trace())
    if (c.vec == 0x21 && c.in.ah() == 0x3d) opens++;
  EXPECT_EQ(opens, 1) << "the file after /OFF was opened";
  EXPECT_EQ(s.resident_tables(), builtin_tables()) << "frames read before /OFF were uploaded";

  // The colour is sent before the usage text ends the run.
  r = s.start("/C:9 /? /C:2");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(s.var8("attr"), 9);
  s.expect_no_stray_writes();
}

struct NumberCase {
  const char* word;
  uint8_t value;
};

// A colour word on the installing start sets the installed colour; on a
// later start it reaches the resident copy through INT 2Fh.
TEST(OptionNumbers, ColourNumbersAreCutToFourBits) {
  const NumberCase cases[] = {
      {"/C:0", 0},    {"/C:15", 15},  {"/C:16", 0},  {"/C:271", 15}, {"/C:-1", 0},    {"/C:-251", 5},
      {"/C:", 0},     {"/C:x", 0},    {"/c:7", 7},   {"/C:+9", 9},   {"/C:12abc", 12}, {"/C:00011", 11},
      {"/C:65539", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    Pc s;
    s.install(c.word);
    EXPECT_EQ(s.var8("attr"), c.value);
    s.set_var8("attr", 0xEE);
    EXPECT_EQ(s.start(c.word).exit_code, 0);
    EXPECT_EQ(s.var8("attr"), c.value);
    s.expect_no_stray_writes();
  }
}

// The remap character is the installing copy's own; "/65" comes first so
// that a word that changes nothing shows.
TEST(OptionNumbers, RemapNumbersSetTheCharacterOfTheCopyThatInstalls) {
  const NumberCase cases[] = {
      {"/1", 1},      {"/255", 255},    {"/0", 65},     {"/", 65},        {"/+5", 65},
      {"/256", 0},    {"/300", 44},     {"/32767", 255}, {"/32768", 65},  {"/65535", 65},
      {"/65537", 1},  {"/66x", 66},     {"/007", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    Pc s;
    auto r = s.install(std::string("/65 ") + c.word);
    EXPECT_EQ(s.var8("remap_char"), c.value);
    EXPECT_EQ(r.console.substr(0, kBanner.size()), kBanner) << "the banner shows FFh whatever the option";
  }
  // A resident copy keeps its character: no request carries one.
  Pc s;
  s.install("/66");
  s.start("/67");
  EXPECT_EQ(s.var8("remap_char"), 66);
  s.expect_no_stray_writes();
}

// A number outside its option's range is named with the range and the
// value the run goes on with; one inside it, or an option without a
// number, says nothing.  A slash word that is no option is named too.
TEST(OptionNumbers, OutOfRangeNumbersAndUnknownSwitchesAreNamed) {
  struct Case {
    const char* word;
    std::string said;
  };
  const Case cases[] = {
      {"/C:15", ""},
      {"/C:0", ""},
      {"/C:", ""},
      {"/C:16", out_of_range("/C:16", kColourRange, 0)},
      {"/c:99", out_of_range("/c:99", kColourRange, 0)},
      {"/C:271", out_of_range("/C:271", kColourRange, 15)},
      {"/C:-1", out_of_range("/C:-1", kColourRange, 0)},
      {"/C:70000", out_of_range("/C:70000", kColourRange, 0)},
      {"/1", ""},
      {"/255", ""},
      {"/0", out_of_range("/0", kRemapRange, 65, true)},
      {"/256", out_of_range("/256", kRemapRange, 0)},
      {"/300", out_of_range("/300", kRemapRange, 44)},
      {"/40000", out_of_range("/40000", kRemapRange, 65, true)},
      {"/65537", out_of_range("/65537", kRemapRange, 1)},
      {"/I", ""},
      {"/I:255", ""},
      {"/I:256", out_of_range("/I:256", kIdleRange, 255)},
      {"/I:99999", out_of_range("/I:99999", kIdleRange, 255)},
      {"/R:1", ""},
      {"/R:9", ""},
      {"/R:0", out_of_range("/R:0", kRateRange, 1)},
      {"/r:20", out_of_range("/r:20", kRateRange, 9)},
      {"/R:65545", out_of_range("/R:65545", kRateRange, 9)},
      {"/Q", unknown("/Q")},
      {"/Quiet", unknown("/Quiet")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    Pc s;
    auto r = s.install(std::string("/65 ") + c.word);
    EXPECT_EQ(r.console, kBanner + c.said);
    EXPECT_EQ(r.exit_code, 0);
  }
  // Several in one run: one line each, in their order, and the run goes on.
  Pc s;
  s.install();
  auto r = s.start("/Q /C:99 /R:20 /Y");
  EXPECT_EQ(r.console, kBanner + unknown("/Q") + out_of_range("/C:99", kColourRange, 0) +
                           out_of_range("/R:20", kRateRange, 9) + unknown("/Y"));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(s.var8("frame_hold"), 8);
  s.expect_no_stray_writes();
}

// Every way of asking gives the same text, which with the banner fits a
// 25-line screen below the command line and above the next prompt, and an
// 80-column one without wrapping (the limits of vortel/options.h).  The
// guides quote the text itself (control_docs_test.cpp).
TEST(Usage, IsTheSameForEachWayOfAskingAndFitsTheScreen) {
  for (const char* word : {"/?", "/H", "/HELP", "/help", "?X.CUR"}) {
    SCOPED_TRACE(word);
    Pc s;
    auto r = s.start(word);
    EXPECT_EQ(r.console, kBanner + usage_as_printed());
    EXPECT_EQ(r.exit_code, STATUS_USAGE);
    EXPECT_FALSE(r.resident);
    s.expect_no_stray_writes();
  }
  const std::vector<std::string> lines = console_lines(kBanner + usage_as_printed());
  EXPECT_LE(lines.size(), size_t(USAGE_LINES_MAX));
  for (const auto& line : lines) EXPECT_LE(line.size(), size_t(LINE_COLUMNS_MAX)) << line;
}

// The help states the numbers of vortel/options.h, and a copy that installs
// without options starts from the defaults it names (what /I alone and the
// ranges do is the pace and out-of-range tests').
TEST(Usage, StatesTheDefaultsAndRangesOfVortelsOptions) {
  const std::string usage = usage_as_printed();
  for (const std::string& said :
       {"(/I: " + std::to_string(IDLE_WAIT_DEFAULT) + ")",
        "cursor colour " + range(COLOUR_KEEP + 1, COLOUR_MAX) + "; " + std::to_string(COLOUR_KEEP) + " (the default)",
        kRateRange + " (default " + std::to_string(FRAME_RATE_DEFAULT) + ")",
        kRemapRange + " (default " + std::to_string(REMAP_CHAR_DEFAULT) + ")"})
    EXPECT_NE(usage.find(said), std::string::npos) << "the help does not say `" << said << "`:\n" << usage;
  Pc s;
  s.install();
  EXPECT_EQ(s.var8("remap_char"), REMAP_CHAR_DEFAULT);
  EXPECT_EQ(s.var8("attr"), COLOUR_KEEP);
  EXPECT_EQ(s.var8("idle_wait"), IDLE_WAIT_OFF);
  EXPECT_EQ(s.var8("frame_hold") + 1, FRAME_RATE_DEFAULT);
}

// ---- cursor files -----------------------------------------------------------

Tables with_frames(Tables t, int first, int last16, int last8) {
  for (int f = first; f < last16; f++)
    for (int r = 0; r < 16; r++) t.c16[f * 16 + r] = row16(f, r);
  for (int f = first; f < last8; f++)
    for (int r = 0; r < 8; r++) t.c8[f * 8 + r] = row8(f, r);
  return t;
}

struct FileCase {
  const char* name;
  Bytes file;
  Tables tables;
  uint8_t size;
};

// The installing start reads the file; the resident copy then holds the
// tables and the last-frame index.
TEST(CursorFiles, AreReadIntoTheTablesAsFarAsTheyReach) {
  const Tables builtin = builtin_tables();
  Bytes short16 = cursor_file(2, 2);  // 16-row part cut in the second frame
  short16.resize(1 + 16 + 5);
  Tables short16_tables = with_frames(builtin, 0, 1, 0);
  for (int r = 0; r < 5; r++) short16_tables.c16[16 + r] = row16(1, r);
  Bytes no8 = cursor_file(2, 2);
  no8.resize(1 + 2 * 16);
  Bytes count0 = cursor_file(0, 2);  // bytes after a count of 0 are not frames
  Bytes count12 = cursor_file(12, 12);
  // A count of 255 over three frames of each part: the 16-row read takes
  // everything there is, the 8-row part included, and the 8-row read finds
  // nothing left.
  Bytes count255 = cursor_file(255, 3);
  Tables count255_tables = builtin;
  std::copy(count255.begin() + 1, count255.end(), count255_tables.c16.begin());

  const FileCase cases[] = {
      {"one frame", cursor_file(1, 1), with_frames(builtin, 0, 1, 1), 0},
      {"three frames", cursor_file(3, 3), with_frames(builtin, 0, 3, 3), 2},
      {"ten frames", cursor_file(10, 10), with_frames(builtin, 0, 10, 10), 9},
      {"16-row part only", no8, with_frames(builtin, 0, 2, 0), 1},
      {"cut inside the 16-row part", short16, short16_tables, 1},
      {"trailing bytes ignored", [] { Bytes b = cursor_file(1, 1); b.resize(60, 0x77); return b; }(),
       with_frames(builtin, 0, 1, 1), 0},
      {"empty", Bytes{}, builtin, 5},
      {"count 0", count0, builtin, 5},
      {"count 12: first ten of each part", count12, with_frames(builtin, 0, 10, 10), 9},
      {"count 255, three frames there", count255, count255_tables, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pc s;
    s.write_file("TEST.CUR", c.file);
    auto r = s.install("TEST.CUR");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(s.resident_tables(), c.tables);
    EXPECT_EQ(s.var8("size"), c.size);
    s.expect_no_stray_writes();
  }
}

TEST(CursorFiles, ALaterFileOverridesAnEarlierOneAsFarAsItReaches) {
  Pc s;
  Bytes second = cursor_file(2, 2);
  for (size_t i = 1; i < second.size(); i++) second[i] ^= 0x5A;
  s.write_file("FIVE.CUR", cursor_file(5, 5));
  s.write_file("TWO.CUR", second);
  s.install("FIVE.CUR NONE.CUR TWO.CUR");
  Tables want = with_frames(builtin_tables(), 0, 5, 5);
  for (int f = 0; f < 2; f++) {
    for (int r = 0; r < 16; r++) want.c16[f * 16 + r] = row16(f, r) ^ 0x5A;
    for (int r = 0; r < 8; r++) want.c8[f * 8 + r] = row8(f, r) ^ 0x5A;
  }
  EXPECT_EQ(s.resident_tables(), want);
  EXPECT_EQ(s.var8("size"), 1);

  // On a start that does not install, the missing file shows in the status.
  auto r = s.start("FIVE.CUR NONE.CUR");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(s.resident_tables(), with_frames(builtin_tables(), 0, 5, 5));
  EXPECT_EQ(s.var8("size"), 4);
  EXPECT_EQ(r.console, kBanner + not_opened("NONE.CUR") + loaded("FIVE.CUR", 5));
  s.expect_no_stray_writes();
}

}  // namespace
}  // namespace vk
