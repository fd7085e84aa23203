// VORTEL's command line: which word does what (the tests in their order and
// `compare`'s rules), colour and remap numbers, the usage text, and cursor
// files read into the tables.
#include "support/pc.h"
#include "support/vortel_texts.h"

namespace vk {
namespace {

enum class Effect { Usage, Off, On, Remove, NoInvert, Nothing, File };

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
      {"O?", Effect::Usage},        {"/_", Effect::Usage},          {"/?X", Effect::Nothing},
      {"/OFF", Effect::Off},        {"/off", Effect::Off},          {"/oFf", Effect::Off},
      {"OOFF", Effect::Off},        {"Ooff", Effect::Off},          {"ooff", Effect::File},
      {"/OF", Effect::Nothing},     {"/OFFX", Effect::Nothing},
      {"/ON", Effect::On},          {"/on", Effect::On},            {"/On", Effect::On},
      {"/oN", Effect::On},          {"OON", Effect::On},            {"/O", Effect::Nothing},
      {"/ONE", Effect::Nothing},
      {"/U", Effect::Remove},       {"/u", Effect::Remove},         {"/UNINSTALL", Effect::Remove},
      {"/uxyz", Effect::Remove},    {"OU", Effect::File},
      {"/NOINV", Effect::NoInvert}, {"/noinv", Effect::NoInvert},   {"ONOINV", Effect::NoInvert},
      {"/NOIN", Effect::Nothing},   {"/NOINVX", Effect::Nothing},
      {"/123", Effect::Nothing},    {"/", Effect::Nothing},         {"MISSING.CUR", Effect::File},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    Pc s;
    s.install();
    if (c.effect == Effect::On) s.start("/OFF");
    s.set_var8("size", 7);
    auto r = s.start(c.word);
    EXPECT_FALSE(r.resident);
    const bool read_all_words = c.effect == Effect::NoInvert || c.effect == Effect::Nothing ||
                                c.effect == Effect::File;
    if (c.effect != Effect::Remove) EXPECT_EQ(s.var8("size"), read_all_words ? 5 : 7);
    EXPECT_EQ(r.console, kBanner + (c.effect == Effect::Usage  ? kUsage
                                    : c.effect == Effect::File ? not_opened(c.word)
                                                               : ""));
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
    EXPECT_EQ(r.console, kBanner) << "the banner shows FFh whatever the option";
  }
  // A resident copy keeps its character: no request carries one.
  Pc s;
  s.install("/66");
  s.start("/67");
  EXPECT_EQ(s.var8("remap_char"), 66);
  s.expect_no_stray_writes();
}

TEST(Usage, IsPrintedByteForByte) {
  Pc s;
  auto r = s.start("/?");
  EXPECT_EQ(r.console, kBanner + kUsage);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_FALSE(r.resident);
  s.expect_no_stray_writes();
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
  EXPECT_EQ(r.console, kBanner + not_opened("NONE.CUR"));
  s.expect_no_stray_writes();
}

}  // namespace
}  // namespace vk
