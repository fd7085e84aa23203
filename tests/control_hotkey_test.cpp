// The hotkey (/K) through the simulated keyboard: the key switches the
// drawn cursor off and on, is dropped before the BIOS buffer, switches once
// however long it is held; every other key reaches the BIOS as without
// VORTEL; INT 15h is hooked only with /K, held by a later program it
// refuses the removal, and the removal gives it back.
#include "support/pc.h"
#include "support/vortel_texts.h"
#include "vortel/hotkeys.h"

namespace vk {
namespace {

const std::vector<uint8_t> kCtrlAlt = {scan::kCtrl, scan::kAlt};

int cells_holding(const Machine& m, uint8_t c) {
  int n = 0;
  for (int row = 0; row < m.rows(); row++)
    for (int col = 0; col < 80; col++) n += m.cell_char(row, col) == c;
  return n;
}

uint16_t bios_shape(const Machine& m) { return m.rd16(0x460); }

// Every key word the BIOS buffer holds, read through INT 16h.
std::vector<uint16_t> typed(Machine& m) {
  std::vector<uint16_t> keys;
  while (m.keys_pending()) {
    Regs r;
    r.ax = 0x0000;
    keys.push_back(m.interrupt(0x16, r).ax);
  }
  return keys;
}

// The cursor drawn at (5, 5) on a blank screen (the banner's marks are
// the cursor character too), as it is after two ticks.
void drawing(Pc& s) {
  for (int row = 0; row < s.m().rows(); row++)
    for (int col = 0; col < 80; col++) s.m().set_cell(row, col, ' ', 0x07);
  s.m().set_cell(5, 5, 'M', 0x07);
  s.m().set_cursor(5, 5);
  s.m().tick(2);
  ASSERT_EQ(s.m().cell_char(5, 5), 0xFF);
  ASSERT_FALSE(s.m().hw_cursor_visible());
}

TEST(Hotkey, SwitchesTheCursorOffAsOffDoesAndOnAgainAndIsDropped) {
  Pc plain;
  plain.install();
  drawing(plain);
  plain.start("/OFF");
  const uint16_t off_shape = bios_shape(plain.m());

  for (const hotkey_choice& k : HOTKEYS) {
    SCOPED_TRACE(k.name);
    Pc s;
    s.install(std::string("/K:") + k.name);
    s.allow_drawing();
    drawing(s);
    s.m().chord(kCtrlAlt, k.scan);
    EXPECT_TRUE(s.m().hw_cursor_visible());
    EXPECT_EQ(bios_shape(s.m()), off_shape) << "not the hardware cursor that /OFF shows";
    EXPECT_EQ(s.m().cell_char(5, 5), 'M');
    EXPECT_EQ(s.m().glyph(0xFF), s.m().rom_glyph(0xFF)) << "the glyph not given back";
    s.m().tick(3);
    EXPECT_EQ(cells_holding(s.m(), 0xFF), 0);
    EXPECT_TRUE(s.m().hw_cursor_visible());
    EXPECT_EQ(s.var8("switched_off"), 1);

    s.m().chord(kCtrlAlt, k.scan);
    s.m().tick(3);
    EXPECT_EQ(s.m().cell_char(5, 5), 0xFF) << "not drawn again";
    EXPECT_FALSE(s.m().hw_cursor_visible());
    EXPECT_TRUE(typed(s.m()).empty()) << "the key reached the BIOS buffer";
    s.expect_no_stray_writes();
  }
}

// Held, the key repeats: one switch, and its repeats and its break code
// dropped, also once Ctrl and Alt are let go before it.
TEST(Hotkey, AKeyHeldSwitchesOnce) {
  Pc s;
  s.install("/K");
  s.allow_drawing();
  drawing(s);
  const uint8_t k = scan::key('k');
  s.m().key_down(scan::kCtrl);
  s.m().key_down(scan::kAlt);
  s.m().key_down(k);
  s.m().key_repeat(k, 5);
  s.m().key_up(scan::kAlt);
  s.m().key_up(scan::kCtrl);
  s.m().key_repeat(k, 3);
  s.m().key_up(k);
  s.m().tick(2);
  EXPECT_EQ(s.var8("switched_off"), 1) << "switched more than once";
  EXPECT_TRUE(s.m().hw_cursor_visible());
  EXPECT_TRUE(typed(s.m()).empty());
  s.m().press(k);
  EXPECT_EQ(typed(s.m()), std::vector<uint16_t>{0x256B}) << "a plain K after the hotkey";
}

// Every other key reaches the BIOS as it would without VORTEL: the same
// key words in the buffer, and Ctrl+Alt+Del the same reset request.
TEST(Hotkey, EveryOtherKeyReachesTheBiosAsWithoutVortel) {
  const uint8_t k = scan::key('k'), j = scan::key('j');
  struct Case {
    const char* what;
    std::vector<uint8_t> held;
    uint8_t key;
  };
  const Case cases[] = {
      {"K", {}, k},
      {"Alt+K", {scan::kAlt}, k},
      {"Ctrl+K", {scan::kCtrl}, k},
      {"Ctrl+Alt+Shift+K", {scan::kCtrl, scan::kAlt, scan::kLeftShift}, k},
      {"Ctrl+Alt+J", kCtrlAlt, j},
      {"Ctrl+Alt+Del", kCtrlAlt, scan::kDelete},
      {"F12", {}, scan::kF12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pc plain, s;
    s.install("/K");
    s.allow_drawing();
    drawing(s);
    plain.m().chord(c.held, c.key);
    s.m().chord(c.held, c.key);
    EXPECT_EQ(typed(s.m()), typed(plain.m()));
    EXPECT_EQ(s.m().reset_requests(), plain.m().reset_requests());
    EXPECT_EQ(s.var8("switched_off"), 0);
  }
}

// After /OFF, which takes the drawing hooks out, the key leaves the copy
// off (only /ON puts them back); the key is still dropped.
TEST(Hotkey, AfterOffTheKeyLeavesItOff) {
  Pc s;
  s.install("/K");
  drawing(s);
  s.start("/OFF");
  const uint32_t tick_vector = s.m().vector(0x1c);
  s.m().chord(kCtrlAlt, scan::key('k'));
  s.m().tick(2);
  EXPECT_EQ(s.var8("switched_off"), 1);
  EXPECT_EQ(s.m().vector(0x1c), tick_vector);
  EXPECT_TRUE(s.m().hw_cursor_visible());
  EXPECT_TRUE(typed(s.m()).empty());
  s.start("/ON");
  s.m().set_cursor(5, 5);
  s.m().tick(3);
  EXPECT_EQ(s.m().cell_char(5, 5), 0xFF);
}

TEST(Hotkey, WithoutKTheKeyboardInterceptIsNotHookedAndTheKeyIsTyped) {
  Pc s;
  const uint32_t before = s.m().vector(0x15);
  s.install();
  EXPECT_EQ(s.m().vector(0x15), before);
  drawing(s);
  s.m().chord(kCtrlAlt, scan::key('k'));
  EXPECT_EQ(typed(s.m()).size(), 1u);
  s.m().tick(2);
  EXPECT_EQ(s.m().cell_char(5, 5), 0xFF);
}

TEST(Hotkey, ALaterHookOnInt15hRefusesTheRemovalWhichOtherwiseGivesItBack) {
  {
    Pc s;
    s.install("/K");
    EXPECT_EQ(s.m().vector(0x15), s.own("entry_15"));
    s.run_foreign("15");
    const RunResult r = s.start("/U");
    EXPECT_EQ(r.exit_code, STATUS_NOT_REMOVED);
    EXPECT_TRUE(s.answers());
  }
  // In a conventional block and in an upper one (the hotkey's part copied
  // along): switching, then the removal, gives every vector back.
  for (bool upper : {false, true}) {
    SCOPED_TRACE(upper ? "upper memory" : "conventional memory");
    pcsim::Config cfg;
    if (upper) cfg.umb_first = 0xD000, cfg.umb_end = 0xF000;
    Pc s(cfg);
    const Snapshot before = s.snapshot();
    s.install("/K");
    EXPECT_EQ(s.runs_high(), upper);
    drawing(s);
    s.m().chord(kCtrlAlt, scan::key('k'));
    EXPECT_TRUE(s.m().hw_cursor_visible());
    EXPECT_EQ(s.start("/U").exit_code, STATUS_DONE);
    EXPECT_FALSE(s.answers());
    EXPECT_RESTORED(s, before);
  }
}

// A later start silences the key and lets it listen again (MUX_HOTKEY),
// and /S names it.
TEST(Hotkey, LaterStartsSilenceItLetItListenAndShowIt) {
  Pc s;
  s.install("/K:CTRLALTJ");
  s.allow_drawing();
  drawing(s);
  const uint8_t j = scan::key('j');
  const std::string status = s.start("/S").console;
  EXPECT_NE(status.find("Hotkey: Ctrl+Alt+J switches the animated cursor off and on.\r\n"
                        "All six hooks are on top: VORTEL can be removed with /U."),
            std::string::npos)
      << status;
  s.start("/K:OFF");
  EXPECT_NE(s.start("/S").console.find("Hotkey Ctrl+Alt+J silenced (VORTEL /K:ON lets it listen)."),
            std::string::npos);
  s.m().chord(kCtrlAlt, j);
  EXPECT_EQ(s.var8("switched_off"), 0);
  EXPECT_EQ(typed(s.m()).size(), 1u) << "silenced, the key goes to the BIOS";
  s.start("/K:ON");
  s.m().chord(kCtrlAlt, j);
  EXPECT_EQ(s.var8("switched_off"), 1);
  EXPECT_TRUE(typed(s.m()).empty());
}

}  // namespace
}  // namespace vk
