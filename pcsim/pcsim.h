// pcsim: a simulated PC (CPU, ROM BIOS, DOS, VGA text adapter) that runs real-mode .COM programs on Unicorn.
// Tests drive it through Machine: start programs, deliver timer ticks, issue interrupts, inspect memory and screen.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pcsim {

// Registers passed into and returned from an interrupt issued by the host.
struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, ds = 0, es = 0, flags = 0x0202;
  uint8_t ah() const { return ax >> 8; }
  uint8_t al() const { return ax & 0xFF; }
  uint8_t bh() const { return bx >> 8; }
  uint8_t bl() const { return bx & 0xFF; }
  uint8_t ch() const { return cx >> 8; }
  uint8_t cl() const { return cx & 0xFF; }
  uint8_t dh() const { return dx >> 8; }
  uint8_t dl() const { return dx & 0xFF; }
  void set_ah(uint8_t v) { ax = uint16_t((ax & 0x00FF) | (v << 8)); }
  void set_al(uint8_t v) { ax = uint16_t((ax & 0xFF00) | v); }
  void set_bh(uint8_t v) { bx = uint16_t((bx & 0x00FF) | (v << 8)); }
  void set_bl(uint8_t v) { bx = uint16_t((bx & 0xFF00) | v); }
  void set_ch(uint8_t v) { cx = uint16_t((cx & 0x00FF) | (v << 8)); }
  void set_cl(uint8_t v) { cx = uint16_t((cx & 0xFF00) | v); }
  void set_dh(uint8_t v) { dx = uint16_t((dx & 0x00FF) | (v << 8)); }
  void set_dl(uint8_t v) { dx = uint16_t((dx & 0xFF00) | v); }
  bool cf() const { return flags & 0x0001; }
  bool zf() const { return flags & 0x0040; }
  bool intf() const { return flags & 0x0200; }
};

// Scan codes of an AT keyboard (set 1, as the keyboard controller hands them to port 60h), for
// Machine::key_down and its kin. A key's break code is its make code with kBreak.
namespace scan {
constexpr uint8_t kEsc = 0x01, kBackspace = 0x0E, kTab = 0x0F, kEnter = 0x1C, kCtrl = 0x1D, kLeftShift = 0x2A,
                  kRightShift = 0x36, kAlt = 0x38, kSpace = 0x39, kCapsLock = 0x3A, kF1 = 0x3B, kF11 = 0x57,
                  kF12 = 0x58, kHome = 0x47, kUp = 0x48, kPageUp = 0x49, kLeft = 0x4B, kRight = 0x4D,
                  kEnd = 0x4F, kDown = 0x50, kPageDown = 0x51, kInsert = 0x52, kDelete = 0x53;
constexpr uint8_t kExtended = 0xE0;  // the prefix of the gray keys, the right Ctrl and the right Alt
constexpr uint8_t kBreak = 0x80;
// F1 to F12.
constexpr uint8_t f(int n) { return uint8_t(n <= 10 ? kF1 + n - 1 : kF11 + n - 11); }
// The key of a letter (either case) or a digit on the US layout; 0 for any other character.
constexpr uint8_t key(char c) {
  const char* rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
  const uint8_t first[] = {0x02, 0x10, 0x1E, 0x2C};
  if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  for (int r = 0; r < 4; r++)
    for (int i = 0; rows[r][i]; i++)
      if (rows[r][i] == c) return uint8_t(first[r] + i);
  return 0;
}
}  // namespace scan

struct RunResult {
  int exit_code = -1;             // AL of INT 21h AH=4Ch/31h; 0 for INT 20h / AH=00h; -1 if it never ended
  bool resident = false;          // ended with INT 21h AH=31h
  uint16_t resident_paragraphs = 0;  // size the PSP block was cut to
  uint16_t psp = 0;               // PSP segment of the program
  std::string console;            // every character that reached the ROM's INT 29h during this run
  std::string standard_output;    // what the program wrote to its standard output while that was redirected
                                  // (Machine::redirect_stdout): handle 1, INT 21h AH=02h, 06h and 09h
  bool runaway = false;           // hit Config::max_instructions, or halted with interrupts off
  bool waiting_for_key = false;   // blocked in INT 16h / DOS input with nothing left to read, or halted
                                  // with interrupts on, no key queued and no tick to come
  bool crashed = false;           // executed a poison byte / CPU exception reached the ROM, or invalid opcode
  uint64_t instructions = 0;      // instructions executed during the run (all code, ROM included)
};

