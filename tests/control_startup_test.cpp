// VORTEL's start-up: the first start installs, later starts hand their
// frames to the resident copy, Windows is refused, and the resident block
// holds only the resident part whatever the command line.
#include "support/pc.h"
#include "support/vortel_texts.h"

namespace vk {
namespace {

// The resident block: the image from its first offset (60h) to
// _resident_end, without the PSP in front of it.
uint16_t resident_paragraph_bound() {
  vk::Symbols sym("VORTEL");
  return uint16_t((sym["_resident_end"] - sym["_image_base"] + 15) / 16);
}

TEST(FirstStart, InstallsWithTheBuiltInStateAndHidesTheCursor) {
  Pc s;
  auto before = s.snapshot();
  auto r = s.install();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.console, kBanner);
  EXPECT_EQ(s.m().last_shape_request(), 0x2000);
  EXPECT_TRUE(s.m().typematic().set);
  EXPECT_EQ(s.m().typematic().delay, 0);
  EXPECT_EQ(s.m().typematic().rate, 6);

  EXPECT_EQ(s.resident_tables(), builtin_tables());
  EXPECT_EQ(s.var8("size"), 5);
  EXPECT_EQ(s.var8("attr"), 0);
  EXPECT_EQ(s.var8("remap_char"), 0xFF);
  EXPECT_EQ(s.var8("invert_ok"), 1);
  EXPECT_EQ(s.m().rd16(s.addr("ourpsp")), r.psp + 6) << "the block, 6 paragraphs above the copy's segment";

  const std::pair<const char*, uint8_t> saved[] = {
      {"oldint2f", 0x2f}, {"oldtimer", 0x1c}, {"oldint29", 0x29}, {"oldint16", 0x16}, {"oldint10", 0x10}};
  for (const auto& [var, vec] : saved) {
    EXPECT_EQ(s.m().rd16(s.addr(var)) | uint32_t(s.m().rd16(s.addr(var) + 2)) << 16, before.vectors[vec]) << var;
  }
  for (const auto& h : kHooks) EXPECT_TRUE(s.holds_own(h)) << std::hex << int(h.vec);
  s.expect_no_stray_writes();
}

// Each vector is read right before it is replaced, in the order 2F, 1C, 29,
// 16, 10; then the environment goes and the run ends (AH=4Ch) with the
// resident part in a block of its own at the top of conventional memory:
// the largest free block loses that block and its MCB, no more.
TEST(FirstStart, HooksInOrderReleasesTheEnvironmentAndKeepsTheResidentPart) {
  Pc s;
  const uint16_t largest_before = s.m().largest_free();
  s.m().clear_trace();
  auto r = s.install();
  std::vector<uint16_t> dos;
  uint16_t env_freed = 0, alloc_bx = 0;
  bool ended = false, kept = false;
  for (const auto& c : s.m().trace()) {
    if (c.vec != 0x21) continue;
    uint8_t ah = c.in.ah();
    if (ah == 0x35 || ah == 0x25) dos.push_back(c.in.ax);
    if (ah == 0x49) env_freed = c.in.es;
    if (ah == 0x48) alloc_bx = c.in.bx;
    ended |= ah == 0x4C;
    kept |= ah == 0x31;
  }
  EXPECT_EQ(dos, (std::vector<uint16_t>{0x352f, 0x252f, 0x351c, 0x251c, 0x3529, 0x2529, 0x3516, 0x2516,
                                         0x3510, 0x2510}));
  EXPECT_NE(env_freed, 0);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(kept) << "the PSP stays with AH=31h";
  EXPECT_EQ(alloc_bx, resident_paragraph_bound());
  EXPECT_EQ(r.resident_paragraphs, resident_paragraph_bound());
  EXPECT_LE(largest_before - s.m().largest_free(), resident_paragraph_bound() + 1);
  const uint16_t block = uint16_t(r.psp + 6);
  for (const auto& mcb : s.m().mcb_chain()) {
    if (mcb.seg + 1 == env_freed) EXPECT_EQ(mcb.owner, 0) << "the environment block is still allocated";
    if (mcb.seg + 1 == block) EXPECT_EQ(mcb.owner, block) << "the block owns itself";
  }
  EXPECT_EQ(s.m().alloc_strategy(), 0);
  EXPECT_TRUE(s.m().mcb_chain_ok());
}

// The start-up code keeps the command-line words in the PSP and on the
// stack; none of that may change what stays resident.
TEST(FirstStart, ResidentSizeDoesNotDependOnTheCommandLine) {
  const std::string longest = "/C:3 " + std::string(120, 'x');  // with the blank before it, 126
  for (const std::string& words : {std::string(), longest}) {
    SCOPED_TRACE(words.size());
    Pc s;
    auto r = s.install(words);
    EXPECT_EQ(r.resident_paragraphs, resident_paragraph_bound());
    std::printf("[ figures  ] resident block with a %zu-character command line: %u bytes\n",
                tail_of(words).size(), unsigned(r.resident_paragraphs) * 16);
    s.expect_no_stray_writes();
  }
}

TEST(SecondStart, HandsItsFramesToTheResidentCopyAndKeepsItsSettings) {
  Pc s;
  s.install("/C:4 /NOINV /65");
  s.write_file("THREE.CUR", cursor_file(3, 3));
  const uint16_t free_after_install = s.m().free_paragraphs();

  // The resident tables are overwritten so that every uploaded byte shows.
  s.set_resident_tables(0xA5);
  auto r = s.start("THREE.CUR");
  EXPECT_FALSE(r.resident);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.console, kBanner + loaded("THREE.CUR", 3));
  Tables want = builtin_tables();
  for (int f = 0; f < 3; f++) {
    for (int row = 0; row < 16; row++) want.c16[f * 16 + row] = row16(f, row);
    for (int row = 0; row < 8; row++) want.c8[f * 8 + row] = row8(f, row);
  }
  EXPECT_EQ(s.resident_tables(), want);
  EXPECT_EQ(s.var8("size"), 2);
  EXPECT_EQ(s.var8("attr"), 4);
  EXPECT_EQ(s.var8("invert_ok"), 0);
  EXPECT_EQ(s.var8("remap_char"), 65);

