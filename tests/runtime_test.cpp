// The DOS runtime: start-up (argument splitting, exit status, the checks
// made before anything else runs) and the resident interrupt entry.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "pcsim/pcsim.h"
#include "support/pc.h"

namespace {

using pcsim::Machine;
using pcsim::Regs;

struct TailCase {
  const char* name;
  std::string tail;
  std::vector<std::string> words;
};

std::string expected_echo(const std::vector<std::string>& words) {
  int argc = int(words.size()) + 1;
  std::string s;
  s += char('0' + argc / 10);
  s += char('0' + argc % 10);
  s += "\n[C:\\ARGECHO.COM]\n";
  for (auto& w : words) s += "[" + w + "]\n";
  return s;
}

TEST(StartUp, SplitsTheCommandTailIntoWordsAndExitsWithMainsResult) {
  const std::string w126(126, 'x');
  std::string many;
  std::vector<std::string> many_words;
  for (int i = 0; i < 42; i++) {  // 42 x "ab " = 126 characters
    many += "ab ";
    many_words.push_back("ab");
  }
  const TailCase cases[] = {
      {"empty", "", {}},
      {"one", " hello", {"hello"}},
      {"blanks and tabs", "  a\t\tb  c\t", {"a", "b", "c"}},
      {"slashes stay in words", " /C:4 /u file.cur", {"/C:4", "/u", "file.cur"}},
      {"one word of 126", w126, {w126}},
      {"126 characters of words", many, many_words},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    auto r = m.run(vk::com_path("ARGECHO"), c.tail);
    EXPECT_FALSE(r.runaway);
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.exit_code, int(c.words.size()) + 1);
    EXPECT_EQ(r.console, expected_echo(c.words));
    EXPECT_TRUE(m.violations().empty());
  }
}

TEST(StartUp, RefusesDosBefore3) {
  pcsim::Config cfg;
  cfg.dos_major = 2;
  cfg.dos_minor = 11;
  Machine m(cfg);
  auto r = m.run(vk::com_path("ARGECHO"), " a");
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_EQ(r.console, "This program needs DOS 3.0 or later.\r\n");
}

// Takes memory from the free block so that the next program started gets
// a block of exactly `paragraphs` (after its environment block, which DOS
// allocates first).
void leave_block_of(Machine& m, const std::string& program, uint16_t paragraphs) {
  std::string path = "C:\\" + program + ".COM";
  uint16_t env = uint16_t((22 + 1 + 8 + 1 + 1 + 2 + path.size() + 1 + 15) / 16);
  uint16_t keep_free = uint16_t(paragraphs + env + 1);
  Regs in;
  in.ax = 0x4800;
  in.bx = uint16_t(m.largest_free() - keep_free - 1);
  ASSERT_FALSE(m.interrupt(0x21, in).cf());
  ASSERT_EQ(m.largest_free(), keep_free);
}

// Each program needs its image, .bss and its stack (__stack_top in the
// link): it starts in a block of just that size, and in 16 KB, and refuses
// one paragraph below it with its message and status 4, as it does in a
// block that holds no more than its image (DOS itself refuses a block too
// small for that).  A program that goes resident gives back all but its
// resident part, and one that runs gives its whole block back at the end.
TEST(StartUp, RunsFromABlockOfWhatItUsesAndRefusesBelowIt) {
  for (const char* program : {"VORTEL", "KESTLAN"}) {
    const uint16_t needs = vk::Symbols(program)["__stack_paragraphs"];
    std::ifstream image(vk::com_path(program), std::ios::binary | std::ios::ate);
    const uint16_t image_only = uint16_t((uint32_t(image.tellg()) + 0x100 + 0x200 + 15) / 16);  // as pcsim loads
    const uint16_t small = image_only > 0x400 ? image_only : uint16_t(0x400);
    for (uint16_t block : {small, needs, uint16_t(needs - 1)}) {
      SCOPED_TRACE(std::string(program) + " in a block of " + std::to_string(block * 16) + " bytes");
      vk::Pc pc;
      Machine& m = pc.m();
      pc.allow_drawing(255);  // VORTEL's cursor cell and glyph, KESTLAN's preview
      leave_block_of(m, program, block);
      const uint16_t free_before = m.free_paragraphs();
      auto r = m.run(vk::com_path(program), "", "ONE.CUR\n1\n255\n");
      EXPECT_FALSE(r.crashed);
      EXPECT_FALSE(r.runaway);
      EXPECT_TRUE(m.violations().empty());
      if (block < needs) {
        EXPECT_EQ(r.exit_code, 4);
        EXPECT_EQ(r.console, "Not enough memory.\r\n");
        EXPECT_FALSE(r.resident);
        EXPECT_EQ(m.free_paragraphs(), free_before);
      } else if (std::string(program) == "VORTEL") {
        ASSERT_TRUE(r.resident);
        EXPECT_EQ(m.rd16(vk::linear(r.psp, 2)), r.psp + block) << "not the block it was given";
        m.tick(3);
        EXPECT_EQ(m.cell_char(m.cursor_row(), m.cursor_col()), 0xFF) << "no cursor drawn";
      } else {
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(pc.file("ONE.CUR").size(), 25u);
        EXPECT_EQ(m.free_paragraphs(), free_before);
      }
      EXPECT_TRUE(m.mcb_chain_ok());
    }
  }
}

