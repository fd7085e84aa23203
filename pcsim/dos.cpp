// DOS of the simulated PC: INT 21h services, the memory arena of memory control blocks, file handles
// confined to one host directory, console output through INT 29h, termination, and program start-up.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "impl.h"

namespace pcsim {

namespace {
std::string upper(std::string s) { for (auto& c : s) c = char(toupper(uint8_t(c))); return s; }
std::string real(const std::string& p) {
  char buf[PATH_MAX];
  return realpath(p.c_str(), buf) ? std::string(buf) : std::string();
}
bool inside(const std::string& path, const std::string& root) {
  return !root.empty() && (path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                                            path[root.size()] == '/'));
}
// Finds an entry of dir whose name equals want ignoring case (DOS names are case-blind).
bool find_entry(const std::string& dir, const std::string& want, std::string* found) {
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  bool ok = false;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, want.c_str()) == 0) { *found = e->d_name; ok = true; break; }
  }
  closedir(d);
  return ok;
}

// DOS error codes for what the host refused.
constexpr uint16_t kErrFunction = 0x01, kErrNotFound = 0x02, kErrPathNotFound = 0x03, kErrTooManyOpen = 0x04,
                   kErrAccess = 0x05, kErrHandle = 0x06, kErrAccessCode = 0x0C, kErrSeek = 0x19,
                   kErrWriteFault = 0x1D, kErrReadFault = 0x1E;
uint16_t open_error(int e) {
  switch (e) {
    case ENOENT: return kErrNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return kErrPathNotFound;
    case EMFILE: case ENFILE: return kErrTooManyOpen;
    default: return kErrAccess;  // EACCES, EPERM, EROFS, EISDIR, a full directory ...
  }
}
// A transfer the host ended early: the medium's own fault, or a handle not open for that direction.
uint16_t transfer_error(int e, bool writing) {
  if (e == EBADF || e == EINVAL || e == EISDIR) return kErrAccess;
  return writing ? kErrWriteFault : kErrReadFault;
}
// A full disk or a file at its size limit is no error to DOS: the count comes back short.
bool disk_full(int e) { return e == ENOSPC || e == EFBIG || e == EDQUOT; }

// DOS's character devices answer to their names in every folder, whatever extension follows (CON.CUR is
// CON) and with or without a colon after them. Gives the device information word AX=4400h reports for
// such a name (bit 7 set: a device), or 0 for the name of a file.
uint16_t device_named(std::string name) {
  if (name.size() > 2 && name.back() == ':') name.pop_back();
  const size_t folder = name.find_last_of("\\/:");
  if (folder != std::string::npos) name = name.substr(folder + 1);
  name = upper(name.substr(0, name.find('.')));
  static const struct { const char* name; uint16_t info; } kDevices[] = {
      {"CON", 0x80D3},  // console input and output
      {"NUL", 0x8084},  {"CLOCK$", 0x8088}, {"AUX", 0x80C0}, {"PRN", 0x80C0}, {"COM1", 0x80C0},
      {"COM2", 0x80C0}, {"COM3", 0x80C0},   {"COM4", 0x80C0}, {"LPT1", 0x80C0}, {"LPT2", 0x80C0},
      {"LPT3", 0x80C0},
  };
  for (const auto& d : kDevices)
    if (name == d.name) return d.info;
  return 0;
}
bool is_console_device(uint16_t info) { return (info & 0x0003) == 0x0003; }
}  // namespace

// ------------------------------------------------------------------------------------------- memory arena

McbHeader Machine::Impl::mcb_at(uint32_t seg) const {
  McbHeader h;
  auto* bytes = reinterpret_cast<uint8_t*>(&h);
  for (uint32_t i = 0; i < sizeof h; i++) bytes[i] = mem8(seg * 16 + i);
  return h;
}

void Machine::Impl::put_mcb(uint32_t seg, const McbHeader& h) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&h);
  for (uint32_t i = 0; i < sizeof h; i++) set_mem8(seg * 16 + i, bytes[i]);
  fill_owner({uint16_t(seg), h.owner, h.size});
}

std::vector<Machine::Mcb> Machine::Impl::walk(uint16_t first, uint32_t end) const {
  std::vector<Mcb> out;
  uint16_t s = first;
  for (int guard = 0; guard < 0x10000; guard++) {
    const McbHeader h = mcb_at(s);
    if (!h.valid()) break;
    out.push_back({s, h.owner, h.size});
    if (h.type == McbHeader::kLast) break;
    uint32_t next = uint32_t(s) + h.size + 1;
    if (next >= end) break;
    s = uint16_t(next);
  }
  return out;
}

// The chain as DOS walks it: a linked upper arena follows the system MCB at 9FFFh.
std::vector<Machine::Mcb> Machine::Impl::chain() const {
  return walk(kFirstMcb, has_umb() ? cfg.umb_end : kMemTop);
}

std::vector<Machine::Mcb> Machine::Impl::upper_chain() const {
  if (!has_umb()) return {};
  return walk(cfg.umb_first, cfg.umb_end);
}

// The conventional arena stops one paragraph short of 640 KB: the system MCB at 9FFFh spans the adapter
// area up to the first upper MCB, which heads one free block up to umb_end. Unlinked, as DOS 5 starts.
void Machine::Impl::umb_init() {
  McbHeader first = mcb_at(kFirstMcb);
  first.type = McbHeader::kMid;
  first.size = uint16_t(kUmbLinkMcb - kFirstMcb - 1);
  put_mcb(kFirstMcb, first);
  McbHeader link{};
  link.type = McbHeader::kLast;
  link.owner = McbHeader::kDos;
  link.size = uint16_t(cfg.umb_first - kUmbLinkMcb - 1);
  link.name[0] = 'S'; link.name[1] = 'C';
  put_mcb(kUmbLinkMcb, link);
  McbHeader upper{};
  upper.type = McbHeader::kLast;
  upper.owner = McbHeader::kFree;
  upper.size = uint16_t(cfg.umb_end - cfg.umb_first - 1);
  put_mcb(cfg.umb_first, upper);
}

