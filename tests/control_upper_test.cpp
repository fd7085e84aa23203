// Installation into upper memory: VORTEL moves its resident part into an
// upper memory block of its own when DOS offers one that fits, and stays
// where DOS loaded it otherwise, with /LOW, or when DOS already loaded it
// high; removal gives back whichever block it lives in.
#include "support/pc.h"
#include "support/vortel_texts.h"

namespace vk {
namespace {

constexpr uint16_t kUpperFirst = 0xD000, kUpperEnd = 0xF000;

pcsim::Config with_upper_memory(uint16_t end = kUpperEnd) {
  pcsim::Config c;
  c.umb_first = kUpperFirst;
  c.umb_end = end;
  return c;
}

Regs dos(Machine& m, uint16_t ax, uint16_t bx = 0) {
  Regs in;
  in.ax = ax, in.bx = bx;
  return m.interrupt(0x21, in);
}

// Another program (here the host, as owner 8) takes all upper memory there is.
void fill_upper_memory(Machine& m) {
  dos(m, 0x5803, 1);
  dos(m, 0x5801, 0x40);
  Regs none = dos(m, 0x4800, 0xFFFF);
  ASSERT_TRUE(none.cf());
  ASSERT_FALSE(dos(m, 0x4800, none.bx).cf());
  dos(m, 0x5801, 0);
  dos(m, 0x5803, 0);
}

std::string mcb_name(const Machine& m, uint16_t mcb) {
  auto b = m.read(uint32_t(mcb) * 16 + 8, 8);
  return std::string(b.begin(), std::find(b.begin(), b.end(), 0));
}

// The resident part from the image's first offset to its end, the PSP fields left out.
uint16_t upper_paragraphs(const vk::Symbols& sym) {
  return uint16_t((sym["_resident_end"] - sym["_image_base"] + 15) / 16);
}

// With /X the upper block holds the names and their code too, and the copy
// there sleeps for a named program as one in conventional memory does.
TEST(UpperMemory, WithXTheUpperBlockHoldsTheNamesToo) {
  Pc s(with_upper_memory());
  s.allow_drawing();
  s.install("/X:EDIT");
  ASSERT_TRUE(s.runs_high());
  const uint16_t block = uint16_t(s.psp() + s.sym()["_image_base"] / 16);
  auto upper = s.m().upper_mcb_chain();
  ASSERT_FALSE(upper.empty());
  EXPECT_EQ(upper[0].owner, block);
  EXPECT_EQ(upper[0].size, uint16_t((s.sym()["_resident_optional_end"] - s.sym()["_image_base"] + 15) / 16));
  const uint16_t edit = 0x6000;
  s.m().write(uint32_t(edit - 1) * 16 + 8, {'E', 'D', 'I', 'T', 0, 0, 0, 0});
  s.m().set_current_psp(edit);
  s.m().set_cursor(3, 7);
  s.m().tick(3);
  EXPECT_NE(s.m().cell_char(3, 7), 0xFF);
  EXPECT_TRUE(s.m().hw_cursor_visible());
}

TEST(UpperMemory, ResidentPartMovesIntoAnUpperBlockOfItsOwn) {
  Pc s(with_upper_memory());
  s.allow_drawing();
  dos(s.m(), 0x5801, 0x01);  // the user's own strategy, which must come back
  auto before = s.snapshot();
  auto r = s.install();
  EXPECT_FALSE(r.resident);  // the run ended: nothing of it stays below 640 KB
  EXPECT_EQ(r.exit_code, 0);
  ASSERT_TRUE(s.runs_high());
  const uint16_t block = uint16_t(s.psp() + s.sym()["_image_base"] / 16);

  EXPECT_EQ(s.m().mcb_chain(), before.mcbs);  // conventional memory as before, environment included
  EXPECT_EQ(s.m().free_paragraphs(), before.free);
  auto upper = s.m().upper_mcb_chain();
  ASSERT_FALSE(upper.empty());
  EXPECT_EQ(upper[0].seg, block - 1);
  EXPECT_EQ(upper[0].owner, block);  // its own owner: the end of the run left it alone
  EXPECT_EQ(upper[0].size, upper_paragraphs(s.sym()));
  EXPECT_EQ(mcb_name(s.m(), uint16_t(block - 1)), "VORTEL");
  EXPECT_EQ(s.m().alloc_strategy(), 0x01);
  EXPECT_FALSE(s.m().umb_linked());
  EXPECT_TRUE(s.m().mcb_chain_ok());
  for (const auto& h : kHooks) EXPECT_TRUE(s.holds_own(h)) << h.entry;
  EXPECT_EQ(s.var8("switched_off"), 0);

  // The copy runs: it draws, answers, takes frames from a later start.
  s.m().set_cursor(3, 7);
  s.m().tick(2);
  EXPECT_EQ(s.m().cell_char(3, 7), 0xFF);
  EXPECT_EQ(s.mux(MUX_INSTALL_CHECK).ax, MUX_INSTALLED);
  s.write_file("THREE.CUR", cursor_file(3, 3));
  EXPECT_EQ(s.start("THREE.CUR").exit_code, 0);
  EXPECT_EQ(s.var8("size"), 2);
  auto status = s.start("/S");
  const int block_bytes = upper_paragraphs(s.sym()) * 16;
  std::string where = "in upper memory, " + grouped(block_bytes) + " bytes.\r\n";
  EXPECT_NE(status.console.find(where), std::string::npos) << status.console;
  EXPECT_EQ(s.start("/OFF").exit_code, 0);
  EXPECT_EQ(s.start("/ON").exit_code, 0);
  s.m().tick(2);

  // Removal frees the upper block: both chains and the vectors as before.
  auto gone = s.start("/U");
  EXPECT_EQ(gone.exit_code, 0);
  EXPECT_EQ(gone.console, kBanner + removed(block_bytes, true));
  auto after = s.snapshot();
  EXPECT_EQ(after.vectors, before.vectors);
  EXPECT_EQ(after.mcbs, before.mcbs);
  EXPECT_EQ(after.upper_mcbs, before.upper_mcbs);
  EXPECT_EQ(after.free, before.free);
  EXPECT_TRUE(s.m().mcb_chain_ok());
  EXPECT_TRUE(s.m().hw_cursor_visible());
  EXPECT_NE(s.mux(MUX_INSTALL_CHECK).ax, MUX_INSTALLED);
  s.expect_no_stray_writes();
}

// Every road that ends resident in conventional memory, as without upper
// memory: the upper arena is left exactly as it was.
TEST(UpperMemory, StaysInConventionalMemoryWhenNoUpperBlockFits) {
  struct Case {
    const char* what;
    pcsim::Config cfg;
    bool fill;
    const char* words;
  };
  const Case cases[] = {
      {"no upper memory", pcsim::Config{}, false, ""},
      {"/LOW", with_upper_memory(), false, "/LOW"},
      {"/low after a cursor file", with_upper_memory(), false, "MISSING.CUR /low"},
      {"upper memory all taken", with_upper_memory(), true, ""},
      {"an upper block too small", with_upper_memory(uint16_t(kUpperFirst + 0x40)), false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pc s(c.cfg);
    if (c.fill) fill_upper_memory(s.m());
    auto before = s.snapshot();
    auto r = s.install(c.words);
    EXPECT_TRUE(r.resident);
    EXPECT_FALSE(s.runs_high());
    EXPECT_EQ(s.psp(), r.psp);
    EXPECT_EQ(r.resident_paragraphs, uint16_t((s.sym()["_resident_end"] - s.sym()["_image_base"] + 15) / 16));
    EXPECT_EQ(s.m().upper_mcb_chain(), before.upper_mcbs);
    EXPECT_EQ(s.m().alloc_strategy(), 0);
    EXPECT_FALSE(s.m().umb_linked());
    EXPECT_EQ(s.start("/U").exit_code, 0);
    EXPECT_EQ(s.snapshot().mcbs, before.mcbs);
    EXPECT_EQ(s.snapshot().vectors, before.vectors);
    s.expect_no_stray_writes();
  }
}

// DOS loaded the program into upper memory itself (upper blocks linked and
// an upper-only strategy at the prompt, as LOADHIGH sets them): it stays resident where it is.
TEST(UpperMemory, ProgramLoadedHighByDosStaysWhereItIs) {
  Pc s(with_upper_memory());
  s.allow_drawing();
  dos(s.m(), 0x5803, 1);
  dos(s.m(), 0x5801, 0x40);
  auto before = s.snapshot();
  auto r = s.install();
  ASSERT_TRUE(r.resident);
  EXPECT_GE(r.psp, kUpperFirst);
  EXPECT_EQ(s.psp(), r.psp);
  for (const auto& h : kHooks) EXPECT_TRUE(s.holds_own(h)) << h.entry;
  EXPECT_EQ(s.m().alloc_strategy(), 0x40);
  EXPECT_TRUE(s.m().umb_linked());
  s.m().set_cursor(1, 1);
  s.m().tick(2);
  EXPECT_EQ(s.m().cell_char(1, 1), 0xFF);
  EXPECT_EQ(s.start("/U").exit_code, 0);
  EXPECT_EQ(s.snapshot().upper_mcbs, before.upper_mcbs);
  EXPECT_EQ(s.snapshot().vectors, before.vectors);
  s.expect_no_stray_writes();
}

}  // namespace
}  // namespace vk
