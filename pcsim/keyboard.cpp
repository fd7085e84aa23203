// Keyboard BIOS of the simulated PC: the host half of the ROM's INT 09h (shift state and keys from the scan
// codes the intercept lets through, on a US layout), the keyboard intercept's default (INT 15h AH=4Fh), the
// BIOS keyboard buffer at 40:1Eh that both IRQ1 and Machine::push_key fill, INT 16h reading it, and
// Machine's keyboard calls.
#include <array>

#include "impl.h"

namespace pcsim {

namespace {
using Impl = Machine::Impl;
using ServiceCall = Machine::Impl::ServiceCall;

// 40:17h
constexpr uint8_t kRightShiftDown = 0x01, kLeftShiftDown = 0x02, kCtrlDown = 0x04, kAltDown = 0x08;

// The words a key puts into the buffer, alone and with Shift, Ctrl or Alt held (scan << 8 | ascii);
// 0: that combination gives no key.
struct KeyWords { uint16_t normal = 0, shift = 0, ctrl = 0, alt = 0; };
constexpr size_t kLayoutKeys = 0x59;  // up to F12
using Layout = std::array<KeyWords, kLayoutKeys>;

uint16_t word(unsigned scan, unsigned ascii) { return uint16_t(scan << 8 | ascii); }

Layout us_layout() {
  Layout t{};
  // the printing keys, row by row from the scan code of each row's first key
  struct Row { uint8_t first; const char *normal, *shifted; };
  for (const Row& r : {Row{0x02, "1234567890-=", "!@#$%^&*()_+"}, Row{0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
                       Row{0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"}, Row{0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"}}) {
    for (unsigned i = 0; r.normal[i]; i++) {
      const unsigned s = r.first + i;
      const char c = r.normal[i];
      t[s].normal = word(s, uint8_t(c));
      t[s].shift = word(s, uint8_t(r.shifted[i]));
      if (c >= 'a' && c <= 'z') {
        t[s].ctrl = word(s, unsigned(c - 'a' + 1));
        t[s].alt = word(s, 0);
      }
    }
  }
  for (unsigned s = 0x02; s <= 0x0D; s++) t[s].alt = word(0x78 + s - 0x02, 0);  // Alt+1 .. Alt+=
  t[0x03].ctrl = word(0x03, 0x00);  // Ctrl+2: NUL
  t[0x07].ctrl = word(0x07, 0x1E);
  t[0x0C].ctrl = word(0x0C, 0x1F);
  t[0x1A].ctrl = word(0x1A, 0x1B);
  t[0x1B].ctrl = word(0x1B, 0x1D);
  t[0x2B].ctrl = word(0x2B, 0x1C);
  t[scan::kEsc] = {word(0x01, 0x1B), word(0x01, 0x1B), word(0x01, 0x1B), word(0x01, 0)};
  t[scan::kBackspace] = {word(0x0E, 0x08), word(0x0E, 0x08), word(0x0E, 0x7F), word(0x0E, 0)};
  t[scan::kTab] = {word(0x0F, 0x09), word(0x0F, 0), word(0x94, 0), word(0xA5, 0)};
  t[scan::kEnter] = {word(0x1C, 0x0D), word(0x1C, 0x0D), word(0x1C, 0x0A), word(0x1C, 0)};
  t[scan::kSpace] = {word(0x39, ' '), word(0x39, ' '), word(0x39, ' '), word(0x39, ' ')};
  t[0x37] = {word(0x37, '*'), word(0x37, '*'), 0, 0};
  for (unsigned i = 0; i < 10; i++)  // F1-F10: scan codes of their own with Shift, Ctrl and Alt
    t[scan::kF1 + i] = {word(0x3B + i, 0), word(0x54 + i, 0), word(0x5E + i, 0), word(0x68 + i, 0)};
  for (unsigned i = 0; i < 2; i++)
    t[scan::kF11 + i] = {word(0x85 + i, 0), word(0x87 + i, 0), word(0x89 + i, 0), word(0x8B + i, 0)};
  // The keypad with Num Lock off: moving keys, digits with Shift.
  const char* digits = "789-456+1230.";
  const uint8_t with_ctrl[] = {0x77, 0x8D, 0x84, 0x8E, 0x73, 0x8F, 0x74, 0x90, 0x75, 0x91, 0x76, 0x92, 0x93};
  for (unsigned i = 0; i < 13; i++) {
    const unsigned s = scan::kHome + i;
    const uint8_t d = uint8_t(digits[i]);
    const uint16_t alone = d == '-' || d == '+' ? word(s, d) : d == '5' ? 0 : word(s, 0);
    t[s] = {alone, word(s, d), word(with_ctrl[i], 0), 0};
  }
  return t;
}

const Layout& layout() {
  static const Layout t = us_layout();
  return t;
}
}  // namespace

// ------------------------------------------------------------------------------------ the buffer

// The ring in segment 40h that 40:80h and 40:82h give, or the one at 1Eh-3Dh when those make no ring.
Machine::Impl::KeyRing Machine::Impl::key_ring() const {
  const uint16_t start = mem16(BDA(kbd_buf_start_offset)), end = mem16(BDA(kbd_buf_end_offset));
  if (start < end && end - start >= 4 && (end - start) % 2 == 0) return {start, end};
  const uint16_t own = uint16_t(BDA(kbd_buf) - kBdaBase);
  return {own, uint16_t(own + sizeof(BiosDataArea::kbd_buf))};
}

size_t Machine::Impl::ring_keys() const {
  const KeyRing r = key_ring();
  const uint16_t head = mem16(BDA(kbd_buf_head)), tail = mem16(BDA(kbd_buf_tail));
  if (head < r.start || head >= r.end || tail < r.start || tail >= r.end) return 0;
  return (tail >= head ? tail - head : (r.end - r.start) - (head - tail)) / 2;
}

bool Machine::Impl::ring_put(uint16_t k) {
  const KeyRing r = key_ring();
  uint16_t head = mem16(BDA(kbd_buf_head)), tail = mem16(BDA(kbd_buf_tail));
  if (head < r.start || head >= r.end || tail < r.start || tail >= r.end) {  // no ring left: start it again
    head = tail = r.start;
    set_mem16(BDA(kbd_buf_head), head);
  }
  const uint16_t next = uint16_t(tail + 2 >= r.end ? r.start : tail + 2);
  if (next == head) return false;
  set_mem16(kBdaBase + tail, k);
  set_mem16(BDA(kbd_buf_tail), next);
  return true;
}

bool Machine::Impl::ring_peek(uint16_t* k) const {
  if (ring_keys() == 0) return false;
  *k = mem16(kBdaBase + mem16(BDA(kbd_buf_head)));
  return true;
}

void Machine::Impl::ring_drop() {
  const KeyRing r = key_ring();
  const uint16_t head = mem16(BDA(kbd_buf_head));
  set_mem16(BDA(kbd_buf_head), uint16_t(head + 2 >= r.end ? r.start : head + 2));
}

void Machine::Impl::feed_typed_ahead() {
  while (!bios.typed_ahead.empty() && ring_put(bios.typed_ahead.front())) bios.typed_ahead.pop_front();
}

// ------------------------------------------------------------------------------------ INT 09h

// What the ROM's INT 09h does with a code the intercept let through. A full buffer drops the key.
void Machine::Impl::key_stroke(uint8_t code) {
  const bool after_e0 = bios.after_e0;
  bios.after_e0 = code == scan::kExtended;
  if (code >= 0xE0) return;  // prefixes, and the keyboard's own answers (FAh ...)
  const uint8_t key = code & 0x7F;
  const bool make = !(code & scan::kBreak);
  uint8_t shift = mem8(BDA(kbd_flag0));
  uint8_t bit = 0;
  switch (key) {
    case scan::kRightShift: bit = kRightShiftDown; break;
    case scan::kLeftShift: bit = kLeftShiftDown; break;
    case scan::kCtrl: bit = kCtrlDown; break;
    case scan::kAlt: bit = kAltDown; break;
  }
  if (bit) {
    // the gray keys' E0h 2Ah and E0h 36h keep the state the Shift keys gave, as a BIOS ignores them
    if (after_e0 && (key == scan::kLeftShift || key == scan::kRightShift)) return;
    set_mem8(BDA(kbd_flag0), uint8_t(make ? shift | bit : shift & ~bit));
    return;
  }
  if (!make || key >= kLayoutKeys) return;
  if (key == scan::kDelete && (shift & kCtrlDown) && (shift & kAltDown)) {
    ++bios.reset_requests;  // a BIOS would reboot here
    return;
  }
  const KeyWords& w = layout()[key];
  const uint16_t k = (shift & kAltDown) ? w.alt
                     : (shift & kCtrlDown) ? w.ctrl
                     : (shift & (kLeftShiftDown | kRightShiftDown)) ? w.shift
                     : w.normal;
  if (k) ring_put(k);
}

// ------------------------------------------------------------------------------- INT 15h, INT 16h

void Machine::Impl::int15(ServiceCall& c) {
  if (c.r.ah() == 0x4F) {  // keyboard intercept: every code goes on as it came
    c.set_cf(true);
    return;
  }
  c.r.set_ah(0x86);  // no other system services
  c.set_cf(true);
}

void Machine::Impl::int16(ServiceCall& c) {
  ram[kRomBase + kRomWait16] = 0;
  feed_typed_ahead();
  uint16_t k = 0;
  switch (c.r.ah()) {
    case 0x00: case 0x10:  // read a key, waiting in the ROM's HLT loop while there is none
      if (!ring_peek(&k)) { ram[kRomBase + kRomWait16] = 1; bios.key_wait_traced = true; break; }
      ring_drop();
      feed_typed_ahead();
      c.r.ax = k;
      break;
    case 0x01: case 0x11: {  // peek
      const bool have = ring_peek(&k);
      c.set_zf(!have);
      if (have) c.r.ax = k;
      break;
    }
    case 0x02: case 0x12: c.r.set_al(mem8(BDA(kbd_flag0))); break;
    case 0x03:
      if (c.r.al() == 0x05) bios.typematic = {true, c.r.bh(), c.r.bl()};
      break;
    case 0x05: c.r.set_al(ring_put(c.r.cx) ? 0 : 1); break;  // 1: the buffer is full
    default: break;
  }
}

// ------------------------------------------------------------------------------------------ Machine API

Machine::Typematic Machine::typematic() const { return p_->bios.typematic; }
void Machine::push_key(uint16_t k) {
  p_->bios.typed_ahead.push_back(k);
  p_->feed_typed_ahead();
}
size_t Machine::keys_pending() const { return p_->ring_keys() + p_->bios.typed_ahead.size(); }

void Machine::key_down(uint8_t code) { p_->send_scan_codes({code}); }
void Machine::key_up(uint8_t code) { p_->send_scan_codes({uint8_t(code | scan::kBreak)}); }
void Machine::key_repeat(uint8_t code, int times) {
  p_->send_scan_codes(std::vector<uint8_t>(size_t(times > 0 ? times : 0), code));
}
void Machine::press(uint8_t code) { p_->send_scan_codes({code, uint8_t(code | scan::kBreak)}); }
void Machine::chord(const std::vector<uint8_t>& held, uint8_t code) {
  std::vector<uint8_t> codes(held);
  codes.push_back(code);
  codes.push_back(uint8_t(code | scan::kBreak));
  for (auto h = held.rbegin(); h != held.rend(); ++h) codes.push_back(uint8_t(*h | scan::kBreak));
  p_->send_scan_codes(codes);
}
int Machine::reset_requests() const { return p_->bios.reset_requests; }

}  // namespace pcsim
