// pcsim command line: runs .COM programs on the simulated PC, delivers ticks, prints or pictures the screen.
// The words are read with getopt_long; every mistake is named on stderr and ends with a status of its own
// (see kUsage) before anything runs, so that a script never takes a failed call for a good one.
#include <getopt.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hostfile.h"
#include "pcsim.h"

namespace {
const char* kUsage =
    "usage: pcsim [--dir DIR] [--windows CX,AL] run PROGRAM.COM [ARGS...] [OPTIONS] [-- run PROGRAM.COM ...]\n"
    "Runs separated by -- follow one another on one machine. ARGS are the program's command tail.\n"
    "  --dir DIR        host directory shown as drive C: (must exist)\n"
    "  --windows CX,AL  answer INT 2Fh AX=160Ah with CX and AX=1600h with AL, as Windows would\n"
    "options of one run (they apply after that program has ended):\n"
    "  --stdin FILE     standard input of the program\n"
    "  --stdout FILE    standard output of the program into FILE (NUL: nowhere), as with > FILE\n"
    "  --ticks N        deliver N timer ticks at the prompt\n"
    "  --tick-every N   also deliver a tick every N instructions while code runs\n"
    "  --idle-ticks N   while the program waits for a key with none queued, N ticks pass first\n"
    "  --key HEX        put a key (scan<<8|ascii) into the keyboard queue before the run\n"
    "  --arg WORD       a word of the command tail taken as it stands, even one starting with -\n"
    "  --screen         print the text screen\n"
    "  --png FILE       write the screen as a PNG (with --frames: FILE-001.png ...)\n"
    "  --gif FILE       with --frames: an animated GIF, one frame a tick\n"
    "  --frames N       after the ticks, N more ticks, capturing a picture after each\n"
    "  --quiet          do not echo the program's console output\n"
    "  -h, --help       this text\n"
    "exit status: 0 every program ran and ended; 1 a program ran away, crashed or could not start;\n"
    "             2 the command line is wrong; 3 a file could not be read or written\n";

enum Status { kOk = 0, kProgramFailed = 1, kUsageError = 2, kFileError = 3 };

struct Step {
  std::string program, stdin_file, stdout_file, png, gif;
  std::vector<std::string> args;
  std::vector<uint16_t> keys;
  int ticks = 0, frames = 0, idle_ticks = 0;
  uint64_t tick_every = 0;
  bool screen = false, quiet = false;
};

[[noreturn]] void usage_error(const std::string& message) {
  fprintf(stderr, "pcsim: %s\n(pcsim --help shows the usage)\n", message.c_str());
  exit(kUsageError);
}

// A whole decimal number in [0, max]; anything else is a usage error naming the option.
uint64_t number(const char* option, const char* text, uint64_t max) {
  errno = 0;
  char* end = nullptr;
  unsigned long long v = strtoull(text, &end, 10);
  if (!*text || *end || *text == '-' || *text == '+' || errno == ERANGE || v > max)
    usage_error(std::string(option) + " '" + text + "': expected a whole number from 0 to " + std::to_string(max));
  return v;
}

uint16_t key_code(const char* text) {
  errno = 0;
  char* end = nullptr;
  unsigned long v = strtoul(text, &end, 16);
  if (!*text || *end || *text == '-' || *text == '+' || errno == ERANGE || v > 0xFFFF)
    usage_error(std::string("--key '") + text + "': expected a hexadecimal key code from 0 to FFFF");
  return uint16_t(v);
}

void windows(const std::string& text, pcsim::Config* cfg) {
  size_t comma = text.find(',');
  std::string cx = text.substr(0, comma), al = comma == std::string::npos ? "0" : text.substr(comma + 1);
  auto bad = [&] { usage_error("--windows '" + text + "': expected CX,AL (CX from 0 to 65535, AL from 0 to 255)"); };
  char* end = nullptr;
  errno = 0;
  unsigned long vcx = strtoul(cx.c_str(), &end, 0);
  if (cx.empty() || *end || cx[0] == '-' || errno || vcx > 0xFFFF) bad();
  unsigned long val = strtoul(al.c_str(), &end, 0);
  if (al.empty() || *end || al[0] == '-' || errno || val > 0xFF) bad();
  cfg->windows = 1;
  cfg->win_160a_cx = uint16_t(vcx);
  cfg->win_1600_al = uint8_t(val);
}

enum Opt { kWord = 1, kDir = 256, kWindows, kStdin, kStdout, kTicks, kTickEvery, kIdleTicks, kKey, kArg, kScreen, kPng, kGif,
           kFrames, kQuiet, kHelp };
const option kOptions[] = {
    {"dir", required_argument, nullptr, kDir},        {"windows", required_argument, nullptr, kWindows},
    {"stdin", required_argument, nullptr, kStdin},    {"ticks", required_argument, nullptr, kTicks},
    {"stdout", required_argument, nullptr, kStdout},
    {"tick-every", required_argument, nullptr, kTickEvery}, {"key", required_argument, nullptr, kKey},
    {"idle-ticks", required_argument, nullptr, kIdleTicks},
    {"arg", required_argument, nullptr, kArg},        {"screen", no_argument, nullptr, kScreen},
    {"png", required_argument, nullptr, kPng},        {"gif", required_argument, nullptr, kGif},
    {"frames", required_argument, nullptr, kFrames},  {"quiet", no_argument, nullptr, kQuiet},
    {"help", no_argument, nullptr, kHelp},            {nullptr, 0, nullptr, 0}};

// One run's words, between two "--": "run", the program, its arguments and options in any order.
// A leading '-' in the option string keeps the words in their places among the options.
Step parse_run(std::vector<char*> words, pcsim::Config* cfg, bool* any_run) {
  Step s;
  bool have_run = false, have_program = false;
  std::vector<char*> argv{const_cast<char*>("pcsim")};
  argv.insert(argv.end(), words.begin(), words.end());
  argv.push_back(nullptr);
  opterr = 0;
  optind = 0;  // GNU: start over on a new vector
  int c;
  while ((c = getopt_long(int(argv.size() - 1), argv.data(), "-:h", kOptions, nullptr)) != -1) {
    std::string arg = optarg ? optarg : "";
    switch (c) {
      case kWord:
        if (!have_run) {
          if (arg != "run") usage_error("unexpected word '" + arg + "': a run starts with the word run");
          have_run = true;
        } else if (!have_program) {
          s.program = arg;
          have_program = true;
        } else {
          s.args.push_back(arg);
        }
        break;
      case kArg:
        if (!have_program) usage_error("--arg '" + arg + "' comes before the program it is for");
        s.args.push_back(arg);
        break;
      case kDir: cfg->dir = arg; break;
      case kWindows: windows(arg, cfg); break;
      case kStdin: s.stdin_file = arg; break;
      case kStdout: s.stdout_file = arg; break;
      case kTicks: s.ticks = int(number("--ticks", optarg, 0x7FFFFFFF)); break;
      case kTickEvery: s.tick_every = number("--tick-every", optarg, ~0ull); break;
      case kIdleTicks: s.idle_ticks = int(number("--idle-ticks", optarg, 2147483647)); break;
      case kKey: s.keys.push_back(key_code(optarg)); break;
      case kScreen: s.screen = true; break;
      case kPng: s.png = arg; break;
      case kGif: s.gif = arg; break;
      case kFrames: s.frames = int(number("--frames", optarg, 100000)); break;
      case kQuiet: s.quiet = true; break;
      case kHelp: case 'h': fputs(kUsage, stdout); exit(kOk);
      case ':': usage_error(std::string("option '") + argv[optind - 1] + "' needs a value");
      default:
        if (optopt) usage_error(std::string("unknown option '-") + char(optopt) + "'");
        usage_error(std::string("unknown option '") + argv[optind - 1] + "'");
    }
  }
  if (!have_run) {
    if (words.empty()) usage_error("an empty run between two --");
    // global options only, no run in these words
    return s;
  }
  *any_run = true;
  if (!have_program) usage_error("run needs a program");
  if (!s.gif.empty() && s.frames == 0) usage_error("--gif " + s.gif + " needs --frames N with N at least 1");
  return s;
}

// Standard input is a typed session's worth of text; an endless device stops here.
constexpr size_t kStdinMax = size_t(16) << 20;
const char* kStdinTooLarge = "larger than 16 MB, more than pcsim takes as standard input";

// The whole file, or the message naming it and status 3.
std::string read_or_exit(const std::string& path, const char* what, size_t limit, const char* too_large) {
  pcsim::HostFile f = pcsim::read_host_file(path, limit, too_large);
  if (!f.ok) {
    fprintf(stderr, "pcsim: cannot read %s %s: %s\n", what, path.c_str(), f.why.c_str());
    exit(kFileError);
  }
  return f.bytes;
}

// ", the first at F0000h by 1234:0010": where the machine's first ROM write came from.
std::string rom_write_place(const pcsim::Machine::RomWrites& w) {
  char b[64];
  snprintf(b, sizeof b, ", the first at %05Xh by %04X:%04X", unsigned(w.first), unsigned(w.cs), unsigned(w.ip));
  return b;
}

[[noreturn]] void write_failed(const std::string& path) {
  fprintf(stderr, "pcsim: cannot write %s: %s\n", path.c_str(),
          errno ? strerror(errno) : "the picture was not written");
  exit(kFileError);
}
}  // namespace