struct Config {
  std::string dir;                // host directory presented as C:\ (file functions are confined to it);
                                  // empty = no files
  uint8_t dos_major = 6, dos_minor = 22;
  int windows = 0;                // 0: no Windows; otherwise INT 2Fh answers AX=160Ah and AX=1600h as below
  uint16_t win_160a_cx = 0;       // CX answered to AX=160Ah (2 standard, 3 enhanced) when windows != 0
  uint8_t win_1600_al = 0;        // AL answered to AX=1600h when windows != 0
  uint64_t max_instructions = 50'000'000;  // bound for one run()/tick()/interrupt()
  uint8_t video_mode = 3;
  bool write_watch = true;
  std::string font_dir = "/usr/share/consolefonts";  // where Uni2-VGA{8,14,16}.psf.gz are looked for
  bool stdin_is_file = false;     // handle 0 reports a file (as with `PROG < FILE`), not the console device
  int64_t disk_free = -1;         // bytes that writes to files on C: may still add (short writes once used up);
                                  // -1: no limit
  // Upper memory as DOS 5 offers it: an arena of upper memory blocks whose first MCB is at segment
  // umb_first and whose last block ends below umb_end (e.g. D000h and F000h). The conventional chain
  // then ends in a system MCB at 9FFFh that spans the adapter area; linking the UMBs (INT 21h
  // AX=5803h BX=1) turns it from 'Z' to 'M' so that the chain runs on into the upper arena.
  // 0: no upper memory (AX=5803h fails, AX=5802h answers unlinked).
  uint16_t umb_first = 0, umb_end = 0;
  // How much recompiling one emulator engine may take before the machine moves into a fresh one: one unit
  // a start of the CPU loop, and a program's start 64 units plus one for every 16 bytes of its image. The
  // default keeps an engine below some 20 MB of translated code; a test sets it low to cross many renewals
  // in a few hundred runs.
  uint64_t engine_wear_limit = 32768;
};

