// CPU core of the simulated PC: memory map, interrupt dispatch, the ROM trap, instruction counting, ticks,
// the write watch, and the public Machine interface that sits on them.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "hostfile.h"
#include "impl.h"

namespace pcsim {

extern const unsigned char kRomBin[];
extern const unsigned int kRomBinSize;

namespace {
constexpr uint64_t kUntil = 0x10FFF0;  // never executed: uc_emu_start runs until a stop or hlt
constexpr uint32_t kIF = 0x0200, kTF = 0x0100;
const bool kDebug = getenv("PCSIM_DEBUG") != nullptr;  // reports CPU stops and tick landings on stderr

void hook_code(uc_engine*, uint64_t addr, uint32_t, void* ud) { static_cast<Machine::Impl*>(ud)->on_code(addr); }
void hook_intr(uc_engine*, uint32_t intno, void* ud) {
  auto* m = static_cast<Machine::Impl*>(ud);
  uint8_t vec = uint8_t(intno);
  uint16_t ip = m->reg16(UC_X86_REG_IP);
  if (m->vec_get(vec) == m->rom_vec(vec) && m->fast_path_ok(vec)) {
    Machine::Impl::Ctx c{m, 0, true};
    m->service(vec, c);
    return;
  }
  m->dispatch(vec, ip);
}
bool hook_write(uc_engine*, uc_mem_type, uint64_t addr, int size, int64_t, void* ud) {
  static_cast<Machine::Impl*>(ud)->on_write(addr, size);
  return true;
}
bool hook_rom_write(uc_engine*, uc_mem_type, uint64_t addr, int size, int64_t, void* ud) {
  static_cast<Machine::Impl*>(ud)->on_rom_write(uint32_t(addr), size);
  return true;
}
void hook_out(uc_engine*, uint32_t port, int size, uint32_t value, void* ud) {
  auto* m = static_cast<Machine::Impl*>(ud);
  m->port_out(uint16_t(port), uint8_t(value));
  if (size >= 2) m->port_out(uint16_t(port + 1), uint8_t(value >> 8));
}
uint32_t hook_in(uc_engine*, uint32_t port, int size, void* ud) {
  auto* m = static_cast<Machine::Impl*>(ud);
  uint32_t v = m->port_in(uint16_t(port));
  if (size >= 2) v |= uint32_t(m->port_in(uint16_t(port + 1))) << 8;
  return v;
}
uint64_t mmio_read(uc_engine*, uint64_t off, unsigned size, void* ud) {
  auto* m = static_cast<Machine::Impl*>(ud);
  uint64_t v = 0;
  for (unsigned i = 0; i < size; i++) v |= uint64_t(m->vga.peek(uint32_t(off + i))) << (8 * i);
  return v;
}
void mmio_write(uc_engine*, uint64_t off, unsigned size, uint64_t value, void* ud) {
  auto* m = static_cast<Machine::Impl*>(ud);
  for (unsigned i = 0; i < size; i++) m->vga.write(uint32_t(off + i), uint8_t(value >> (8 * i)));
}
}  // namespace

uint16_t Machine::Impl::reg16(int r) { uint16_t v = 0; uc_reg_read(uc, r, &v); return v; }
void Machine::Impl::set_reg16(int r, uint16_t v) { uc_reg_write(uc, r, &v); }
uint32_t Machine::Impl::reg32(int r) { uint32_t v = 0; uc_reg_read(uc, r, &v); return v; }
void Machine::Impl::set_reg32(int r, uint32_t v) { uc_reg_write(uc, r, &v); }

Regs Machine::Impl::get_regs() {
  Regs r;
  r.ax = reg16(UC_X86_REG_AX); r.bx = reg16(UC_X86_REG_BX); r.cx = reg16(UC_X86_REG_CX);
  r.dx = reg16(UC_X86_REG_DX); r.si = reg16(UC_X86_REG_SI); r.di = reg16(UC_X86_REG_DI);
  r.bp = reg16(UC_X86_REG_BP); r.ds = reg16(UC_X86_REG_DS); r.es = reg16(UC_X86_REG_ES);
  r.flags = uint16_t(reg32(UC_X86_REG_EFLAGS));
  return r;
}
void Machine::Impl::put_regs(const Regs& r) {
  set_reg32(UC_X86_REG_EAX, r.ax); set_reg32(UC_X86_REG_EBX, r.bx); set_reg32(UC_X86_REG_ECX, r.cx);
  set_reg32(UC_X86_REG_EDX, r.dx); set_reg32(UC_X86_REG_ESI, r.si); set_reg32(UC_X86_REG_EDI, r.di);
  set_reg32(UC_X86_REG_EBP, r.bp); set_reg16(UC_X86_REG_DS, r.ds); set_reg16(UC_X86_REG_ES, r.es);
  set_reg32(UC_X86_REG_EFLAGS, (r.flags & 0x0FD5) | 0x0002);
}

uint8_t Machine::Impl::mem8(uint32_t lin) const {
  lin &= 0x1FFFFF;
  if (lin >= 0x100000) lin = (lin < 0x110000) ? lin - 0x100000 : lin;  // HMA wraps onto the first 64 KB
  if (lin >= 0xA0000 && lin < 0xC0000) return vga.peek(lin - 0xA0000);
  return lin < ram.size() ? ram[lin] : 0xFF;
}
void Machine::Impl::set_mem8(uint32_t lin, uint8_t v) {
  lin &= 0x1FFFFF;
  if (lin >= 0x100000) lin = (lin < 0x110000) ? lin - 0x100000 : lin;
  if (lin >= 0xA0000 && lin < 0xC0000) { vga.write(lin - 0xA0000, v); return; }
  if (lin < ram.size()) ram[lin] = v;
}
uint32_t Machine::Impl::rom_vec(uint8_t n) const {
  const uint16_t* tab = reinterpret_cast<const uint16_t*>(&ram[kRomBase + kRomEntryTable]);
  switch (n) {
    case 0x08: return (uint32_t(kRomSeg) << 16) | tab[0];
    case 0x09: return (uint32_t(kRomSeg) << 16) | tab[5];
    case 0x10: return (uint32_t(kRomSeg) << 16) | tab[1];
    case 0x16: return (uint32_t(kRomSeg) << 16) | tab[2];
    case 0x21: return (uint32_t(kRomSeg) << 16) | tab[3];
    case 0x29: return (uint32_t(kRomSeg) << 16) | tab[4];
    default: return (uint32_t(kRomSeg) << 16) | uint32_t(ROM_DEFAULT_HANDLERS + n * ROM_DEFAULT_STRIDE);
  }
}

void Machine::Impl::invalidate(uint32_t lin, uint32_t len) {
  if (len == 0) return;
  uint64_t b = lin & ~0xFFFull, e = (uint64_t(lin) + len + 0xFFF) & ~0xFFFull;
  uc_ctl_remove_cache(uc, b, e);
}

void Machine::Impl::push16(uint16_t v) {
  uint16_t ss = reg16(UC_X86_REG_SS), sp = uint16_t(reg16(UC_X86_REG_SP) - 2);
  set_mem16(uint32_t(ss) * 16 + sp, v);
  set_reg32(UC_X86_REG_ESP, sp);
  if (stack_log) note_stack_write(uint32_t(ss) * 16 + sp);
}

void Machine::Impl::dispatch(uint8_t vec, uint16_t ret_ip) {
  uint32_t fl = reg32(UC_X86_REG_EFLAGS);
  push16(uint16_t(fl));
  push16(reg16(UC_X86_REG_CS));
  push16(ret_ip);
  set_reg32(UC_X86_REG_EFLAGS, fl & ~(kIF | kTF));
  uint32_t v = vec_get(vec);
  set_reg16(UC_X86_REG_CS, uint16_t(v >> 16));
  set_reg32(UC_X86_REG_EIP, v & 0xFFFF);
}

void Machine::Impl::on_code(uint64_t addr) {
  if (!rom_undo.empty()) undo_rom_writes();
  ++icount;
  last_pc = addr;
  bool trap = false;
  if (addr >= kRomBase && addr < 0x100000) {
    const uint8_t* b = &ram[addr];
    if (b[0] == 0x0F && b[1] == 0x1F && b[2] == 0x80) {
      trap = true;
      on_rom_trap(b[3], b[4]);
    }
  }
  if (counting && addr >= count_begin && addr < count_end) {
    ++n_counted;
    if (!(reg32(UC_X86_REG_EFLAGS) & kIF)) ++n_counted_cli;
    if (reg16(UC_X86_REG_SS) == uint16_t(count_begin >> 4)) {
      uint16_t sp = reg16(UC_X86_REG_SP);
      if (sp < min_sp) min_sp = sp;
    }
  }
  if (icount >= stop_at && !trap && stop == Stop::None) {
    if (icount >= limit_at) {
      stop = Stop::Limit;
      uc_emu_stop(uc);
    } else if (((tick_every && icount >= next_tick_at) || (tick_once && icount >= tick_once_at)) &&
               !irq0_in_service && (reg32(UC_X86_REG_EFLAGS) & kIF)) {
      stop = Stop::Tick;
      uc_emu_stop(uc);
    }
  }
}

void Machine::Impl::on_rom_trap(uint8_t vec, uint8_t kind) {
  switch (kind) {
    case TRAP_SERVICE: {
      Ctx c{this, uint32_t(reg16(UC_X86_REG_SS)) * 16 + reg16(UC_X86_REG_SP), false};
      service(vec, c);
      break;
    }
    case TRAP_TRACE: {
      Regs r = get_regs();
      keep_newest(calls, kTraceKeep);
      calls.push_back({vec, r});
      if (vec == 0x29) console.push_back(char(r.al()));
      break;
    }
    case TRAP_OUT_NEXT: case TRAP_OUT_DONE: {
      Ctx c{this, 0, true};
      Regs in = get_regs();
      ServiceCall call{in};
      if (kind == TRAP_OUT_NEXT) out_next(call); else out_done(call);
      write_back(in, call, c);
      break;
    }
    case TRAP_KEY_STROKE: key_stroke(uint8_t(reg16(UC_X86_REG_AX))); break;
  }
}

void Machine::Impl::write_back(const Regs& in, const ServiceCall& call, Ctx& c) {
  const Regs& r = call.r;
  struct Reg { uint16_t Regs::*field; int id; };
  static constexpr Reg kRegs[] = {{&Regs::ax, UC_X86_REG_AX}, {&Regs::bx, UC_X86_REG_BX}, {&Regs::cx, UC_X86_REG_CX},
                                  {&Regs::dx, UC_X86_REG_DX}, {&Regs::si, UC_X86_REG_SI}, {&Regs::di, UC_X86_REG_DI},
                                  {&Regs::bp, UC_X86_REG_BP}, {&Regs::ds, UC_X86_REG_DS}, {&Regs::es, UC_X86_REG_ES}};
  for (const Reg& g : kRegs)
    if (r.*g.field != in.*g.field) set_reg16(g.id, r.*g.field);  // the 16-bit half only: EAX's top stays
  for (uint16_t f : {ServiceCall::kCF, ServiceCall::kZF})
    if (call.flags_set & f) c.set_flag(f, r.flags & f);
}

// A service's flag result: in FLAGS itself on the fast path, otherwise in
// the FLAGS word of the caller's IRET frame.
void Machine::Impl::Ctx::set_flag(uint16_t mask, bool on) {
  if (fast) {
    uint32_t f = m->reg32(UC_X86_REG_EFLAGS);
    m->set_reg32(UC_X86_REG_EFLAGS, on ? (f | mask) : (f & ~uint32_t(mask)));
  } else {
    uint16_t f = m->mem16(frame + 4);
    m->set_mem16(frame + 4, uint16_t(on ? (f | mask) : (f & ~mask)));
  }
}

bool Machine::Impl::fast_path_ok(uint8_t vec) {
  if (tick_every || tick_once) return false;  // the ROM code must run so that ticks can land in it
  if (vec < 8 || vec == 0x08 || vec == 0x09 || vec == 0x29) return false;
  uint8_t ah = uint8_t(reg16(UC_X86_REG_AX) >> 8);
  if (vec == 0x16) return !((ah == 0x00 || ah == 0x10) && !key_waiting());
  if (vec == 0x21) {
    switch (ah) {
      case 0x01: case 0x02: case 0x06: case 0x09: case 0x0A: case 0x40: return false;
      default: return true;
    }
  }
  return true;
}

// Stack use on the stacks of resident programs (writes near SP into a block of a program other than the
// foreground one), whatever code writes there, ROM and interrupt frames included: pushes and frame
// writes land near SP, variables of the same segment do not.
void Machine::Impl::note_stack_write(uint32_t a) {
  uint16_t ss = reg16(UC_X86_REG_SS);
  if (ss == dos.psp || ss == kHostStackSeg || !in_arena(a)) return;
  uint16_t o = owner[a >> 4];
  if (o == 0 || o == dos.psp) return;
  uint32_t base = uint32_t(ss) * 16;
  if (a < base || a >= base + 0x10000) return;
  uint16_t rel = uint16_t(a - base), sp = reg16(UC_X86_REG_SP);
  if (uint16_t(rel - uint16_t(sp - 64)) >= 192) return;
  auto it = stack_low.find(ss);
  if (it == stack_low.end() || rel < it->second.low) stack_low[ss] = {rel, block_name(a)};
}

// The MCB name of the memory block holding lin ("?" when it has none).
std::string Machine::Impl::block_name(uint32_t lin) const {
  auto all = walk(kFirstMcb, kMemTop);
  for (const Mcb& m : upper_chain()) all.push_back(m);
  std::string name;
  for (const Mcb& m : all) {
    if ((lin >> 4) <= m.seg || (lin >> 4) > uint32_t(m.seg) + m.size) continue;
    const McbHeader h = mcb_at(m.seg);
    for (size_t i = 0; i < sizeof h.name && uint8_t(h.name[i]) > ' '; i++) name += h.name[i];
  }
  return name.empty() ? "?" : name;
}

// One line per stack: the name of the memory block that held its lowest byte, SS, the lowest offset.
void Machine::Impl::write_stack_log() const {
  const char* path = getenv("PCSIM_STACK_LOG");
  if (!path || stack_low.empty()) return;
  FILE* f = fopen(path, "a");
  if (!f) return;
  for (const auto& [ss, low] : stack_low) fprintf(f, "%s %04x %04x\n", low.name.c_str(), ss, low.low);
  fclose(f);
}

void Machine::Impl::on_write(uint64_t addr, int size) {
  if (!watch) return;
  uint16_t cs = reg16(UC_X86_REG_CS);
  uint32_t a = uint32_t(addr) & 0x1FFFFF;
  if (stack_log) note_stack_write(a);
  if (cs == kRomSeg) return;
  if (a < allowed.size() && allowed[a] && (size == 1 || (a + size - 1 < allowed.size() && allowed[a + size - 1])))
    return;
  uint32_t pc = uint32_t(last_pc);
  uint32_t la = a >= 0x100000 && a < 0x110000 ? a - 0x100000 : a;
  if (in_arena(la) && in_arena(pc)) {
    uint16_t o = owner[la >> 4];
    // the writer's own blocks, and the foreground program's (a resident
    // handler may edit the interrupt frame on its caller's stack)
    if (o != 0 && (o == owner[pc >> 4] || o == dos.psp)) return;
    // the MCB in front of one of the writer's own blocks (a program may name a block or hand it on)
    uint16_t next = owner[((la >> 4) + 1) & 0xFFFF];
    if (o == 0 && next != 0 && (next == owner[pc >> 4] || next == dos.psp)) return;
  }
  // pushes and frame edits near the stack pointer, whatever stack that is
  uint16_t ss = reg16(UC_X86_REG_SS), sp = reg16(UC_X86_REG_SP);
  uint32_t base = uint32_t(ss) * 16;
  uint16_t rel = uint16_t(a - base);
  if (a >= base && a < base + 0x10000 && uint16_t(rel - uint16_t(sp - 64)) < 192) return;
  viol.push_back({a, cs, uint16_t(pc - uint32_t(cs) * 16), uint8_t(size)});
}

// The engine maps the ROM as memory (the CPU runs the BIOS from it), and its write hook comes before the
// store: the bytes about to be overwritten are kept and put back before anything else runs or reads them.
// The ROM's own code may write its variables.
void Machine::Impl::on_rom_write(uint32_t lin, int size) {
  if (last_pc >= kRomBase && last_pc < 0x100000) return;
  bool any = false;
  for (uint32_t a = lin; a < lin + uint32_t(size); a++)
    if (is_rom(a)) {
      rom_undo.push_back({a, ram[a]});
      any = true;
    }
  if (!any) return;
  if (rom_writes.count++ == 0) {
    const uint16_t cs = reg16(UC_X86_REG_CS);
    rom_writes.first = lin;
    rom_writes.cs = cs;
    rom_writes.ip = uint16_t(last_pc - uint32_t(cs) * 16);
  }
}

// Newest first, so that a byte written twice gets its first old value back.
void Machine::Impl::undo_rom_writes() {
  for (auto u = rom_undo.rbegin(); u != rom_undo.rend(); ++u) ram[u->lin] = u->old;
  rom_undo.clear();
}

// Unicorn 2.0.1 never gives back the space of code it translated: every program loaded over an old one,
// every range dropped from the cache and every restart in the middle of a block is compiled anew into a
// buffer that only grows, and when that buffer fills the engine crashes on its own flush (a flush asked
// for from outside is slower than a fresh engine and touches all of the buffer). Memory, the VGA and the
// PIC live here, not in the engine, so every so often the CPU registers move into a fresh engine and the
// old one is closed, between two runs of the CPU loop, unseen by the program and the tests.
void Machine::Impl::open_engine() {
  uc_err e = uc_open(UC_ARCH_X86, UC_MODE_16, &uc);
  if (e != UC_ERR_OK) { fprintf(stderr, "pcsim: uc_open: %s\n", uc_strerror(e)); abort(); }
  uc_mem_map_ptr(uc, 0, 0xA0000, UC_PROT_ALL, ram.data());
  uc_mem_map_ptr(uc, 0xC0000, 0x40000, UC_PROT_ALL, ram.data() + 0xC0000);
  uc_mem_map_ptr(uc, 0x100000, 0x10000, UC_PROT_ALL, ram.data());  // A20 off: the HMA wraps to 0
  uc_mmio_map(uc, 0xA0000, 0x20000, mmio_read, this, mmio_write, this);

  hooks.clear();
  uc_hook h;
  uc_hook_add(uc, &h, UC_HOOK_CODE, (void*)hook_code, this, 1, 0); hooks.push_back(h);
  uc_hook_add(uc, &h, UC_HOOK_INTR, (void*)hook_intr, this, 1, 0); hooks.push_back(h);
  uc_hook_add(uc, &h, UC_HOOK_INSN, (void*)hook_out, this, 1, 0, UC_X86_INS_OUT); hooks.push_back(h);
  uc_hook_add(uc, &h, UC_HOOK_INSN, (void*)hook_in, this, 1, 0, UC_X86_INS_IN); hooks.push_back(h);
  uc_hook_add(uc, &h, UC_HOOK_MEM_WRITE, (void*)hook_rom_write, this, 0xC0000, 0xFFFFF); hooks.push_back(h);
  if (cfg.write_watch) {
    uc_hook_add(uc, &h, UC_HOOK_MEM_WRITE, (void*)hook_write, this, 1, 0); hooks.push_back(h);
  }
  engine_wear = 0;
}

namespace {
// Everything of the CPU that a real-mode program can see or leave behind.
const int kCarried32[] = {UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX, UC_X86_REG_ESI,
                          UC_X86_REG_EDI, UC_X86_REG_EBP, UC_X86_REG_ESP, UC_X86_REG_EIP, UC_X86_REG_EFLAGS};
const int kCarried16[] = {UC_X86_REG_CS,   UC_X86_REG_DS,   UC_X86_REG_ES,   UC_X86_REG_SS,
                          UC_X86_REG_FS,   UC_X86_REG_GS,   UC_X86_REG_FPSW, UC_X86_REG_FPCW,
                          UC_X86_REG_FPTAG};
}  // namespace

void Machine::Impl::renew_engine() {
  uint32_t r32[std::size(kCarried32)];
  uint16_t r16[std::size(kCarried16)];
  uint8_t fp[8][16] = {};
  for (size_t i = 0; i < std::size(kCarried32); i++) r32[i] = reg32(kCarried32[i]);
  for (size_t i = 0; i < std::size(kCarried16); i++) r16[i] = reg16(kCarried16[i]);
  for (int i = 0; i < 8; i++) uc_reg_read(uc, UC_X86_REG_FP0 + i, fp[i]);
  uc_close(uc);
  uc = nullptr;
  open_engine();
  // status word first: it holds the top of the register stack the FP registers are numbered from
  for (size_t i = 0; i < std::size(kCarried16); i++) set_reg16(kCarried16[i], r16[i]);
  for (int i = 0; i < 8; i++) uc_reg_write(uc, UC_X86_REG_FP0 + i, fp[i]);
  for (size_t i = 0; i < std::size(kCarried32); i++) set_reg32(kCarried32[i], r32[i]);
  ++engines_renewed;
}

void Machine::Impl::init() {
  ram.assign(0x110000, 0);
  allowed.assign(0x110000, 0);
  owner.assign(0x10000, 0);
  open_engine();
  memcpy(&ram[kRomBase], kRomBin, kRomBinSize < 0x10000 ? kRomBinSize : 0x10000);
  watch = cfg.write_watch;
  stack_log = getenv("PCSIM_STACK_LOG") != nullptr;

  for (int n = 0; n < 256; n++) {
    uint32_t v = rom_vec(uint8_t(n));
    set_mem16(n * 4, uint16_t(v)); set_mem16(n * 4 + 2, uint16_t(v >> 16));
  }
  memset(&allowed[kHostStackSeg * 16], 1, 0x1000 - kHostStackSeg * 16);  // host stacks
  load_fonts();
  bda_init();
  set_mode(cfg.video_mode);
  // DOS arena: one free block from the first MCB to the top of conventional memory
  McbHeader arena{};
  arena.type = McbHeader::kLast;
  arena.owner = McbHeader::kFree;
  arena.size = kMemTop - kFirstMcb - 1;
  put_mcb(kFirstMcb, arena);
  if (has_umb()) umb_init();
  rebuild_owner();
  // start at the prompt
  set_reg16(UC_X86_REG_SS, kHostStackSeg); set_reg32(UC_X86_REG_ESP, kHostStackTop);
  set_reg16(UC_X86_REG_CS, kRomSeg); set_reg32(UC_X86_REG_EIP, kRomIdle);
  set_reg32(UC_X86_REG_EFLAGS, 0x0002);
  execute(1000, nullptr);
  calls.clear();
}

void Machine::Impl::execute(uint64_t budget, RunResult* rr) {
  limit_at = icount + budget;
  for (;;) {
    if (engine_wear >= cfg.engine_wear_limit) renew_engine();
    ++engine_wear;
    stop = Stop::None;
    stop_at = limit_at;
    if (tick_every && next_tick_at < stop_at) stop_at = next_tick_at;
    if (tick_once && tick_once_at < stop_at) stop_at = tick_once_at;
    uint32_t cs = reg16(UC_X86_REG_CS), ip = reg16(UC_X86_REG_IP);
    in_emu = true;
    uc_err e = uc_emu_start(uc, cs * 16 + ip, kUntil, 0, 0);
    in_emu = false;
    undo_rom_writes();
    if (e != UC_ERR_OK) {
      if (kDebug)
        fprintf(stderr, "pcsim: CPU stopped at %04x:%04x: %s\n", reg16(UC_X86_REG_CS), reg16(UC_X86_REG_IP),
                uc_strerror(e));
      fault = true;
      if (rr) rr->crashed = true;
      break;
    }
    if (stop == Stop::Exit) break;
    if (stop == Stop::Fault) { if (rr) rr->crashed = true; break; }
    if (stop == Stop::Limit) { if (rr) rr->runaway = true; break; }
    if (stop == Stop::Tick) {
      if (kDebug)
        fprintf(stderr, "tick at %04x:%04x ax=%04x cx=%04x last_pc=%05lx\n", reg16(UC_X86_REG_CS),
                reg16(UC_X86_REG_IP), reg16(UC_X86_REG_AX), reg16(UC_X86_REG_CX), (unsigned long)last_pc);
      // Unicorn leaves the linear address of the instruction it stopped before in EIP: resume there.
      uint16_t resume = uint16_t(last_pc - uint32_t(reg16(UC_X86_REG_CS)) * 16);
      set_reg32(UC_X86_REG_EIP, resume);
      if (tick_once && icount >= tick_once_at) land_tick_once(resume, icount - 1);
      dispatch(0x08, resume);
      irq0_in_service = true;
      ++ticks;
      next_tick_at = icount + tick_every;
      continue;
    }
    cs = reg16(UC_X86_REG_CS); ip = reg16(UC_X86_REG_IP);
    if (cs == kRomSeg && ip == kRomIdleResume) break;                                  // back at the prompt
    if (cs == kRomSeg && ip >= kRomHostInt && ip < kRomHostInt + 256 * ROM_HOST_INT_STRIDE &&
        (ip - kRomHostInt) % ROM_HOST_INT_STRIDE == 3) break;  // host INT done: at its hlt's end
    // a HLT elsewhere: wait for an interrupt if one can come
    bool intr_on = reg32(UC_X86_REG_EFLAGS) & kIF;
    if (intr_on && (tick_every || tick_once) && !irq0_in_service) {
      if (tick_once) land_tick_once(ip, icount);
      dispatch(0x08, ip);
      irq0_in_service = true;
      ++ticks;
      next_tick_at = icount + tick_every;
      continue;
    }
    if (intr_on && idle_ticks && !irq0_in_service && (ram[kRomBase + kRomWait16] || !key_waiting())) {
      --idle_ticks;
      dispatch(0x08, ip);
      irq0_in_service = true;
      ++ticks;
      continue;
    }
    if (rr) {
      // A program that idles with HLT between polls of the keyboard waits for a key as surely as one
      // blocked in INT 16h: with the queue empty and no tick to come, nothing can wake it.
      if (intr_on && (ram[kRomBase + kRomWait16] || !key_waiting())) rr->waiting_for_key = true;
      else rr->runaway = true;
    }
    break;
  }
  stop_at = ~0ull;
}

// ------------------------------------------------------------------------------------------------- Machine

Machine::Machine(const Config& cfg) : p_(new Impl) {
  p_->cfg = cfg;
  p_->dos.disk_free = cfg.disk_free;
  p_->init();
}
Machine::~Machine() {
  p_->write_stack_log();
  for (auto& f : p_->dos.files) if (f.second.fd >= 0) close(f.second.fd);
  if (p_->uc) uc_close(p_->uc);
}
const Config& Machine::config() const { return p_->cfg; }

static void to_idle(Machine::Impl* m) {
  m->set_reg16(UC_X86_REG_SS, kHostStackSeg); m->set_reg32(UC_X86_REG_ESP, kHostStackTop);
  m->set_reg16(UC_X86_REG_CS, kRomSeg); m->set_reg32(UC_X86_REG_EIP, kRomIdleResume);
  m->set_reg32(UC_X86_REG_EFLAGS, 0x0202);
}

void Machine::redirect_stdout(const std::string& target) {
  std::string upper = target;
  for (auto& ch : upper) ch = char(toupper(uint8_t(ch)));
  p_->dos.stdout_target = upper == "NUL" ? upper : target;
}

RunResult Machine::run(const std::string& com_path, const std::string& tail, const std::string& stdin_data) {
  Impl* m = p_.get();
  RunResult rr;
  const HostFile f = read_host_file(com_path, kComMaxBytes, kComTooLarge);
  if (!f.ok) { fprintf(stderr, "pcsim: cannot read program %s: %s\n", com_path.c_str(), f.why.c_str()); return rr; }
  const std::vector<uint8_t> image(f.bytes.begin(), f.bytes.end());
  std::string name = com_path.substr(com_path.find_last_of('/') + 1);
  for (auto& ch : name) ch = char(toupper(uint8_t(ch)));
  m->dos.stdin_data = stdin_data; m->dos.stdin_pos = 0;
  m->console.clear();
  m->dos.stdout_written.clear();
  if (!m->dos.stdout_target.empty() && m->dos.stdout_target != "NUL") {
    m->dos.stdout_fd = open(m->dos.stdout_target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m->dos.stdout_fd < 0) fprintf(stderr, "pcsim: cannot write %s\n", m->dos.stdout_target.c_str());
  }
  m->dos.exit_code = -1; m->dos.resident = false; m->dos.resident_paras = 0;
  m->fault = false;
  uint64_t start = m->icount;
  uint16_t psp = m->start_program("C:\\" + name, image, tail);
  rr.psp = psp;
  if (psp) {
    m->execute(m->cfg.max_instructions, &rr);
    if (m->dos.exit_code < 0) m->terminate(0xFF, false, 0);  // a program that did not end is removed
    else rr.exit_code = m->dos.exit_code;
  }
  rr.resident = m->dos.resident;
  rr.resident_paragraphs = m->dos.resident_paras;
  rr.console = m->console;
  rr.standard_output = m->dos.stdout_written;
  if (m->dos.stdout_fd >= 0) close(m->dos.stdout_fd);
  m->dos.stdout_fd = -1;
  rr.instructions = m->icount - start;
  m->last_instr = rr.instructions;
  to_idle(m);
  return rr;
}

void Machine::tick(int n) {
  Impl* m = p_.get();
  uint64_t start = m->icount;
  for (int i = 0; i < n; i++) {
    to_idle(m);
    if (m->irq0_in_service) break;  // never acknowledged: the PIC holds further IRQ0s back
    m->dispatch(0x08, kRomIdleResume);
    m->irq0_in_service = true;
    ++m->ticks;
    m->execute(m->cfg.max_instructions, nullptr);
  }
  to_idle(m);
  m->last_instr = m->icount - start;
}

// Each code is latched in port 60h first: a handler that reads the port again sees it, also when the PIC
// holds the interrupt back.
void Machine::Impl::send_scan_codes(const std::vector<uint8_t>& codes) {
  uint64_t start = icount;
  for (uint8_t code : codes) {
    to_idle(this);
    kbd_data = code;
    if (irq0_in_service || irq1_in_service) continue;  // never acknowledged: IRQ1 stays held back
    dispatch(0x09, kRomIdleResume);
    irq1_in_service = true;
    execute(cfg.max_instructions, nullptr);
  }
  to_idle(this);
  last_instr = icount - start;
}

void Machine::set_tick_every(uint64_t n) {
  p_->tick_every = n;
  p_->next_tick_at = p_->icount + n;
}
uint64_t Machine::ticks_delivered() const { return p_->ticks; }
void Machine::set_idle_ticks(int n) { p_->idle_ticks = n > 0 ? n : 0; }

void Machine::tick_once_after(uint64_t n) {
  p_->tick_once = true;
  p_->tick_once_armed = p_->icount;
  p_->tick_once_at = p_->icount + n + 1;  // on_code has counted the instruction it stops before
  p_->once_landing = {};
}
Machine::TickLanding Machine::tick_once_landing() const { return p_->once_landing; }

void Machine::Impl::land_tick_once(uint16_t ip, uint64_t executed) {
  tick_once = false;
  once_landing = {true, executed - tick_once_armed, reg16(UC_X86_REG_CS), ip};
}

Regs Machine::interrupt(uint8_t vec, const Regs& in) {
  Impl* m = p_.get();
  uint64_t start = m->icount;
  m->put_regs(in);
  m->set_reg16(UC_X86_REG_SS, kHostStackSeg); m->set_reg32(UC_X86_REG_ESP, kHostStackTop - 0x200);
  m->set_reg16(UC_X86_REG_CS, kRomSeg); m->set_reg32(UC_X86_REG_EIP, kRomHostInt + vec * ROM_HOST_INT_STRIDE);
  m->execute(m->cfg.max_instructions, nullptr);
  Regs out = m->get_regs();
  to_idle(m);
  m->last_instr = m->icount - start;
  return out;
}
uint64_t Machine::last_instructions() const { return p_->last_instr; }
uint64_t Machine::engine_renewals() const { return p_->engines_renewed; }

uint8_t Machine::rd8(uint32_t lin) const { return p_->mem8(lin); }
uint16_t Machine::rd16(uint32_t lin) const { return p_->mem16(lin); }
void Machine::wr8(uint32_t lin, uint8_t v) { p_->set_mem8(lin, v); p_->invalidate(lin, 1); }
void Machine::wr16(uint32_t lin, uint16_t v) { p_->set_mem16(lin, v); p_->invalidate(lin, 2); }
std::vector<uint8_t> Machine::read(uint32_t lin, size_t n) const {
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; i++) out[i] = p_->mem8(uint32_t(lin + i));
  return out;
}
void Machine::write(uint32_t lin, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); i++) p_->set_mem8(uint32_t(lin + i), bytes[i]);
  p_->invalidate(lin, uint32_t(bytes.size()));
}

