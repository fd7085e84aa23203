// The keyboard: scan codes through IRQ1, the ROM's INT 09h and the keyboard intercept (INT 15h AH=4Fh) into
// the shift state and the BIOS keyboard buffer that INT 16h reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bda.h"
#include "pcsim.h"

using pcsim::Machine;
using pcsim::Regs;
namespace scan = pcsim::scan;

namespace {
constexpr uint32_t kHandler = 0x600;  // 0060:0000, below the host stack: where the tests put their handlers

Regs ah(uint8_t function) {
  Regs r;
  r.ax = uint16_t(function << 8);
  return r;
}
// Every key INT 16h AH=00h reads, until AH=01h says there is none.
std::vector<uint16_t> read_keys(Machine& m) {
  std::vector<uint16_t> keys;
  while (!m.interrupt(0x16, ah(0x01)).zf()) keys.push_back(m.interrupt(0x16, ah(0x00)).ax);
  return keys;
}
uint16_t letter(char c, bool shifted = false) { return uint16_t(scan::key(c) << 8 | (shifted ? c - 32 : c)); }
// Jumps on to the handler the vector held before.
std::vector<uint8_t> jump_to(uint32_t old) {
  return {0xEA, uint8_t(old), uint8_t(old >> 8), uint8_t(old >> 16), uint8_t(old >> 24)};
}
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
}  // namespace

// Each key with the modifiers held gives one word in the buffer, as a BIOS with a US layout gives it.
TEST(Keyboard, KeysWithShiftCtrlAndAltReachInt16) {
  struct Case { std::vector<uint8_t> held; uint8_t key; uint16_t word; };
  const uint8_t a = scan::key('a'), one = scan::key('1');
  const Case cases[] = {
      {{}, a, letter('a')}, {{scan::kLeftShift}, a, letter('a', true)}, {{scan::kRightShift}, a, letter('a', true)},
      {{scan::kCtrl}, a, 0x1E01}, {{scan::kAlt}, a, 0x1E00}, {{scan::kCtrl, scan::kLeftShift}, a, 0x1E01},
      {{scan::kAlt, scan::kCtrl}, a, 0x1E00}, {{}, scan::key('z'), letter('z')}, {{}, one, 0x0231},
      {{scan::kLeftShift}, one, 0x0221}, {{scan::kAlt}, one, 0x7800}, {{scan::kAlt}, scan::key('0'), 0x8100},
      {{}, scan::kF1, 0x3B00}, {{scan::kLeftShift}, scan::kF1, 0x5400}, {{scan::kCtrl}, scan::kF1, 0x5E00},
      {{scan::kAlt}, scan::kF1, 0x6800}, {{scan::kAlt}, scan::f(10), 0x7100}, {{}, scan::f(11), 0x8500},
      {{scan::kAlt}, scan::kF12, 0x8C00}, {{}, scan::kUp, 0x4800}, {{}, scan::kLeft, 0x4B00},
      {{scan::kCtrl}, scan::kRight, 0x7400}, {{}, scan::kEnter, 0x1C0D}, {{}, scan::kEsc, 0x011B},
      {{}, scan::kSpace, 0x3920}, {{}, scan::kBackspace, 0x0E08}, {{}, scan::kTab, 0x0F09},
      {{scan::kLeftShift}, scan::kTab, 0x0F00}, {{}, scan::kDelete, 0x5300},
  };
  Machine m;
  for (const Case& c : cases) {
    SCOPED_TRACE("key " + std::to_string(c.key) + " with " + std::to_string(c.held.size()) + " held");
    m.chord(c.held, c.key);
    EXPECT_EQ(m.keys_pending(), 1u);
    EXPECT_EQ(read_keys(m), std::vector<uint16_t>{c.word});
    EXPECT_EQ(m.rd8(BDA(kbd_flag0)), 0) << "every modifier let go";
  }
}