void Machine::Impl::poison(uint32_t lin, uint32_t len) {
  bool conventional = lin + len <= 0xA0000;
  bool upper = has_umb() && lin >= uint32_t(cfg.umb_first) * 16 && lin + len <= uint32_t(cfg.umb_end) * 16;
  if (!conventional && !upper) return;
  memset(&ram[lin], kPoison, len);
  invalidate(lin, len);
}

// The owner table follows every MCB that DOS writes (put_mcb fills the block's paragraphs), so a memory
// call costs the paragraphs it changes and not a refill of all 64K entries.
void Machine::Impl::fill_owner(const Mcb& m) {
  const uint32_t last = std::min<uint32_t>(uint32_t(m.seg) + m.size, 0xFFFF);
  owner[m.seg] = 0;
  std::fill(owner.begin() + m.seg + 1, owner.begin() + last + 1, m.owner);
}

void Machine::Impl::rebuild_owner() {
  std::fill(owner.begin(), owner.end(), 0);
  auto all = walk(kFirstMcb, kMemTop);
  for (const Mcb& m : upper_chain()) all.push_back(m);
  for (const Mcb& m : all) fill_owner(m);
}

// A program may write an MCB itself (name a block, give it to itself or to another program): a block whose
// header or end paragraphs disagree with the table is filled again, and a chain that no longer reaches
// its top (a program wrote over an MCB) makes the whole table start over.
void Machine::Impl::sync_owner() {
  auto agrees = [&](const Mcb& m) {
    const uint32_t last = std::min<uint32_t>(uint32_t(m.seg) + m.size, 0xFFFF);
    return owner[m.seg] == 0 && (m.size == 0 || (owner[m.seg + 1] == m.owner && owner[last] == m.owner));
  };
  auto reaches = [&](const std::vector<Mcb>& c, uint32_t top) {
    return !c.empty() && uint32_t(c.back().seg) + c.back().size + 1 >= top;
  };
  const auto low = walk(kFirstMcb, kMemTop), up = upper_chain();
  if (!reaches(low, has_umb() ? cfg.umb_first : kMemTop) || (has_umb() && !reaches(up, cfg.umb_end))) {
    rebuild_owner();
    return;
  }
  for (const auto* c : {&low, &up})
    for (const Mcb& m : *c)
      if (!agrees(m)) fill_owner(m);
}

// Joins neighbouring free blocks, in each arena on its own: the system MCB between them is never free.
void Machine::Impl::mcb_merge() {
  for (int arena = 0; arena < (has_umb() ? 2 : 1); arena++) {
    auto arena_chain = [&] { return arena ? upper_chain() : walk(kFirstMcb, kMemTop); };
    auto c = arena_chain();
    for (size_t i = 0; i + 1 < c.size(); i++) {
      if (c[i].owner == McbHeader::kFree && c[i + 1].owner == McbHeader::kFree) {
        McbHeader joined = mcb_at(c[i].seg);
        joined.type = mcb_at(c[i + 1].seg).type;
        joined.size = uint16_t(c[i].size + c[i + 1].size + 1);
        put_mcb(c[i].seg, joined);
        poison(uint32_t(c[i + 1].seg) * 16, 16);
        c = arena_chain();
        i = size_t(-1);
      }
    }
  }
}

// AH=48h. The strategy's low bits choose first, best or last fit; 40h takes upper blocks only, 80h
// upper blocks first and then the whole chain. Upper blocks count only while linked; without the 40h
// and 80h bits a linked chain is searched from its start, upper blocks included, as DOS 5 does.
uint16_t Machine::Impl::mcb_alloc(uint16_t paras, uint16_t own, uint16_t* largest) {
  mcb_merge();
  std::vector<std::vector<Mcb>> passes;
  bool upper = linked() && (dos.strategy & 0xC0);
  if (upper) passes.push_back(upper_chain());
  if (!(upper && (dos.strategy & 0x40))) passes.push_back(chain());
  uint16_t best_size = 0;
  const uint8_t fit = dos.strategy & 3;
  for (const auto& pass : passes) {
    const Mcb* pick = nullptr;
    for (const Mcb& m : pass) {
      if (m.owner != McbHeader::kFree) continue;
      if (m.size > best_size) best_size = m.size;
      if (m.size < paras) continue;
      if (!pick || fit == 2 || (fit == 1 && m.size < pick->size)) pick = &m;
      if (fit == 0) break;
    }
    if (!pick) continue;
    uint32_t blk = pick->seg;              // the MCB of the block handed out
    if (pick->size > paras) {
      const bool top = fit == 2;           // last fit: the upper end of the free block
      const uint32_t split = top ? pick->seg + uint32_t(pick->size) - paras : pick->seg + uint32_t(paras) + 1;
      const uint16_t rest = uint16_t(pick->size - paras - 1);
      McbHeader head = mcb_at(pick->seg), tail{};
      tail.type = head.type;
      tail.owner = McbHeader::kFree;
      tail.size = top ? paras : rest;
      head.type = McbHeader::kMid;
      head.size = top ? rest : paras;
      put_mcb(split, tail);
      put_mcb(pick->seg, head);
      if (top) blk = split;
    }
    McbHeader given = mcb_at(blk);
    given.owner = own;
    put_mcb(blk, given);
    sync_owner();
    return uint16_t(blk + 1);
  }
  if (largest) *largest = best_size;
  return 0;
}