uint32_t Machine::vector(uint8_t n) const { return p_->vec_get(n); }
void Machine::set_vector(uint8_t n, uint32_t v) {
  p_->set_mem16(n * 4, uint16_t(v));
  p_->set_mem16(n * 4 + 2, uint16_t(v >> 16));
}
uint32_t Machine::rom_vector(uint8_t n) const { return p_->rom_vec(n); }

const std::vector<Machine::Call>& Machine::trace() const { return p_->calls; }
void Machine::clear_trace() { p_->calls.clear(); }

void Machine::count_range(uint32_t b, uint32_t e) {
  p_->count_begin = b; p_->count_end = e; p_->counting = true;
  reset_counts();
}
uint64_t Machine::counted() const { return p_->n_counted; }
uint64_t Machine::counted_cli() const { return p_->n_counted_cli; }
void Machine::reset_counts() { p_->n_counted = p_->n_counted_cli = 0; p_->min_sp = 0xFFFF; }
uint16_t Machine::min_sp_in_range() const { return p_->min_sp; }

void Machine::allow_writes(uint32_t b, uint32_t len, const std::string&) {
  for (uint32_t a = b; a < b + len && a < p_->allowed.size(); a++) p_->allowed[a] = 1;
}
const std::vector<Machine::Violation>& Machine::violations() const { return p_->viol; }
Machine::RomWrites Machine::rom_writes() const { return p_->rom_writes; }
void Machine::clear_violations() { p_->viol.clear(); }

}  // namespace pcsim