// The ring keeps the order across its end and takes no key once its 15 places are full; the keys of
// push_key share it and move in behind the typed ones as room is made.
TEST(Keyboard, TheBufferIsARingThatPushKeyShares) {
  Machine m;
  const std::string text = "qwertyuiopasdfghjklzxcvbnm";
  for (char c : text.substr(0, 10)) m.press(scan::key(c));
  for (int i = 0; i < 5; i++) EXPECT_EQ(m.interrupt(0x16, ah(0x00)).ax, letter(text[i]));
  for (char c : text.substr(10, 11)) m.press(scan::key(c));  // the last finds the buffer full
  EXPECT_EQ(m.keys_pending(), 15u);
  std::vector<uint16_t> want;
  for (char c : text.substr(5, 15)) want.push_back(letter(c));
  EXPECT_EQ(read_keys(m), want);

  m.press(scan::kEnter);
  for (uint16_t k = 1; k <= 20; k++) m.push_key(k);
  EXPECT_EQ(m.keys_pending(), 21u);
  want = {0x1C0D};
  for (uint16_t k = 1; k <= 20; k++) want.push_back(k);
  EXPECT_EQ(read_keys(m), want);
  EXPECT_EQ(m.keys_pending(), 0u);
}

// 40:17h follows the make and break codes of Shift, Ctrl and Alt; the E0h prefix makes the right Ctrl and
// Alt, and the E0h 2Ah / E0h AAh a keyboard sends around a gray key change nothing.
TEST(Keyboard, ShiftFlagsFollowMakeAndBreak) {
  struct Step { uint8_t code; uint8_t flags; };
  const uint8_t brk = scan::kBreak, e0 = scan::kExtended;
  const Step steps[] = {
      {scan::kLeftShift, 0x02}, {scan::kRightShift, 0x03}, {scan::kLeftShift | brk, 0x01}, {scan::kCtrl, 0x05},
      {scan::kAlt, 0x0D}, {scan::kAlt | brk, 0x05}, {scan::kRightShift | brk, 0x04}, {scan::kCtrl | brk, 0x00},
      // the right Ctrl and Alt
      {e0, 0x00}, {scan::kCtrl, 0x04}, {e0, 0x04}, {scan::kCtrl | brk, 0x00},
      {e0, 0x00}, {scan::kAlt, 0x08}, {e0, 0x08}, {scan::kAlt | brk, 0x00},
      // the gray Up inside the Shift codes the keyboard adds around it
      {e0, 0x00}, {scan::kLeftShift, 0x00}, {e0, 0x00}, {scan::kUp, 0x00},
      {e0, 0x00}, {scan::kUp | brk, 0x00}, {e0, 0x00}, {scan::kLeftShift | brk, 0x00},
  };
  Machine m;
  for (const Step& s : steps) {
    SCOPED_TRACE("code " + std::to_string(s.code));
    m.key_down(s.code);
    EXPECT_EQ(m.rd8(BDA(kbd_flag0)), s.flags);
    EXPECT_EQ(m.interrupt(0x16, ah(0x02)).al(), s.flags);
  }
  EXPECT_EQ(read_keys(m), std::vector<uint16_t>{0x4800}) << "the gray Up, unshifted";
}

// A held key repeats its make code: every repeat is a key, and a held Shift stays down through its own.
TEST(Keyboard, TypematicRepeatsArriveAsMoreMakeCodes) {
  Machine m;
  m.key_down(scan::kLeftShift);
  m.key_repeat(scan::kLeftShift, 3);
  m.key_down(scan::key('k'));
  m.key_repeat(scan::key('k'), 4);
  EXPECT_EQ(m.rd8(BDA(kbd_flag0)), 0x02);
  m.key_up(scan::key('k'));
  m.key_up(scan::kLeftShift);
  EXPECT_EQ(m.rd8(BDA(kbd_flag0)), 0x00);
  EXPECT_EQ(read_keys(m), std::vector<uint16_t>(5, letter('k', true)));
  int irq1 = 0;
  for (const auto& call : m.trace()) irq1 += call.vec == 0x09;
  EXPECT_EQ(irq1, 11);
}