namespace {
int pcsim_main(int argc, char** argv) {
  if (argc < 2) { fputs(kUsage, stderr); return kUsageError; }
  pcsim::Config cfg;
  std::vector<Step> steps;
  std::vector<char*> words;
  bool any_run = false;
  auto segment_done = [&] {
    Step s = parse_run(words, &cfg, &any_run);
    if (!s.program.empty()) steps.push_back(s);
    words.clear();
  };
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--") == 0) segment_done();
    else words.push_back(argv[i]);
  }
  segment_done();
  if (!any_run) usage_error("nothing to run: name a program with run PROGRAM.COM");

  // Everything the runs read must be there before the first one starts.
  if (!cfg.dir.empty()) {
    struct stat st;
    if (stat(cfg.dir.c_str(), &st) != 0) usage_error("--dir " + cfg.dir + ": " + strerror(errno));
    if (!S_ISDIR(st.st_mode)) usage_error("--dir " + cfg.dir + ": not a directory");
  }
  std::vector<std::string> stdin_data;
  for (const Step& s : steps) {
    read_or_exit(s.program, "program", pcsim::kComMaxBytes, pcsim::kComTooLarge);
    stdin_data.push_back(s.stdin_file.empty() ? std::string()
                                               : read_or_exit(s.stdin_file, "standard input", kStdinMax, kStdinTooLarge));
  }