int Machine::Impl::mcb_free(uint16_t seg) {
  const uint32_t at = uint32_t(seg) - 1;
  McbHeader h = mcb_at(at);
  if (seg <= kFirstMcb || !h.valid()) return 9;
  h.owner = McbHeader::kFree;
  put_mcb(at, h);
  poison((at + 1) * 16, uint32_t(h.size) * 16);
  mcb_merge();
  sync_owner();
  return 0;
}

int Machine::Impl::mcb_resize(uint16_t seg, uint16_t paras, uint16_t* largest) {
  const uint32_t at = uint32_t(seg) - 1;
  const McbHeader before = mcb_at(at);
  if (seg <= kFirstMcb || !before.valid()) return 9;
  uint8_t type = before.type;
  uint16_t size = before.size;
  if (paras > size) {
    mcb_merge();
    const McbHeader next = mcb_at(at + size + 1);
    uint16_t avail = size;
    if (type == McbHeader::kMid && next.owner == McbHeader::kFree) avail = uint16_t(size + next.size + 1);
    if (avail < paras) { if (largest) *largest = avail; return 8; }
    McbHeader grown = mcb_at(at);
    grown.type = next.type;
    grown.size = avail;
    put_mcb(at, grown);
    size = avail;
    type = grown.type;
  }
  if (paras < size) {
    const uint32_t split = at + paras + 1;
    poison(split * 16, uint32_t(size - paras) * 16);
    McbHeader tail = mcb_at(split);  // the poison stays in its reserved bytes and name
    tail.type = type;
    tail.owner = McbHeader::kFree;
    tail.size = uint16_t(size - paras - 1);
    put_mcb(split, tail);
    McbHeader cut = mcb_at(at);
    cut.type = McbHeader::kMid;
    cut.size = paras;
    put_mcb(at, cut);
    mcb_merge();
  }
  sync_owner();
  return 0;
}

// ---------------------------------------------------------------------------------------------- files

