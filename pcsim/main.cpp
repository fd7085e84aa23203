// pcsim command line: runs .COM programs on the simulated PC, delivers ticks, prints or pictures the screen.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pcsim.h"

namespace {
const char* kUsage =
    "usage: pcsim [--dir DIR] [--windows CX,AL] run PROGRAM.COM [ARGS...] [OPTIONS] [-- run PROGRAM.COM ...]\n"
    "options of one run (they apply after that program has ended):\n"
    "  --stdin FILE     standard input of the program\n"
    "  --ticks N        deliver N timer ticks at the prompt\n"
    "  --tick-every N   also deliver a tick every N instructions while code runs\n"
    "  --key HEX        put a key (scan<<8|ascii) into the keyboard queue before the run\n"
    "  --idle-ticks N   while the program waits for a key with none queued, N ticks pass first\n"
    "  --screen         print the text screen\n"
    "  --png FILE       write the screen as a PNG (with --frames: FILE-001.png ...)\n"
    "  --gif FILE       with --frames: an animated GIF, one frame a tick\n"
    "  --frames N       after the ticks, N more ticks, capturing a picture after each\n"
    "  --quiet          do not echo the program's console output\n";

struct Step {
  std::string program, stdin_file, png, gif;
  std::vector<std::string> args;
  std::vector<uint16_t> keys;
  int ticks = 0, frames = 0, idle_ticks = 0;
  uint64_t tick_every = 0;
  bool screen = false, quiet = false;
};

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) { fprintf(stderr, "pcsim: cannot read %s\n", path.c_str()); exit(2); }
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
}  // namespace

int main(int argc, char** argv) {
  pcsim::Config cfg;
  std::vector<Step> steps;
  int i = 1;
  auto need = [&](int k) { if (k >= argc) { fputs(kUsage, stderr); exit(2); } return std::string(argv[k]); };
  while (i < argc) {
    std::string a = argv[i];
    if (a == "--dir") { cfg.dir = need(i + 1); i += 2; continue; }
    if (a == "--windows") {
      std::string v = need(i + 1);
      cfg.windows = 1;
      cfg.win_160a_cx = uint16_t(strtoul(v.c_str(), nullptr, 0));
      size_t c = v.find(',');
      if (c != std::string::npos) cfg.win_1600_al = uint8_t(strtoul(v.c_str() + c + 1, nullptr, 0));
      i += 2;
      continue;
    }
    if (a == "--") { i++; continue; }
    if (a == "-h" || a == "--help") { fputs(kUsage, stdout); return 0; }
    if (a != "run") { fprintf(stderr, "pcsim: unknown word %s\n%s", a.c_str(), kUsage); return 2; }
    Step s;
    s.program = need(i + 1);
    i += 2;
    while (i < argc && std::string(argv[i]) != "--") {
      std::string o = argv[i];
      if (o == "--dir") { cfg.dir = need(i + 1); i += 2; }
      else if (o == "--stdin") { s.stdin_file = need(i + 1); i += 2; }
      else if (o == "--ticks") { s.ticks = atoi(need(i + 1).c_str()); i += 2; }
      else if (o == "--tick-every") { s.tick_every = strtoull(need(i + 1).c_str(), nullptr, 0); i += 2; }
      else if (o == "--key") { s.keys.push_back(uint16_t(strtoul(need(i + 1).c_str(), nullptr, 16))); i += 2; }
      else if (o == "--idle-ticks") { s.idle_ticks = atoi(need(i + 1).c_str()); i += 2; }
      else if (o == "--png") { s.png = need(i + 1); i += 2; }
      else if (o == "--gif") { s.gif = need(i + 1); i += 2; }
      else if (o == "--frames") { s.frames = atoi(need(i + 1).c_str()); i += 2; }
      else if (o == "--screen") { s.screen = true; i++; }
      else if (o == "--quiet") { s.quiet = true; i++; }
      else { s.args.push_back(o); i++; }
    }
    steps.push_back(s);
  }
  if (steps.empty()) { fputs(kUsage, stderr); return 2; }

  pcsim::Machine m(cfg);
  int status = 0;
  for (const Step& s : steps) {
    std::string tail;
    for (const auto& a : s.args) tail += (tail.empty() ? "" : " ") + a;
    for (uint16_t k : s.keys) m.push_key(k);
    m.set_tick_every(s.tick_every);
    m.set_idle_ticks(s.idle_ticks);
    auto r = m.run(s.program, tail, s.stdin_file.empty() ? std::string() : read_file(s.stdin_file));
    if (!s.quiet) fwrite(r.console.data(), 1, r.console.size(), stdout);
    fflush(stdout);
    fprintf(stderr, "pcsim: %s: exit %d%s%s%s%s, %llu instructions\n", s.program.c_str(), r.exit_code,
            r.resident ? (", resident " + std::to_string(r.resident_paragraphs) + " paragraphs").c_str() : "",
            r.runaway ? ", RUNAWAY" : "", r.crashed ? ", CRASHED" : "", r.waiting_for_key ? ", waiting for a key" : "",
            (unsigned long long)r.instructions);
    if (r.runaway || r.crashed) status = 1;
    m.set_tick_every(0);
    m.tick(s.ticks);
    pcsim::GifWriter gif;
    for (int f = 1; f <= s.frames; f++) {
      m.tick(1);
      if (!s.gif.empty()) gif.add_frame(m);
      if (!s.png.empty()) {
        char suffix[16];
        snprintf(suffix, sizeof suffix, "-%03d.png", f);
        std::string base = s.png.size() > 4 && s.png.substr(s.png.size() - 4) == ".png" ? s.png.substr(0, s.png.size() - 4) : s.png;
        m.write_png(base + suffix);
      }
    }
    if (!s.gif.empty() && !gif.save(s.gif)) { fprintf(stderr, "pcsim: cannot write %s\n", s.gif.c_str()); status = 1; }
    if (!s.png.empty() && s.frames == 0 && !m.write_png(s.png)) {
      fprintf(stderr, "pcsim: cannot write %s\n", s.png.c_str());
      status = 1;
    }
    if (s.screen) printf("%s\n", m.screen_text().c_str());
  }
  return status;
}