  // Without a file the built-in animation comes back.
  s.set_resident_tables(0xA5);
  r = s.start();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(s.resident_tables(), builtin_tables());
  EXPECT_EQ(s.var8("size"), 5);
  EXPECT_EQ(s.m().free_paragraphs(), free_after_install);
  s.expect_no_stray_writes();
}

// The upload is one request a byte, 160 + 80 rows, then the aliases of the
// frames that look like an earlier one (the built-in tables' blank frames 7-9
// look like frame 6) and the last-frame index.
TEST(SecondStart, UploadsARequestAByteTheAliasesAndTheLastFrame) {
  Pc s;
  s.install();
  s.run_foreign("2f");
  s.start();
  EXPECT_EQ(s.foreign_counter("fd02_requests"), 241 + 3);
  // and two install checks: one before the start hides the hardware cursor
  // (not when a copy is resident), one after the options; then the status
  // request and the switch-on that lets the copy draw again
  EXPECT_EQ(s.foreign_counter("fd_requests"), 245 + 3);
  s.expect_no_stray_writes();
}

struct WindowsCase {
  const char* name;
  uint16_t cx_160a;
  uint8_t al_1600;
  bool refused;
};

TEST(Windows, RefusesToRunUnderWindowsAndGoesOnOtherwise) {
  const WindowsCase cases[] = {
      {"3.1+ standard mode", 2, 0x00, true},
      {"3.1+ enhanced mode", 3, 0x00, true},
      {"enhanced-mode 3.0", 0, 0x03, true},
      {"Windows/386 2.x", 0, 0x01, true},
      {"Windows/386 2.x, FFh", 0, 0xFF, true},
      {"160Ah answers 1", 1, 0x00, false},
      {"1600h answers 80h", 0, 0x80, false},
      {"nothing answers", 0, 0x00, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pcsim::Config cfg;
    cfg.windows = 1;
    cfg.win_160a_cx = c.cx_160a;
    cfg.win_1600_al = c.al_1600;
    Pc s(cfg);
    // The options must not be read on a refusal: no usage text.
    auto r = s.start("/?");
    if (c.refused) {
      EXPECT_EQ(r.console, kBanner + kWindows);
      EXPECT_EQ(r.exit_code, 3);
      EXPECT_FALSE(r.resident);
    } else {
      EXPECT_EQ(r.console, kBanner + usage_as_printed());
      EXPECT_EQ(r.exit_code, 1);
    }
    EXPECT_EQ(s.m().last_shape_request(), 0x2000);
    EXPECT_TRUE(s.m().typematic().set);
    s.expect_no_stray_writes();
  }
}

}  // namespace
}  // namespace vk