// Ctrl+Alt+Del is reported and queues nothing; Del with one of them is a key.
TEST(Keyboard, CtrlAltDelIsReportedAndNotQueued) {
  Machine m;
  m.chord({scan::kCtrl, scan::kAlt}, scan::kDelete);
  EXPECT_EQ(m.reset_requests(), 1);
  EXPECT_EQ(m.keys_pending(), 0u);
  m.chord({scan::kCtrl}, scan::kDelete);
  m.chord({scan::kAlt, scan::kCtrl, scan::kLeftShift}, scan::kDelete);
  EXPECT_EQ(m.reset_requests(), 2);
  EXPECT_EQ(read_keys(m), std::vector<uint16_t>{0x9300});
  EXPECT_EQ(m.rd8(BDA(kbd_flag0)), 0);
}

// The keyboard intercept goes through the vector: a program there takes F1 (carry clear) and turns A into
// B; the ROM sees every other code (break codes too) and keys only what was let through.
TEST(Keyboard, AnInt15hHookTakesOrTranslatesCodes) {
  Machine m;
  Regs in;
  in.ax = 0x4F1E;
  in.flags = 0x0203;
  Regs out = m.interrupt(0x15, in);
  EXPECT_TRUE(out.cf()) << "the ROM lets every code through";
  EXPECT_EQ(out.ax, 0x4F1E);
  in.ax = 0xC000;
  out = m.interrupt(0x15, in);
  EXPECT_TRUE(out.cf());
  EXPECT_EQ(out.ah(), 0x86);

  const std::vector<uint8_t> hook = {
      0x80, 0xFC, 0x4F,  // cmp ah, 4Fh
      0x75, 0x0E,        // jne pass
      0x3C, 0x3B,        // cmp al, F1
      0x75, 0x04,        // jne 1f
      0xF8,              // clc: taken
      0xCA, 0x02, 0x00,  // retf 2, with these flags
      0x3C, 0x1E,        // 1: cmp al, A
      0x75, 0x02,        // jne pass
      0xB0, 0x30,        // mov al, B
  };
  m.write(kHandler, hook + jump_to(m.vector(0x15)));  // pass: jmp far to the ROM
  m.set_vector(0x15, kHandler << 12);
  m.clear_trace();
  for (uint8_t key : {scan::kF1, scan::key('a'), scan::key('c')}) m.press(key);
  EXPECT_EQ(read_keys(m), (std::vector<uint16_t>{letter('b'), letter('c')}));
  std::vector<uint16_t> at_rom;
  for (const auto& call : m.trace())
    if (call.vec == 0x15) at_rom.push_back(call.in.ax);
  EXPECT_EQ(at_rom, (std::vector<uint16_t>{0x4FBB, 0x4F30, 0x4F9E, 0x4F2E, 0x4FAE}));
  EXPECT_TRUE(m.violations().empty());
}

// A handler on INT 09h itself runs first, with the code in port 60h: one that ends the interrupt takes the
// key; one that never ends it leaves IRQ1 in service, and the PIC gives no more keys.
TEST(Keyboard, AnInt09hHandlerSeesPort60hAndMustEndTheInterrupt) {
  Machine m;
  const uint32_t rom09 = m.vector(0x09);
  const std::vector<uint8_t> hook = {
      0x50,              // push ax
      0xE4, 0x60,        // in al, 60h
      0x3C, 0x3B,        // cmp al, F1
      0x75, 0x06,        // jne pass
      0xB0, 0x20,        // mov al, 20h
      0xE6, 0x20,        // out 20h, al: the end of the interrupt
      0x58,              // pop ax
      0xCF,              // iret
      0x58,              // pass: pop ax
  };
  m.write(kHandler, hook + jump_to(rom09));
  m.set_vector(0x09, kHandler << 12);
  m.press(scan::kF1);
  m.press(scan::key('x'));
  EXPECT_EQ(read_keys(m), std::vector<uint16_t>{letter('x')});
  m.clear_trace();

  m.write(kHandler + 0x20, {0xCF});  // iret alone: IRQ1 stays in service
  m.set_vector(0x09, (kHandler + 0x20) << 12);
  m.press(scan::key('y'));
  m.set_vector(0x09, rom09);
  m.press(scan::key('z'));
  EXPECT_EQ(m.keys_pending(), 0u);
  EXPECT_EQ(m.trace().size(), 0u) << "the ROM's INT 09h never ran";
}