// ---- interrupt entry ------------------------------------------------------

class IrqEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    auto r = m.run(vk::com_path("IRQTEST"));
    ASSERT_TRUE(r.resident);
    psp = r.psp;
  }
  uint32_t var(const char* name) const { return vk::linear(psp, syms[name]); }
  uint32_t rd32(uint32_t lin) const { return m.rd16(lin) | (uint32_t(m.rd16(lin + 2)) << 16); }

  // All of flag::kKept set: the entry must clear DF for itself.
  static Regs sample() { return vk::sample_regs(0x1234); }

  Machine m;
  vk::Symbols syms{"IRQTEST"};
  uint16_t psp = 0;
};

TEST_F(IrqEntry, ChainedCallReachesThePreviousHandlerWithEveryRegisterAsAtEntry) {
  Regs in = sample();
  Regs out = m.interrupt(0x60, in);
  uint32_t rec = var("record");
  EXPECT_EQ(rd32(rec + 28) & 0xffff, in.ax);
  EXPECT_EQ(rd32(rec + 16) & 0xffff, in.bx);
  EXPECT_EQ(rd32(rec + 24) & 0xffff, in.cx);
  EXPECT_EQ(rd32(rec + 20) & 0xffff, in.dx);
  EXPECT_EQ(rd32(rec + 4) & 0xffff, in.si);
  EXPECT_EQ(rd32(rec + 0) & 0xffff, in.di);
  EXPECT_EQ(rd32(rec + 8) & 0xffff, in.bp);
  EXPECT_EQ(m.rd16(rec + 32), in.ds);
  EXPECT_EQ(m.rd16(rec + 34), in.es);
  // The recorder runs on the caller's stack, right under the caller's
  // interrupt frame, with the flags an INT leaves (IF and TF clear).
  uint16_t flags_seen = m.rd16(rec + 44);
  EXPECT_EQ(flags_seen & (vk::flag::kKept | vk::flag::TF), in.flags & (vk::flag::kArithmetic | vk::flag::DF));
  EXPECT_EQ(flags_seen & vk::flag::IF, 0);
  // ... and answers the caller directly.
  EXPECT_EQ(out.ax, 0x6161);
  EXPECT_EQ(out.bx, 0xbbbb);
  EXPECT_TRUE(out.cf());
  EXPECT_EQ(out.cx, in.cx);
  EXPECT_EQ(out.ds, in.ds);
  EXPECT_EQ(out.es, in.es);
  EXPECT_TRUE(m.violations().empty());
}

TEST_F(IrqEntry, RecorderSeesTheCallersStackWhenChained) {
  Regs in = sample();
  m.interrupt(0x61, in);  // straight to the recorder: its view of the stack
  uint16_t ss_direct = m.rd16(var("record") + 40), sp_direct = m.rd16(var("record") + 42);
  m.interrupt(0x60, in);  // through the entry and a chain
  EXPECT_EQ(m.rd16(var("record") + 40), ss_direct);
  EXPECT_EQ(m.rd16(var("record") + 42), sp_direct);
}

TEST_F(IrqEntry, ReturnGivesBackTheFramesRegistersAndFlags) {
  Regs in = sample();
  in.flags &= ~1;
  Regs out = m.interrupt(0x65, in);
  // The previous handler, called as an interrupt, saw the caller's registers...
  uint32_t rec = var("record");
  EXPECT_EQ(rd32(rec + 28) & 0xffff, in.ax);
  EXPECT_EQ(rd32(rec + 4) & 0xffff, in.si);
  EXPECT_EQ(m.rd16(rec + 32), in.ds);
  EXPECT_EQ(m.rd16(rec + 34), in.es);
  // ... and what it gave back reached the body, which passed AX, BX and CF on.
  Regs want = in;
  want.ax = 0x6161;
  want.bx = 0xbbbb;
  EXPECT_TRUE(out.cf());
  constexpr uint16_t kBesidesCarry = (vk::flag::kArithmetic | vk::flag::DF) & ~vk::flag::CF;
  vk::expect_same_regs(out, want, true, kBesidesCarry);
}

TEST_F(IrqEntry, NestedEntryKeepsTheOuterFrame) {
  for (uint8_t vec : {uint8_t(0x62), uint8_t(0x66)}) {  // on our stack; from a foreign stack
    SCOPED_TRACE(vec);
    Regs in = sample();
    uint16_t calls_before = m.rd16(var("inner_calls"));
    Regs out = m.interrupt(vec, in);
    EXPECT_EQ(m.rd16(var("inner_calls")), calls_before + 1);
    EXPECT_EQ(out.ax, 1) << "outer frame changed by the nested entry";
    EXPECT_EQ(out.bx, in.bx);
    EXPECT_EQ(out.bp, in.bp);
    EXPECT_EQ(out.ds, in.ds);
  }
  // Both nestings leave the private stack pointer where it started.
  EXPECT_EQ(m.rd16(var("irq_stack_ptr")), syms["irq_stack_top"]);
}

}  // namespace