// Maps a DOS name on drive C: to a host path inside cfg.dir. Returns 0 or a DOS error code.
int Machine::Impl::resolve(const std::string& dosname, std::string* host, bool create) {
  if (cfg.dir.empty()) return 3;
  std::string n = dosname;
  if (n.size() >= 2 && n[1] == ':') {
    if (toupper(uint8_t(n[0])) != 'C') return 3;
    n = n.substr(2);
  }
  if (n.empty()) return 2;
  if (n[0] == '/') return 3;  // a host absolute path
  std::vector<std::string> parts;
  std::string cur;
  for (char ch : n + "\\") {
    if (ch == '\\' || ch == '/') {
      if (cur == "..") return 3;
      if (!cur.empty() && cur != ".") parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(ch);
    }
  }
  if (parts.empty()) return 2;
  std::string root = real(cfg.dir);
  if (root.empty()) return 3;
  std::string path = root;
  for (size_t i = 0; i < parts.size(); i++) {
    std::string found;
    bool last = i + 1 == parts.size();
    if (find_entry(path, parts[i], &found)) {
      path += "/" + found;
    } else if (last && create) {
      path += "/" + upper(parts[i]);
    } else {
      return last ? 2 : 3;
    }
    if (!last) {
      std::string r = real(path);
      if (!inside(r, root)) return 3;
      struct stat st;
      if (stat(r.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 3;
    }
  }
  std::string r = real(path);
  if (!r.empty()) {
    if (!inside(r, root)) return 3;  // a link that leads out
    struct stat st;
    if (stat(r.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 5;
    path = r;
  } else {
    std::string parent = real(path.substr(0, path.find_last_of('/')));
    if (!inside(parent, root)) return 3;
    struct stat lst;
    if (lstat(path.c_str(), &lst) == 0) return 3;  // dangling link
  }
  *host = path;
  return 0;
}

// ------------------------------------------------------------------------------------------ console I/O

static std::string read_asciiz(Machine::Impl* m, uint16_t seg, uint16_t off) {
  std::string s;
  for (int i = 0; i < 260; i++) {
    uint8_t c = m->mem8(uint32_t(seg) * 16 + uint16_t(off + i));
    if (!c) break;
    s.push_back(char(c));
  }
  return s;
}

void Machine::Impl::out_next(ServiceCall& c) {
  if (dos.out_stack.empty()) { ram[kRomBase + kRomOutHave] = 0; return; }
  PendingOut& o = dos.out_stack.back();
  if (o.pos < o.text.size()) {
    c.r.set_al(uint8_t(o.text[o.pos++]));
    ram[kRomBase + kRomOutHave] = 1;
  } else {
    ram[kRomBase + kRomOutHave] = 0;
  }
}

void Machine::Impl::out_done(ServiceCall& c) {
  if (dos.out_stack.empty()) return;
  PendingOut o = dos.out_stack.back();
  dos.out_stack.pop_back();
  if (o.set_ax) c.r.ax = o.result_ax;
}

// ----------------------------------------------------------------------------------------------- INT 21h

void Machine::Impl::terminate(uint8_t code, bool tsr, uint16_t keep) {
  if (dos.psp) {
    // INT 22h-24h come back from the PSP before its memory may be released.
    for (int v = 0x22; v <= 0x24; v++) {
      uint32_t a = uint32_t(dos.psp) * 16 + 0x0A + (v - 0x22) * 4;
      set_mem16(v * 4, mem16(a)); set_mem16(v * 4 + 2, mem16(a + 2));
    }
    if (tsr) {
      if (keep < 6) keep = 6;
      mcb_resize(dos.psp, keep, nullptr);
      dos.resident = true;
      dos.resident_paras = keep;
    } else {
      for (const Mcb& m : chain())
        if (m.owner == dos.psp) mcb_free(uint16_t(m.seg + 1));
      for (auto& f : dos.files) close(f.second.fd);
      dos.files.clear();
    }
  }
  dos.exit_code = code;
  dos.last_exit_code = code;
  dos.last_exit_type = tsr ? 3 : 0;
  set_psp(0);
  dos.out_stack.clear();
  ram[kRomBase + kRomOutPending] = 0;
  sync_owner();
  stop = Stop::Exit;
  if (in_emu) uc_emu_stop(uc);
}

namespace {
using Impl = Machine::Impl;
using ServiceCall = Machine::Impl::ServiceCall;

uint32_t ds_dx(const Regs& r) { return uint32_t(r.ds) * 16 + r.dx; }
uint32_t ds_dx(const Regs& r, uint16_t i) { return uint32_t(r.ds) * 16 + uint16_t(r.dx + i); }

// Console output leaves through INT 29h from the ROM's INT 21h code; AX becomes ax once it is all out.
void console_out(Impl& m, ServiceCall& c, std::string text, bool set_ax, uint16_t ax) {
  if (text.empty()) { if (set_ax) c.r.ax = ax; return; }
  m.dos.out_stack.push_back({std::move(text), 0, c.r.ah(), ax, set_ax});
  m.ram[kRomBase + kRomOutPending] = 1;
}
// Standard output sent elsewhere (Machine::redirect_stdout): kept for the run's result and written to the
// host file if there is one; AX becomes ax at once, as no INT 29h is involved.
bool stdout_redirected(Impl& m) { return !m.dos.stdout_target.empty(); }
void redirected_out(Impl& m, ServiceCall& c, const std::string& text, uint16_t ax) {
  m.dos.stdout_written += text;
  for (size_t n = 0; m.dos.stdout_fd >= 0 && n < text.size();) {
    ssize_t put = ::write(m.dos.stdout_fd, text.data() + n, text.size() - n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    n += size_t(put);
  }
  c.r.ax = ax;
}
// Standard output: the console, unless redirected.
void stdout_out(Impl& m, ServiceCall& c, std::string text, uint16_t ax) {
  if (stdout_redirected(m)) redirected_out(m, c, text, ax);
  else console_out(m, c, std::move(text), true, ax);
}
void console_out_char(Impl& m, ServiceCall& c, uint8_t ch) {  // AL is the character once it is out
  Regs done = c.r;
  done.set_al(ch);
  console_out(m, c, std::string(1, char(ch)), true, done.ax);
}
void stdout_out_char(Impl& m, ServiceCall& c, uint8_t ch) {
  Regs done = c.r;
  done.set_al(ch);
  stdout_out(m, c, std::string(1, char(ch)), done.ax);
}
bool stdin_get(Impl& m, int* ch) {
  if (m.dos.stdin_pos >= m.dos.stdin_data.size()) return false;
  *ch = uint8_t(m.dos.stdin_data[m.dos.stdin_pos++]);
  return true;
}

void dos_read_char(Impl& m, ServiceCall& c) {  // AH=01h with echo, 07h and 08h without
  int ch;
  if (!stdin_get(m, &ch)) ch = 0x1A;
  if (c.r.ah() == 0x01) console_out_char(m, c, uint8_t(ch));
  else c.r.set_al(uint8_t(ch));
}
void dos_write_char(Impl& m, ServiceCall& c) { stdout_out_char(m, c, c.r.dl()); }  // AH=02h
void dos_direct_console(Impl& m, ServiceCall& c) {  // AH=06h: DL=FFh reads without waiting, else writes DL
  if (c.r.dl() != 0xFF) { stdout_out_char(m, c, c.r.dl()); return; }
  int ch;
  bool have = stdin_get(m, &ch);
  c.set_zf(!have);
  c.r.set_al(uint8_t(have ? ch : 0));
}
void dos_write_string(Impl& m, ServiceCall& c) {  // AH=09h: up to the '$'
  std::string s;
  for (uint16_t i = 0; i < 0xFFFF; i++) {
    uint8_t ch = m.mem8(ds_dx(c.r, i));
    if (ch == '$') break;
    s.push_back(char(ch));
  }
  Regs done = c.r;
  done.set_al('$');
  stdout_out(m, c, s, done.ax);
}
void dos_read_line(Impl& m, ServiceCall& c) {  // AH=0Ah: buffered input, echoed
  uint32_t buf = ds_dx(c.r);
  uint8_t max = m.mem8(buf);
  std::string line;
  int ch;
  while (stdin_get(m, &ch)) {
    if (ch == '\r') {
      if (m.dos.stdin_pos < m.dos.stdin_data.size() && m.dos.stdin_data[m.dos.stdin_pos] == '\n') m.dos.stdin_pos++;
      break;
    }
    if (ch == '\n') break;
    if (max && line.size() + 1 < max) line.push_back(char(ch));
  }
  m.set_mem8(buf + 1, uint8_t(line.size()));
  for (size_t i = 0; i < line.size(); i++) m.set_mem8(uint32_t(buf + 2 + i), uint8_t(line[i]));
  m.set_mem8(uint32_t(buf + 2 + line.size()), '\r');
  console_out(m, c, line + "\r", false, 0);
}
void dos_input_status(Impl& m, ServiceCall& c) {  // AH=0Bh
  c.r.set_al(m.dos.stdin_pos < m.dos.stdin_data.size() ? 0xFF : 0);
}
void dos_select_disk(Impl&, ServiceCall& c) { c.r.set_al(3); }    // AH=0Eh: drives A: to C:
void dos_current_disk(Impl&, ServiceCall& c) { c.r.set_al(2); }   // AH=19h: C:
void dos_set_dta(Impl& m, ServiceCall& c) { m.dos.dta = (uint32_t(c.r.ds) << 16) | c.r.dx; }  // AH=1Ah
void dos_get_dta(Impl& m, ServiceCall& c) {  // AH=2Fh
  c.r.es = uint16_t(m.dos.dta >> 16); c.r.bx = uint16_t(m.dos.dta);
}
void dos_set_vector(Impl& m, ServiceCall& c) {  // AH=25h
  m.set_mem16(c.r.al() * 4u, c.r.dx); m.set_mem16(c.r.al() * 4u + 2, c.r.ds);
}
void dos_get_vector(Impl& m, ServiceCall& c) {  // AH=35h
  uint32_t v = m.vec_get(c.r.al());
  c.r.es = uint16_t(v >> 16); c.r.bx = uint16_t(v);
}
void dos_version(Impl& m, ServiceCall& c) {  // AH=30h
  c.r.ax = uint16_t(m.cfg.dos_minor << 8 | m.cfg.dos_major);
  c.r.bx = 0; c.r.cx = 0;
}
void dos_break_flag(Impl&, ServiceCall& c) { if (c.r.al() == 0) c.r.set_dl(0); }  // AH=33h: Ctrl-Break checks off

// AH=3Ch and 3Dh on a device name open the device: no host file; CON reads the run's input and writes to
// the console, the others take every write and read nothing.
void open_device(Impl& m, ServiceCall& c, uint16_t info) {
  uint16_t h = 5;
  while (m.dos.files.count(h)) h++;
  if (h >= 255) { c.fail(kErrTooManyOpen); return; }
  m.dos.files[h].device = info;
  c.r.ax = h;
  c.ok();
}
void device_read(Impl& m, ServiceCall& c, uint16_t info) {
  const Regs& r = c.r;
  size_t n = 0;
  if (is_console_device(info)) {
    n = std::min<size_t>(r.cx, m.dos.stdin_data.size() - m.dos.stdin_pos);
    for (size_t i = 0; i < n; i++) m.set_mem8(ds_dx(r, uint16_t(i)), uint8_t(m.dos.stdin_data[m.dos.stdin_pos + i]));
    m.dos.stdin_pos += n;
  }
  c.r.ax = uint16_t(n);
  c.ok();
}

void dos_open(Impl& m, ServiceCall& c) {  // AH=3Ch create, 3Dh open
  const bool create = c.r.ah() == 0x3C;
  const std::string name = read_asciiz(&m, c.r.ds, c.r.dx);
  if (uint16_t info = device_named(name)) { open_device(m, c, info); return; }
  std::string host;
  int err = m.resolve(name, &host, create);
  if (err) { c.fail(uint16_t(err)); return; }
  int flags;
  if (create) {
    flags = O_RDWR | O_CREAT | O_TRUNC;
  } else {
    static const int kAccess[3] = {O_RDONLY, O_WRONLY, O_RDWR};
    if ((c.r.al() & 7) > 2) { c.fail(kErrAccessCode); return; }
    flags = kAccess[c.r.al() & 7];
  }
  uint16_t h = 5;
  while (m.dos.files.count(h)) h++;
  if (h >= 255) { c.fail(kErrTooManyOpen); return; }
  int fd = open(host.c_str(), flags | O_CLOEXEC, 0666);  // the umask decides, as for any new host file
  if (fd < 0) { c.fail(open_error(errno)); return; }
  m.dos.files[h].fd = fd;
  c.r.ax = h;
  c.ok();
}
void dos_close(Impl& m, ServiceCall& c) {  // AH=3Eh
  if (c.r.bx <= 4) { c.ok(); return; }
  auto it = m.dos.files.find(c.r.bx);
  if (it == m.dos.files.end()) { c.fail(kErrHandle); return; }
  int fd = it->second.fd;
  m.dos.files.erase(it);
  if (fd < 0) { c.ok(); return; }  // a device
  // the handle is gone either way; a late failure of the host's means the data may not be there
  if (close(fd) != 0 && errno != EINTR) { c.fail(kErrWriteFault); return; }
  c.ok();
}
void dos_read(Impl& m, ServiceCall& c) {  // AH=3Fh
  const Regs& r = c.r;
  if (r.bx == 0) {
    size_t n = std::min<size_t>(r.cx, m.dos.stdin_data.size() - m.dos.stdin_pos);
    for (size_t i = 0; i < n; i++) m.set_mem8(ds_dx(r, uint16_t(i)), uint8_t(m.dos.stdin_data[m.dos.stdin_pos + i]));
    m.dos.stdin_pos += n;
    c.r.ax = uint16_t(n);
    c.ok();
    return;
  }
  if (r.bx <= 4) { c.r.ax = 0; c.ok(); return; }
  if (!m.dos.files.count(r.bx)) { c.fail(kErrHandle); return; }
  if (uint16_t info = m.dos.files[r.bx].device) { device_read(m, c, info); return; }
  std::vector<uint8_t> tmp(r.cx);
  size_t n = 0;
  int e = 0;
  while (n < tmp.size()) {
    ssize_t got = ::read(m.dos.files[r.bx].fd, tmp.data() + n, tmp.size() - n);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) { e = errno; break; }
    if (got == 0) break;
    n += size_t(got);
  }
  if (n == 0 && e) { c.fail(transfer_error(e, false)); return; }
  for (size_t i = 0; i < n; i++) m.set_mem8(ds_dx(r, uint16_t(i)), tmp[i]);
  m.invalidate(ds_dx(r), uint32_t(n));
  c.r.ax = uint16_t(n);
  c.ok();
}
void dos_write(Impl& m, ServiceCall& c) {  // AH=40h
  const Regs& r = c.r;
  std::string data;
  for (uint16_t i = 0; i < r.cx; i++) data.push_back(char(m.mem8(ds_dx(r, i))));
  if (r.bx == 1) { c.ok(); stdout_out(m, c, data, r.cx); return; }
  if (r.bx == 2 || r.bx == 0) { c.ok(); console_out(m, c, data, true, r.cx); return; }
  if (r.bx <= 4) { c.r.ax = r.cx; c.ok(); return; }
  if (!m.dos.files.count(r.bx)) { c.fail(kErrHandle); return; }
  if (uint16_t info = m.dos.files[r.bx].device) {
    if (is_console_device(info)) { c.ok(); console_out(m, c, data, true, r.cx); return; }
    c.r.ax = r.cx; c.ok(); return;
  }
  int fd = m.dos.files[r.bx].fd;
  if (r.cx == 0) {  // CX=0 sets the file's end at the current position
    off_t pos = lseek(fd, 0, SEEK_CUR);
    if (pos < 0 || ftruncate(fd, pos) != 0) { c.fail(disk_full(errno) ? kErrWriteFault : kErrAccess); return; }
    c.r.ax = 0; c.ok(); return;
  }
  // A disk of a set size (Config::disk_free) takes what still fits.
  if (m.cfg.disk_free >= 0 && int64_t(data.size()) > m.dos.disk_free) data.resize(size_t(m.dos.disk_free));
  // What the host took is the count; a full disk ends it early without an error, as DOS reports it.
  size_t n = 0;
  int e = 0;
  while (n < data.size()) {
    ssize_t put = ::write(fd, data.data() + n, data.size() - n);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) { e = errno; break; }
    n += size_t(put);
  }
  if (e && !disk_full(e) && n == 0) { c.fail(transfer_error(e, true)); return; }
  if (m.cfg.disk_free >= 0) m.dos.disk_free -= int64_t(n);
  c.r.ax = uint16_t(n);
  c.ok();
}
void dos_delete(Impl& m, ServiceCall& c) {  // AH=41h
  const std::string name = read_asciiz(&m, c.r.ds, c.r.dx);
  if (device_named(name)) { c.fail(kErrAccess); return; }
  std::string host;
  int err = m.resolve(name, &host, false);
  if (err) { c.fail(uint16_t(err)); return; }
  if (unlink(host.c_str()) != 0) { c.fail(open_error(errno)); return; }
  c.ok();
}
// AH=56h: DS:DX the old name, ES:DI the new one, in any folder of the drive. DOS renames over nothing: a
// new name that exists already, or a device, is access denied.
void dos_rename(Impl& m, ServiceCall& c) {
  const std::string from = read_asciiz(&m, c.r.ds, c.r.dx), to = read_asciiz(&m, c.r.es, c.r.di);
  if (device_named(from) || device_named(to)) { c.fail(kErrAccess); return; }
  std::string host_from, host_to, existing;
  int err = m.resolve(from, &host_from, false);
  if (!err) err = m.resolve(to, &host_to, true);
  if (err) { c.fail(uint16_t(err)); return; }
  const int to_exists = m.resolve(to, &existing, false);  // 0 a file, 5 a folder of that name
  if (to_exists == 0 || to_exists == 5) { c.fail(kErrAccess); return; }
  if (rename(host_from.c_str(), host_to.c_str()) != 0) { c.fail(open_error(errno)); return; }
  c.ok();
}
void dos_seek(Impl& m, ServiceCall& c) {  // AH=42h
  const Regs& r = c.r;
  if (!m.dos.files.count(r.bx)) { c.fail(kErrHandle); return; }
  if (r.al() > 2) { c.fail(kErrFunction); return; }
  if (m.dos.files[r.bx].device) { c.r.ax = 0; c.r.dx = 0; c.ok(); return; }  // a device has no position
  off_t off = off_t(int32_t(uint32_t(r.cx) << 16 | r.dx));
  int wh = r.al() == 0 ? SEEK_SET : r.al() == 1 ? SEEK_CUR : SEEK_END;
  off_t pos = lseek(m.dos.files[r.bx].fd, off, wh);
  if (pos < 0) { c.fail(kErrSeek); return; }
  c.r.ax = uint16_t(pos); c.r.dx = uint16_t(pos >> 16);
  c.ok();
}
void dos_ioctl(Impl& m, ServiceCall& c) {  // AH=44h: only AL=00h, the device information
  const uint16_t h = c.r.bx;
  if (c.r.al() != 0x00) { c.fail(kErrFunction); return; }
  if (h == 0 && m.cfg.stdin_is_file) c.r.dx = 0x0002;
  else if (h == 1 && stdout_redirected(m)) c.r.dx = m.dos.stdout_target == "NUL" ? 0x8084 : 0x0002;
  else if (h <= 4) c.r.dx = h == 0 ? 0x80D1 : h <= 2 ? 0x80D2 : 0x80C0;
  else if (m.dos.files.count(h)) c.r.dx = m.dos.files[h].device ? m.dos.files[h].device : 0x0002;
  else { c.fail(kErrHandle); return; }
  c.ok();
}
void dos_alloc(Impl& m, ServiceCall& c) {  // AH=48h
  uint16_t largest = 0;
  uint16_t seg = m.mcb_alloc(c.r.bx, m.dos.psp ? m.dos.psp : 8, &largest);
  if (!seg) { c.r.bx = largest; c.fail(8); return; }
  c.r.ax = seg;
  c.ok();
}
void dos_free(Impl& m, ServiceCall& c) {  // AH=49h
  int err = m.mcb_free(c.r.es);
  if (err) c.fail(uint16_t(err)); else c.ok();
}
void dos_resize(Impl& m, ServiceCall& c) {  // AH=4Ah
  uint16_t largest = 0;
  int err = m.mcb_resize(c.r.es, c.r.bx, &largest);
  if (!err) { c.ok(); return; }
  if (err == 8) c.r.bx = largest;
  c.fail(uint16_t(err));
}
// AX=5800h-5803h: allocation strategy and UMB link state. Without upper memory the link cannot be set.
void dos_strategy(Impl& m, ServiceCall& c) {
  const Regs& r = c.r;
  switch (r.al()) {
    case 0x00: c.r.ax = m.dos.strategy; break;
    case 0x01: {
      uint8_t fit = r.bl() & 0x3F, where = r.bl() & 0xC0;
      if (r.bh() != 0 || fit > 2 || where == 0xC0) { c.fail(1); return; }
      m.dos.strategy = r.bl();
      break;
    }
    case 0x02: c.r.set_al(m.linked() ? 1 : 0); break;
    case 0x03: {
      if (!m.has_umb() || r.bx > 1) { c.fail(1); return; }
      McbHeader link = m.mcb_at(kUmbLinkMcb);
      link.type = r.bx ? McbHeader::kMid : McbHeader::kLast;
      m.put_mcb(kUmbLinkMcb, link);
      break;
    }
    default: c.fail(1); return;
  }
  c.ok();
}
void dos_exit_code(Impl& m, ServiceCall& c) {  // AH=4Dh
  c.r.ax = uint16_t(m.dos.last_exit_type << 8 | m.dos.last_exit_code);
}
void dos_set_psp(Impl& m, ServiceCall& c) { m.set_psp(c.r.bx); m.sync_owner(); }  // AH=50h
void dos_get_psp(Impl& m, ServiceCall& c) { c.r.bx = m.dos.psp; }                      // AH=51h, 62h
void dos_sda(Impl&, ServiceCall& c) {  // AX=5D06h: DS:SI the swappable data area, CX and DX its sizes
  if (c.r.al() != 0x06) return c.fail(1);
  c.r.ds = kSdaSeg;
  c.r.si = 0;
  c.r.cx = 0x80;
  c.r.dx = 0x1A;
  c.ok();
}
}  // namespace

void Machine::Impl::set_psp(uint16_t seg) {
  dos.psp = seg;
  set_mem16(uint32_t(kSdaSeg) * 16 + kSdaCurrentPsp, seg);
}

void Machine::Impl::int21(ServiceCall& c) {
  ram[kRomBase + kRomOutPending] = 0;
  Impl& m = *this;
  switch (c.r.ah()) {
    case 0x00: terminate(0, false, 0); break;
    case 0x01: case 0x07: case 0x08: dos_read_char(m, c); break;
    case 0x02: dos_write_char(m, c); break;
    case 0x06: dos_direct_console(m, c); break;
    case 0x09: dos_write_string(m, c); break;
    case 0x0A: dos_read_line(m, c); break;
    case 0x0B: dos_input_status(m, c); break;
    case 0x0E: dos_select_disk(m, c); break;
    case 0x19: dos_current_disk(m, c); break;
    case 0x1A: dos_set_dta(m, c); break;
    case 0x25: dos_set_vector(m, c); break;
    case 0x2F: dos_get_dta(m, c); break;
    case 0x30: dos_version(m, c); break;
    case 0x31: terminate(c.r.al(), true, c.r.dx); break;
    case 0x33: dos_break_flag(m, c); break;
    case 0x35: dos_get_vector(m, c); break;
    case 0x3C: case 0x3D: dos_open(m, c); break;
    case 0x3E: dos_close(m, c); break;
    case 0x3F: dos_read(m, c); break;
    case 0x40: dos_write(m, c); break;
    case 0x41: dos_delete(m, c); break;
    case 0x42: dos_seek(m, c); break;
    case 0x44: dos_ioctl(m, c); break;
    case 0x48: dos_alloc(m, c); break;
    case 0x49: dos_free(m, c); break;
    case 0x4A: dos_resize(m, c); break;
    case 0x4C: terminate(c.r.al(), false, 0); break;
    case 0x4D: dos_exit_code(m, c); break;
    case 0x56: dos_rename(m, c); break;
    case 0x50: dos_set_psp(m, c); break;
    case 0x51: case 0x62: dos_get_psp(m, c); break;
    case 0x58: dos_strategy(m, c); break;
    case 0x5D: dos_sda(m, c); break;
    default: c.r.set_al(0); break;  // not supported: AL=00h, as DOS answers functions it does not know
  }
}

// --------------------------------------------------------------------------------------------- the shell

uint16_t Machine::Impl::start_program(const std::string& path, const std::vector<uint8_t>& image,
                                      const std::string& tail_in) {
  std::string env = std::string("COMSPEC=C:\\COMMAND.COM") + '\0' + "PATH=C:\\" + '\0' + '\0';
  env += std::string("\x01\x00", 2) + path + '\0';
  uint16_t env_paras = uint16_t((env.size() + 15) / 16);
  uint16_t largest = 0;
  uint16_t env_seg = mcb_alloc(env_paras, 0xFFFF, &largest);
  if (!env_seg) return 0;
  mcb_alloc(0xFFFF, 0xFFFF, &largest);
  uint16_t seg = largest ? mcb_alloc(largest, 0xFFFF, nullptr) : 0;
  if (!seg || uint32_t(largest) * 16 < image.size() + 0x100 + 0x200) {
    mcb_free(env_seg);
    if (seg) mcb_free(seg);
    fprintf(stderr, "pcsim: not enough memory for %s\n", path.c_str());
    return 0;
  }
  uint16_t size = mcb_at(uint32_t(seg) - 1).size;
  std::string base = path.substr(path.find_last_of('\\') + 1);
  base = base.substr(0, base.find('.'));
  for (uint16_t s : {env_seg, seg}) {
    McbHeader h = mcb_at(uint32_t(s) - 1);
    h.owner = seg;
    for (size_t i = 0; i < sizeof h.name; i++) h.name[i] = i < base.size() ? base[i] : 0;
    put_mcb(uint32_t(s) - 1, h);
  }
  for (size_t i = 0; i < env.size(); i++) set_mem8(uint32_t(env_seg) * 16 + uint32_t(i), uint8_t(env[i]));

  uint32_t p = uint32_t(seg) * 16;
  for (int i = 0; i < 256; i++) set_mem8(p + i, 0);
  set_mem8(p, 0xCD); set_mem8(p + 1, 0x20);
  set_mem16(p + 2, uint16_t(seg + size));
  for (int v = 0x22; v <= 0x24; v++) {
    uint32_t vv = v == 0x22 ? ((uint32_t(kRomSeg) << 16) | kRomIdle) : vec_get(uint8_t(v));
    set_mem16(p + 0x0A + (v - 0x22) * 4, uint16_t(vv)); set_mem16(p + 0x0C + (v - 0x22) * 4, uint16_t(vv >> 16));
  }
  set_mem16(p + 0x16, dos.psp);  // its parent: the program running (0: none, the prompt)
  const uint8_t jft[5] = {1, 1, 1, 0, 2};
  for (int i = 0; i < 20; i++) set_mem8(p + 0x18 + i, i < 5 ? jft[i] : 0xFF);
  set_mem16(p + 0x2C, env_seg);
  set_mem16(p + 0x32, 20); set_mem16(p + 0x34, 0x18); set_mem16(p + 0x36, seg);
  set_mem8(p + 0x50, 0xCD); set_mem8(p + 0x51, 0x21); set_mem8(p + 0x52, 0xCB);
  for (uint32_t f : {0x5Cu, 0x6Cu}) for (int i = 1; i < 12; i++) set_mem8(p + f + i, ' ');
  // As typed after the name: a blank first, unless the tail already starts
  // with one or fills the whole 126 characters DOS passes.
  const bool raw = tail_in.empty() || tail_in[0] == ' ' || tail_in[0] == '\t' || tail_in.size() >= 126;
  std::string tail = raw ? tail_in : " " + tail_in;
  if (tail.size() > 126) tail.resize(126);
  set_mem8(p + 0x80, uint8_t(tail.size()));
  for (size_t i = 0; i < tail.size(); i++) set_mem8(p + 0x81 + uint32_t(i), uint8_t(tail[i]));
  set_mem8(p + 0x81 + uint32_t(tail.size()), 0x0D);
  for (size_t i = 0; i < image.size(); i++) ram[p + 0x100 + i] = image[i];
  invalidate(p, uint32_t(image.size() + 0x100));
  engine_wear += 64 + image.size() / 16;

  uint16_t sp = size >= 0x1000 ? 0xFFFE : uint16_t(size * 16 - 2);
  set_mem16(p + sp, 0);
  Regs r;
  r.ax = 0; r.bx = 0; r.cx = 0x00FF; r.dx = seg; r.si = 0x0100; r.di = sp; r.bp = 0x091C;
  r.ds = r.es = seg; r.flags = 0x0202;
  put_regs(r);
  set_reg16(UC_X86_REG_SS, seg); set_reg32(UC_X86_REG_ESP, sp);
  set_reg16(UC_X86_REG_CS, seg); set_reg32(UC_X86_REG_EIP, 0x100);
  for (int s : {UC_X86_REG_FS, UC_X86_REG_GS}) set_reg16(s, 0);
  set_psp(seg);
  dos.dta = (uint32_t(seg) << 16) | 0x80;
  sync_owner();
  return seg;
}

// ------------------------------------------------------------------------------------------ Machine API

std::vector<Machine::Mcb> Machine::mcb_chain() const { return p_->chain(); }
std::vector<Machine::Mcb> Machine::upper_mcb_chain() const { return p_->upper_chain(); }
bool Machine::mcb_chain_ok() const {
  auto ends_at = [&](const std::vector<Mcb>& c, uint32_t top) {
    return !c.empty() && p_->mcb_at(c.back().seg).type == McbHeader::kLast &&
           uint32_t(c.back().seg) + c.back().size + 1 == top;
  };
  if (!p_->has_umb()) return ends_at(p_->chain(), kMemTop);
  const Config& k = p_->cfg;
  return ends_at(p_->chain(), p_->linked() ? k.umb_end : k.umb_first) && ends_at(p_->upper_chain(), k.umb_end);
}
bool Machine::umb_linked() const { return p_->linked(); }
uint8_t Machine::alloc_strategy() const { return p_->dos.strategy; }
uint16_t Machine::free_paragraphs() const {
  uint32_t n = 0;
  for (const Mcb& m : p_->chain()) if (m.owner == 0) n += m.size;
  return uint16_t(n > 0xFFFF ? 0xFFFF : n);
}
uint16_t Machine::largest_free() const {
  uint16_t n = 0;
  for (const Mcb& m : p_->chain()) if (m.owner == 0 && m.size > n) n = m.size;
  return n;
}
uint16_t Machine::current_psp() const { return p_->dos.psp; }
void Machine::set_current_psp(uint16_t seg) { p_->set_psp(seg); }

}  // namespace pcsim
