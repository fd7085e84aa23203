// Internal state of the simulated PC: the CPU core and memory here, the devices in their own structs
// (Vga in vga.h, BiosState and DosState below), shared by the core, BIOS, DOS, VGA and rendering modules.
#pragma once

#include <unicorn/unicorn.h>

#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "bda.h"
#include "mcb.h"
#include "pcsim.h"
#include "rom_layout.h"
#include "vga.h"

namespace pcsim {

// Fixed places in the machine's memory.
constexpr uint16_t kRomSeg = ROM_SEG;
constexpr uint32_t kRomBase = uint32_t(ROM_SEG) * 16;
constexpr uint16_t kRomIdle = ROM_IDLE, kRomIdleResume = ROM_IDLE_RESUME;
constexpr uint16_t kRomHostInt = ROM_HOST_INT;
constexpr uint16_t kRomWait16 = ROM_WAIT16, kRomOutPending = ROM_OUT_PENDING, kRomOutHave = ROM_OUT_HAVE;
constexpr uint16_t kRomEntryTable = ROM_ENTRY_TABLE;
static_assert(kBdaBase == BDA_SEG * 16 && BDA(timer_counter) == kBdaBase + BDA_TIMER_COUNTER_OFF);
constexpr uint16_t kHostStackSeg = 0x0060;   // 0600h-0FFFh: stack for the idle loop and host interrupts
constexpr uint16_t kHostStackTop = 0x0A00;
constexpr uint16_t kFirstMcb = 0x0100;
// DOS's swappable data area (INT 21h AX=5D06h), below the arena: resident programs read the current PSP
// there without calling DOS, as on DOS 3 and later.
constexpr uint16_t kSdaSeg = 0x0070, kSdaCurrentPsp = 0x10;
constexpr uint16_t kMemTop = 0xA000;
constexpr uint16_t kUmbLinkMcb = 0x9FFF;     // with upper memory: the system MCB that spans the adapter area
constexpr uint8_t kPoison = 0xCC;            // INT 3: freed memory crashes whoever executes it
// The trace and the port log keep at least this many of their newest entries; older ones go in blocks,
// so that a machine that runs for days holds a bounded log.
constexpr size_t kTraceKeep = size_t(1) << 16;
constexpr size_t kPortLogKeep = size_t(1) << 18;
template <class T> void keep_newest(std::vector<T>& log, size_t keep) {
  if (log.size() >= 2 * keep) log.erase(log.begin(), log.end() - std::ptrdiff_t(keep));
}

enum class Stop { None, Exit, Limit, Tick, Fault, Host };

// A DOS handle's host file: a plain descriptor, so that every write is the host's own answer (no buffer
// that could hide a full disk until a later flush). A DOS device opened by name (CON, NUL, ...) has no
// descriptor; `device` is then its IOCTL device information word (bit 7 set).
struct OpenFile { int fd = -1; uint16_t device = 0; };

struct PendingOut {          // DOS console output being sent through INT 29h
  std::string text;
  size_t pos = 0;
  uint8_t func = 0;          // AH of the DOS call
  uint16_t result_ax = 0;
  bool set_ax = false;
};

// The ROM BIOS's own state: its fonts, the keys typed ahead, and what tests read back of its services.
struct BiosState {
  Vga::Font font16 = {}, font14 = {}, font8 = {};
  bool real_font = false;
  uint16_t last_shape = 0xFFFF;
  int n_shape = 0;
  int n_shape_wrong_al = 0;  // AH=01h with AL other than the video mode (some 386 BIOSes lock up)
  Machine::Typematic typematic;
  // Words from Machine::push_key that do not fit into the BIOS keyboard buffer yet: they move in as keys
  // are read, as a typist's keys would, so that a test may queue more than the buffer's 15.
  std::deque<uint16_t> typed_ahead;
  bool after_e0 = false;            // the last scan code was the E0h prefix of a gray key
  int reset_requests = 0;           // Ctrl+Alt+Del
  bool key_wait_traced = false;     // the waiting INT 16h read is in the trace once, not at every retry
  int n_beeps = 0;
};

// DOS's own state; its memory arena lives in the machine's memory, in MCBs.
struct DosState {
  uint16_t psp = 0;                 // current program
  int exit_code = -1;
  bool resident = false;
  uint16_t resident_paras = 0;
  uint8_t last_exit_code = 0, last_exit_type = 0;
  std::map<uint16_t, OpenFile> files;
  std::string stdin_data;
  size_t stdin_pos = 0;
  int64_t disk_free = -1;           // what is left of Config::disk_free
  std::vector<PendingOut> out_stack;
  std::string stdout_target;        // Machine::redirect_stdout: "" the console, "NUL", or a host file
  int stdout_fd = -1;               // that file, open for the current run
  std::string stdout_written;       // what this run wrote to its redirected standard output
  uint32_t dta = 0;
  uint8_t strategy = 0;             // INT 21h AX=5801h: fit in bits 0-1, 40h upper only, 80h upper first
};

struct Machine::Impl {
  Config cfg;
  uc_engine* uc = nullptr;
  // memory: 0-10FFFFh (A0000-BFFFF unused: the VGA's window), ROM included
  std::vector<uint8_t> ram;