class Machine {
 public:
  explicit Machine(const Config& = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const Config& config() const;

  // Starts a program as if NAME tail had been typed at the prompt, runs it until it exits or stays resident.
  // The tail gets a leading blank unless it starts with a blank or tab or has 126 characters or more
  // (then it is passed as it stands, cut to 126).
  RunResult run(const std::string& com_path, const std::string& tail = "", const std::string& stdin_data = "");

  // Standard output of the programs run from now on, as `PROG > target` at the prompt sends it: "NUL"
  // discards it (handle 1 then reports the NUL device), any other target is a host file, created anew at
  // the start of each run (handle 1 then reports a file); "" gives the console back. Either way the run's
  // RunResult::standard_output holds what was written, and nothing of it reaches INT 29h or the screen.
  void redirect_stdout(const std::string& target);

  // n timer interrupts while idle at the prompt (IRQ0 -> ROM INT 08h -> INT 1Ch), each run until idle again.
  void tick(int n = 1);
  // Also deliver IRQ0 after every n executed instructions (all code, ROM included) while IF=1 and IRQ0 is
  // not in service; 0 switches it off. Slows the CPU while on.
  void set_tick_every(uint64_t n);
  uint64_t ticks_delivered() const;       // IRQ0s delivered so far, all kinds
  // The next n times a program waits for a key with none queued (in INT 16h or in a HLT of its own), one
  // IRQ0 comes instead, as if a tick's worth of time had passed at the keyboard; then the wait ends the run
  // as before. Lets a test watch what a program does on its own between keys.
  void set_idle_ticks(int n);
  // One IRQ0 at the first instruction boundary after at least n more executed instructions (counted as
  // last_instructions() counts) where IF=1 and IRQ0 is not in service, or at a HLT with IF=1; then no
  // more. The ROM's fast paths are off while it is armed, so the count up to the landing is the same in
  // every run from the same state.
  void tick_once_after(uint64_t n);
  struct TickLanding { bool landed = false; uint64_t after = 0; uint16_t cs = 0, ip = 0; };
  TickLanding tick_once_landing() const;  // where the last armed one landed: instructions after arming, CS:IP

  // Issues INT vec from the host with these registers (SS:SP on a host stack), runs until it returns.
  Regs interrupt(uint8_t vec, const Regs& in);
  uint64_t last_instructions() const;     // instructions executed by the last run()/tick()/interrupt() call
  // How often the CPU state has moved into a fresh emulator engine (done now and then between two stretches
  // of execution, as the engine never frees the code it compiled; nothing a program can observe).
  uint64_t engine_renewals() const;

  // memory (linear addresses; A0000-BFFFF go through the VGA memory routing as the CPU would see it)
  uint8_t rd8(uint32_t lin) const;
  uint16_t rd16(uint32_t lin) const;
  void wr8(uint32_t lin, uint8_t v);
  void wr16(uint32_t lin, uint16_t v);
  std::vector<uint8_t> read(uint32_t lin, size_t n) const;
  void write(uint32_t lin, const std::vector<uint8_t>& bytes);

  // text screen, page 0 (read from VGA planes 0/1 whatever the CPU mapping is)
  uint8_t cell_char(int row, int col) const;
  uint8_t cell_attr(int row, int col) const;
  void set_cell(int row, int col, uint8_t ch, uint8_t attr);
  std::string screen_text() const;        // rows joined by '\n', trailing blanks trimmed (code 0 shown as blank)
  int columns() const;                    // BDA 40:4A
  int rows() const;                       // BDA 40:84 + 1
  void set_cursor(int row, int col);      // page-0 cursor as INT 10h AH=02h would
  int cursor_row() const;
  int cursor_col() const;

  // font, VGA plane 2: 32 bytes per character code
  std::array<uint8_t, 32> glyph(uint8_t code) const;
  void set_glyph(uint8_t code, const std::array<uint8_t, 32>& rows);
  std::array<uint8_t, 32> rom_glyph(uint8_t code, int height = 16) const;  // the font a mode set loads
  bool real_font_loaded() const;          // false when the console font file was missing (fallback glyphs)

  // VGA registers
  uint8_t seq_reg(uint8_t idx) const;
  uint8_t gc_reg(uint8_t idx) const;
  uint8_t crtc_reg(uint8_t idx) const;
  struct PortWrite { uint16_t port; uint8_t value; };
  // every OUT, a 16-bit OUT as two byte writes (port, port+1); at least the newest 262,144 are kept
  const std::vector<PortWrite>& port_writes() const;
  void clear_port_writes();

  // interrupt vectors, seg:off packed as seg<<16|off
  uint32_t vector(uint8_t n) const;
  void set_vector(uint8_t n, uint32_t segoff);
  uint32_t rom_vector(uint8_t n) const;   // the ROM default

  // BIOS video and keyboard state
  uint16_t last_shape_request() const;    // CX of the last INT 10h AH=01h that reached the ROM BIOS (0xFFFF: none yet)
  int shape_requests() const;             // how many INT 10h AH=01h reached the ROM BIOS
  // AH=01h requests that reached the ROM BIOS with AL other than the current
  // video mode: some 386 BIOSes lock up on those.
  int shape_requests_with_wrong_al() const;
  bool hw_cursor_visible() const;         // shape in BDA 40:60/61: CH bit 5 clear and start line <= end line
  struct Typematic { bool set = false; uint8_t delay = 0, rate = 0; };
  Typematic typematic() const;
  // A key word (scan << 8 | ascii) into the BIOS keyboard buffer at 40:1Eh, where INT 16h reads it, as if
  // typed; once the buffer's 15 places are taken, the rest move in as keys are read from it.
  void push_key(uint16_t scan_ascii);
  size_t keys_pending() const;            // in the buffer and still to move in

  // The keyboard, at the prompt: each scan code is latched in port 60h and raises IRQ1, and whatever INT 09h
  // points at runs until it returns (the ROM's: INT 15h AH=4Fh through the vector, then the shift state at
  // 40:17h and the key into the buffer). The PIC holds IRQ1 back while IRQ0 or IRQ1 was never acknowledged.
  void key_down(uint8_t scan);            // the make code as given (scan::kExtended is a code of its own)
  void key_up(uint8_t scan);              // its break code, scan | scan::kBreak
  void key_repeat(uint8_t scan, int times);  // the make code `times` times more, as a held key repeats
  void press(uint8_t scan);               // down, then up
  // `scan` pressed while the keys in `held` are down: those pressed in order and let go in reverse.
  void chord(const std::vector<uint8_t>& held, uint8_t scan);
  int reset_requests() const;             // Ctrl+Alt+Del seen by the ROM's INT 09h, which does not reboot
  void set_video_mode(uint8_t mode);      // as INT 10h AH=00h
  void load_font(int height);             // as INT 10h AX=1114h/1111h/1112h (16/14/8)
  int beeps() const;                      // BEL characters written by teletype

  // trace of services that reached the ROM defaults (every vector's default handler); at least the newest
  // 65,536 are kept
  struct Call { uint8_t vec; Regs in; };
  const std::vector<Call>& trace() const;
  void clear_trace();

  // DOS memory arena
  uint16_t free_paragraphs() const;
  uint16_t largest_free() const;
  struct Mcb { uint16_t seg, owner, size; };  // seg = the MCB's own segment; the block starts at seg+1
  std::vector<Mcb> mcb_chain() const;     // as DOS walks it: into the upper arena only while linked
  std::vector<Mcb> upper_mcb_chain() const;  // the upper arena alone, linked or not (empty: none)
  bool mcb_chain_ok() const;              // both arenas intact and each ending where it should
  bool umb_linked() const;
  uint8_t alloc_strategy() const;         // as INT 21h AX=5800h answers it
  uint16_t current_psp() const;
  // As INT 21h AH=50h would: the program DOS takes as running (a test's stand-in for a program started
  // and ended), also in the swappable data area where resident programs read it.
  void set_current_psp(uint16_t seg);

  // Windows' enhanced-mode start (1605h) and end (1609h) broadcasts through INT 2Fh
  Regs broadcast_2f(uint16_t ax);

  // instruction counting in [lin_begin, lin_end), e.g. a TSR's resident block
  void count_range(uint32_t lin_begin, uint32_t lin_end);
  uint64_t counted() const;
  uint64_t counted_cli() const;           // of those, executed with IF=0
  void reset_counts();
  uint16_t min_sp_in_range() const;       // lowest SP seen in the range while SS == lin_begin>>4 (0xFFFF: none)

  // write watch: writes by program code (CS != F000h) outside the allowed ranges are recorded.
  // Allowed by default: the memory blocks owned by the owner of the block the writing code runs in, the
  // foreground program's blocks, the stack near SS:SP, and the host stacks. Tests add the rest.
  void allow_writes(uint32_t lin_begin, uint32_t len, const std::string& what);
  struct Violation { uint32_t addr; uint16_t cs, ip; uint8_t size; };
  const std::vector<Violation>& violations() const;
  void clear_violations();

  // The ROM (C0000h-FFFFFh apart from configured upper memory blocks) is read-only to programs, as on a
  // real PC: a write to it by code outside the ROM is undone before the next instruction and counted.
  struct RomWrites { uint64_t count = 0; uint32_t first = 0; uint16_t cs = 0, ip = 0; };  // the first's address, CS:IP
  RomWrites rom_writes() const;

  // rendering: 9x16 (or 9xh) cells, glyphs from plane 2, the 16-colour text palette, blink off, cursor not drawn
  bool write_png(const std::string& path) const;
  struct Image { int width = 0, height = 0; std::vector<uint8_t> index; };  // palette indices 0..15
  Image render() const;

  struct Impl;
 private:
  std::unique_ptr<Impl> p_;
};

// The 16 text colours (RGB) as pcsim draws its screens.
extern const uint8_t text_palette[16][3];

// Palette pictures in those colours, written as PNG, or as a looping GIF with a delay (hundredths of a second)
// for each frame; all frames the same size. A file that could not be written whole is removed.
bool write_png(const std::string& path, const Machine::Image& img);
bool write_gif(const std::string& path, const std::vector<Machine::Image>& frames, const std::vector<int>& delays);

// Collects screens as frames of an animated GIF (giflib).
class GifWriter {
 public:
  void add_frame(const Machine& m);
  void add_image(const Machine::Image& img) { frames_.push_back(img); }  // e.g. a cropped, zoomed screen
  bool save(const std::string& path, int delay_centiseconds = 5) const;
  size_t frames() const { return frames_.size(); }
 private:
  std::vector<Machine::Image> frames_;
};

}  // namespace pcsim