  pcsim::Machine m(cfg);
  int status = kOk;
  for (size_t i = 0; i < steps.size(); i++) {
    const Step& s = steps[i];
    std::string tail;
    for (const auto& a : s.args) tail += (tail.empty() ? "" : " ") + a;
    for (uint16_t k : s.keys) m.push_key(k);
    m.set_tick_every(s.tick_every);
    m.set_idle_ticks(s.idle_ticks);
    if (!s.stdout_file.empty() && strcasecmp(s.stdout_file.c_str(), "NUL") != 0) {
      errno = 0;
      if (!std::ofstream(s.stdout_file, std::ios::binary | std::ios::app)) write_failed(s.stdout_file);
    }
    m.redirect_stdout(s.stdout_file);
    const uint64_t rom_writes_before = m.rom_writes().count;
    auto r = m.run(s.program, tail, stdin_data[i]);
    if (!s.quiet) fwrite(r.console.data(), 1, r.console.size(), stdout);
    fflush(stdout);
    fprintf(stderr, "pcsim: %s: exit %d%s%s%s%s%s, %llu instructions\n", s.program.c_str(), r.exit_code,
            r.resident ? (", resident " + std::to_string(r.resident_paragraphs) + " paragraphs").c_str() : "",
            r.psp ? "" : ", NOT STARTED", r.runaway ? ", RUNAWAY" : "", r.crashed ? ", CRASHED" : "",
            r.waiting_for_key ? ", waiting for a key" : "", (unsigned long long)r.instructions);
    if (const pcsim::Machine::RomWrites w = m.rom_writes(); w.count > rom_writes_before)
      fprintf(stderr, "pcsim: %s: %llu writes to ROM ignored%s\n", s.program.c_str(),
              (unsigned long long)(w.count - rom_writes_before),
              rom_writes_before ? "" : rom_write_place(w).c_str());
    if (r.runaway || r.crashed || !r.psp) status = kProgramFailed;
    m.set_tick_every(0);
    m.tick(s.ticks);
    pcsim::GifWriter gif;
    for (int f = 1; f <= s.frames; f++) {
      m.tick(1);
      if (!s.gif.empty()) gif.add_frame(m);
      if (!s.png.empty()) {
        char suffix[16];
        snprintf(suffix, sizeof suffix, "-%03d.png", f);
        const bool dot_png = s.png.size() > 4 && s.png.substr(s.png.size() - 4) == ".png";
        std::string base = dot_png ? s.png.substr(0, s.png.size() - 4) : s.png;
        errno = 0;
        if (!m.write_png(base + suffix)) write_failed(base + suffix);
      }
    }
    errno = 0;
    if (!s.gif.empty() && !gif.save(s.gif)) write_failed(s.gif);
    errno = 0;
    if (!s.png.empty() && s.frames == 0 && !m.write_png(s.png)) write_failed(s.png);
    if (s.screen) printf("%s\n", m.screen_text().c_str());
  }
  return status;
}
}  // namespace

// Every failure above ends in its own status and sentence; an exception that still gets here (out of
// memory, say) is reported the same way instead of aborting.
int main(int argc, char** argv) {
  try {
    return pcsim_main(argc, argv);
  } catch (const std::exception& e) {
    fprintf(stderr, "pcsim: %s\n", e.what());
    return kFileError;
  }
}