  // the devices: the adapter, and the state of the ROM BIOS and of DOS
  Vga vga;
  BiosState bios;
  DosState dos;
  std::vector<PortWrite> port_log;

  // PIC / time / keyboard controller
  bool irq0_in_service = false;
  bool irq1_in_service = false;
  uint8_t kbd_data = 0;                    // port 60h: the last scan code the keyboard sent
  uint64_t tick_every = 0, next_tick_at = 0, ticks = 0;
  bool tick_once = false;                  // tick_once_after armed
  int idle_ticks = 0;                      // set_idle_ticks: ticks still to give a program waiting for a key
  uint64_t tick_once_at = 0, tick_once_armed = 0;
  Machine::TickLanding once_landing;

  // CPU bookkeeping
  uint64_t last_instr = 0;
  uint64_t icount = 0, stop_at = ~0ull, limit_at = ~0ull;
  Stop stop = Stop::None;
  uint64_t last_pc = 0;
  std::vector<uc_hook> hooks;
  uint64_t engine_wear = 0;         // units of recompiling in this engine (Config::engine_wear_limit)
  uint64_t engines_renewed = 0;
  uint64_t count_begin = 0, count_end = 0, n_counted = 0, n_counted_cli = 0;
  uint16_t min_sp = 0xFFFF;
  bool counting = false;

  // trace and watch
  std::vector<Call> calls;
  std::vector<uint8_t> allowed;     // per byte of 0-10FFFFh
  std::vector<uint16_t> owner;      // per paragraph: owner of the MCB block holding it (0: none/free)
  std::vector<Violation> viol;
  // ROM bytes a program's store is about to overwrite, put back before its next instruction
  struct RomUndo { uint32_t lin; uint8_t old; };
  std::vector<RomUndo> rom_undo;
  Machine::RomWrites rom_writes;
  bool watch = true;
  // PCSIM_STACK_LOG: the lowest offset written near SP by resident code on a stack in its own segment
  struct StackLow { uint16_t low; std::string name; };  // lowest offset, and the name of its block then
  std::map<uint16_t, StackLow> stack_low;  // by SS
  bool stack_log = false;

  std::string console;              // what reached the ROM's INT 29h
  bool fault = false;
  bool in_emu = false;

  // --- core (machine.cpp)
  void init();
  void open_engine();               // a new engine over this machine's memory, with every hook
  void renew_engine();              // the CPU state moves into a fresh engine
  uint16_t reg16(int r);
  void set_reg16(int r, uint16_t v);
  uint32_t reg32(int r);
  void set_reg32(int r, uint32_t v);
  Regs get_regs();
  void put_regs(const Regs& r);
  void push16(uint16_t v);
  void dispatch(uint8_t vec, uint16_t ret_ip);   // real-mode interrupt entry from the host side
  void send_scan_codes(const std::vector<uint8_t>& codes);  // IRQ1 at the prompt for each, run to its end
  void land_tick_once(uint16_t ip, uint64_t executed);  // the armed one-shot tick goes now
  void execute(uint64_t budget, RunResult* rr);  // runs from the current CS:IP until idle/host-done/exit
  void invalidate(uint32_t lin, uint32_t len);
  void on_code(uint64_t addr);
  void on_rom_trap(uint8_t vec, uint8_t kind);
  bool fast_path_ok(uint8_t vec);
  void on_write(uint64_t addr, int size);
  bool is_rom(uint32_t lin) const {
    return lin >= 0xC0000 && lin < 0x100000 &&
           !(has_umb() && lin >= uint32_t(cfg.umb_first) * 16 && lin < uint32_t(cfg.umb_end) * 16);
  }
  void on_rom_write(uint32_t lin, int size);
  void undo_rom_writes();
  void note_stack_write(uint32_t a);
  void write_stack_log() const;
  std::string block_name(uint32_t lin) const;
  // physical memory as the CPU sees it
  uint8_t mem8(uint32_t lin) const;
  void set_mem8(uint32_t lin, uint8_t v);
  uint16_t mem16(uint32_t lin) const { return uint16_t(mem8(lin) | (mem8(lin + 1) << 8)); }
  void set_mem16(uint32_t lin, uint16_t v) { set_mem8(lin, v & 0xFF); set_mem8(lin + 1, v >> 8); }
  uint32_t vec_get(uint8_t n) const { return (uint32_t(mem16(n * 4 + 2)) << 16) | mem16(n * 4); }
  uint32_t rom_vec(uint8_t n) const;

  // --- services (bios.cpp, dos.cpp)
  // Where a service's flag results go: FLAGS itself on the fast path, else the caller's IRET frame at frame.
  struct Ctx { Impl* m; uint32_t frame = 0; bool fast = false; void set_flag(uint16_t mask, bool on); };
  // One service call: the registers as the caller left them, which the service changes, and the result
  // flags it decides. Written back to the CPU once, when the service is done (write_back).
  struct ServiceCall {
    static constexpr uint16_t kCF = 0x0001, kZF = 0x0040;
    Regs r;
    uint16_t flags_set = 0;  // the flags of r.flags that the service decided
    void set_flag(uint16_t mask, bool on) {
      flags_set |= mask;
      r.flags = uint16_t(on ? r.flags | mask : r.flags & ~mask);
    }
    void set_cf(bool on) { set_flag(kCF, on); }
    void set_zf(bool on) { set_flag(kZF, on); }
    void ok() { set_cf(false); }
    void fail(uint16_t err) { r.ax = err; set_cf(true); }
  };
  void write_back(const Regs& in, const ServiceCall& call, Ctx& c);
  void service(uint8_t vec, Ctx& c);
  void int10(ServiceCall& c);
  void int16(ServiceCall& c);
  void int15(ServiceCall& c);
  void int21(ServiceCall& c);
  void int2f(ServiceCall& c);
  void int1a(ServiceCall& c);
  void out_next(ServiceCall& c);
  void out_done(ServiceCall& c);
  void terminate(uint8_t code, bool tsr, uint16_t keep);
  // video helpers
  void bda_init();
  void set_mode(uint8_t mode);
  void load_font(int h);
  void tty(uint8_t ch, uint8_t page);
  void scroll(bool up, int lines, uint8_t attr, int r0, int c0, int r1, int c1, int page);
  uint32_t cell_addr(int page, int row, int col) const;
  int cols() const { return mem8(BDA(columns)) ? mem8(BDA(columns)) : 80; }
  int nrows() const { return mem8(BDA(video_rows)) + 1; }
  // a page's cursor in the BIOS data area: column here, row in the next byte
  static uint32_t cursor_addr(int page) { return BDA(cursor_pos) + uint32_t(page & 7) * 2; }
  // keyboard BIOS (keyboard.cpp): the ROM's INT 09h after the intercept, and the ring at 40:1Eh
  void key_stroke(uint8_t code);
  struct KeyRing { uint16_t start, end; };   // offsets in segment 40h, from 40:80h/82h
  KeyRing key_ring() const;
  size_t ring_keys() const;
  bool ring_put(uint16_t scan_ascii);        // false when full
  bool ring_peek(uint16_t* scan_ascii) const;
  void ring_drop();                          // the key at the head is read
  void feed_typed_ahead();
  bool key_waiting() const { return ring_keys() != 0 || !bios.typed_ahead.empty(); }
  // ports (vga.cpp): the PIC and the keyboard here, the rest to the VGA
  void port_out(uint16_t port, uint8_t v);
  uint8_t port_in(uint16_t port);
  bool load_fonts();
  // DOS memory (dos.cpp): the MCB at paragraph seg, read and written whole
  McbHeader mcb_at(uint32_t seg) const;
  void put_mcb(uint32_t seg, const McbHeader& h);
  uint16_t mcb_alloc(uint16_t paras, uint16_t owner, uint16_t* largest);
  int mcb_free(uint16_t seg);
  int mcb_resize(uint16_t seg, uint16_t paras, uint16_t* largest);
  void mcb_merge();
  void fill_owner(const Mcb& m);     // the owner table for one block (its MCB paragraph: none)
  void rebuild_owner();
  void sync_owner();
  void set_psp(uint16_t seg);  // dos.psp, and its copy in the swappable data area
  void poison(uint32_t lin, uint32_t len);
  std::vector<Mcb> chain() const;
  std::vector<Mcb> walk(uint16_t first, uint32_t end) const;  // MCBs from first up to a 'Z' or end
  std::vector<Mcb> upper_chain() const;
  bool has_umb() const { return cfg.umb_first != 0 && cfg.umb_end > cfg.umb_first; }
  bool linked() const { return has_umb() && mcb_at(kUmbLinkMcb).type == McbHeader::kMid; }
  bool in_arena(uint32_t lin) const {
    return lin < 0xA0000 || (has_umb() && lin >= uint32_t(cfg.umb_first) * 16 && lin < uint32_t(cfg.umb_end) * 16);
  }
  void umb_init();
  // files
  int resolve(const std::string& dosname, std::string* host, bool create);
  uint16_t start_program(const std::string& path, const std::vector<uint8_t>& image, const std::string& tail);
};

}  // namespace pcsim
