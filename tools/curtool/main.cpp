// curtool: cursors for VORTEL as text.  build (text -> cursor file), show
// (cursor file -> text), kin (text -> KESTLAN answers), preview (the real
// VORTEL.COM on the simulated PC -> PNG strip and GIFs).
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "curtext.h"
#include "design.h"
#include "files.h"
#include "hostfile.h"
#include "kin.h"
#include "preview.h"

namespace {

using namespace curtool;

constexpr int kInputError = 1, kUsageError = 2;

bool ends_with_nocase(const std::string& s, const std::string& suffix) {
  if (s.size() < suffix.size()) return false;
  return std::equal(suffix.rbegin(), suffix.rend(), s.rbegin(),
                    [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
}

std::string base_name(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "presets/block.cur.txt" -> "block": the name with its extensions taken off.
std::string stem(const std::string& path) {
  std::string b = base_name(path);
  return b.substr(0, b.find('.'));
}

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper((unsigned char)c));
  return s;
}

// A text design, or a cursor file when the name ends in .CUR.
Design load_design(const std::string& path) {
  if (ends_with_nocase(path, ".cur")) return from_cursor_file(read_binary(path), path);
  return parse_cursor_text(read_text(path), path);
}

void write_text(const std::string& path, const std::string& text) {
  if (path.empty() || path == "-") {
    std::cout << text << std::flush;
    if (!std::cout) throw InputError("standard output cannot be written");
    return;
  }
  write_file(path, text);
}

// What DOS takes in a name besides letters and digits (and bytes from 128 on).
bool dos_name_char(char c) { return std::isalnum((unsigned char)c) || (unsigned char)c >= 128 || std::strchr("!#$%&'()-@^_`{}~", c); }

// An 8.3 name: 1 to 8 characters, and a dot with 1 to 3 more or nothing.
bool is_dos_name(const std::string& name) {
  const size_t dot = name.find('.');
  const std::string base = name.substr(0, dot), ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3 || (dot != std::string::npos && ext.empty())) return false;
  return std::all_of(base.begin(), base.end(), dos_name_char) && std::all_of(ext.begin(), ext.end(), dos_name_char);
}

// "long-name.cur" -> "LONG-NAM.CUR": the design's name as DOS can hold it.
std::string dos_name_for(const std::string& path) {
  std::string n;
  for (char c : stem(path))
    if (dos_name_char(c) && n.size() < 8) n += char(std::toupper((unsigned char)c));
  return (n.empty() ? "CURSOR" : n) + ".CUR";
}

int do_build(const std::string& in, std::string out) {
  Design d = parse_cursor_text(read_text(in), in);
  if (out.empty()) out = ends_with_nocase(in, ".txt") ? in.substr(0, in.size() - 4) : in + ".CUR";
  if (!ends_with_nocase(out, ".cur") && out == in) out += ".CUR";
  write_binary(out, to_cursor_file(d));
  if (!is_dos_name(base_name(out))) {
    const size_t slash = out.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : out.substr(0, slash + 1);
    std::fprintf(stderr, "curtool: %s is not an 8.3 name, so DOS cannot open it; -o %s%s would be one\n",
                 base_name(out).c_str(), folder.c_str(), dos_name_for(out).c_str());
  }
  if (d.frames.size() > size_t(kVortelFrames))
    std::fprintf(stderr, "curtool: %s: %zu frames; VORTEL shows the first %d\n", in.c_str(), d.frames.size(),
                 kVortelFrames);
  return 0;
}

int do_show(const std::string& in, const std::string& out, bool both) {
  Design d = from_cursor_file(read_binary(in), in);
  TextOptions opt;
  opt.both_blocks = both;
  opt.heading = base_name(in) + ": " + std::to_string(d.frames.size()) + (d.frames.size() == 1 ? " frame" : " frames");
  write_text(out, format_cursor_text(d, opt));
  return 0;
}

int do_kin(const std::string& in, const std::string& out, std::string name) {
  Design d = load_design(in);
  if (name.empty()) name = upper(stem(in)).substr(0, 8) + ".CUR";
  write_text(out, kestlan_answers(d, name));
  return 0;
}

// "shapes/heart.cur.txt" -> "shapes/heart": where the pictures go without --output.
std::string beside_input(std::string in) {
  for (const char* ext : {".txt", ".cur"})
    if (ends_with_nocase(in, ext) && in.size() > 4 && in[in.size() - 5] != '/') in.resize(in.size() - 4);
  return in;
}

int do_preview(const std::string& in, std::string out, const PreviewOptions& opt) {
  if (out.empty()) out = beside_input(in);
  if (const pcsim::HostFile v = pcsim::read_host_file(opt.vortel_com, pcsim::kComMaxBytes, pcsim::kComTooLarge); !v.ok)
    throw InputError(opt.vortel_com + ": cannot be read (" + v.why + ")");
  const std::vector<uint8_t> bytes = to_cursor_file(load_design(in));
  HeightPreview h16 = run_preview(bytes, 16, opt), h8 = run_preview(bytes, 8, opt);
  int status = 0;
  for (const HeightPreview* h : {&h16, &h8})
    for (const std::string& p : h->problems) {
      std::fprintf(stderr, "curtool: %s: %s\n", in.c_str(), p.c_str());
      status = kInputError;
    }
  if (h16.frames.empty() || h8.frames.empty()) return kInputError;
  const std::string png = out + ".png", gif16 = out + "-16.gif", gif8 = out + "-8.gif";
  write_png(png, strip_picture(h16, h8, opt.zoom));
  for (const auto& [h, path] : {std::pair{&h16, gif16}, std::pair{&h8, gif8}})
    write_gif(path, gif_frames(*h, opt.zoom), tick_delays(h->frames.size()));
  std::printf("%s %s %s: %zu frames\n", png.c_str(), gif16.c_str(), gif8.c_str(), h16.frames.size());
  return status;
}

}  // namespace

// The word a subcommand needs, said as a user would ask for it.
struct Needed {
  const CLI::App* command;
  const char* says;
};

int main(int argc, char** argv) {
  // A file size limit (ulimit -f) then makes a write fail with EFBIG, which is reported, instead of
  // killing the process half-way through.
  std::signal(SIGXFSZ, SIG_IGN);
  CLI::App app{"curtool: cursors for VORTEL drawn as text (docs/cursor-text.md)"};
  app.require_subcommand(0, 1);

  std::string in, out, name, covered = " ", around = "[]";
  bool both = false;
  PreviewOptions popt;
  popt.vortel_com = CURTOOL_DEFAULT_VORTEL;

  CLI::App* build = app.add_subcommand("build", "cursor text -> cursor file (.CUR)");
  build->add_option("text", in, "cursor text file");
  build->add_option("-o,--output", out, "cursor file to write (default: the text's name without .txt)");

  CLI::App* show = app.add_subcommand("show", "cursor file (.CUR) -> cursor text");
  show->add_option("cursor", in, "cursor file, as KESTLAN writes it");
  show->add_option("-o,--output", out, "text file to write (default: standard output)");
  show->add_flag("--both", both, "write every 8-line block, also those the rule derives");

  CLI::App* kin = app.add_subcommand("kin", "cursor text or .CUR -> answers for KESTLAN < FILE");
  kin->add_option("design", in, "cursor text file, or a .CUR");
  kin->add_option("-o,--output", out, "answer file to write (default: standard output)");
  kin->add_option("--name", name, "the cursor file KESTLAN is to write (default: NAME.CUR from the input)");

  CLI::App* preview = app.add_subcommand("preview", "the real VORTEL.COM on pcsim -> OUT.png, OUT-16.gif, OUT-8.gif");
  preview->add_option("design", in, "cursor text file, or a .CUR");
  preview->add_option("-o,--output", out, "base name of the pictures (default: the design's, beside it)");
  preview->add_option("--char", covered, "the character under the cursor (default: a blank)")
      ->check([](const std::string& s) { return s.size() == 1 ? std::string() : "one character"; });
  preview->add_option("--around", around, "the characters left and right of the cursor cell")->capture_default_str()
      ->check([](const std::string& s) { return s.size() == 2 ? std::string() : "two characters"; });
  preview->add_option("--zoom", popt.zoom, "pixels per screen pixel")->capture_default_str()->check(CLI::Range(1, 16));
  preview->add_option("--colour,--color", popt.colour, "cursor colour, as VORTEL /C:n (0: none)")
      ->check(CLI::Range(0, 15));
  preview->add_option("--vortel", popt.vortel_com, "VORTEL.COM to run")->check(CLI::ExistingFile);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kUsageError;
  }

  if (app.get_subcommands().empty()) {
    std::fprintf(stderr, "curtool: say what to do: build, show, kin or preview (curtool --help tells more)\n");
    return kUsageError;
  }
  const Needed needed[] = {
      {build, "build needs the cursor text to build from: curtool build NAME.cur.txt [-o NAME.CUR]"},
      {show, "show needs the cursor file to show: curtool show NAME.CUR [-o NAME.cur.txt]"},
      {kin, "kin needs the cursor text or .CUR to answer KESTLAN with: curtool kin NAME.cur.txt [-o NAME.KIN]"},
      {preview, "preview needs the cursor text or .CUR to show: curtool preview NAME.cur.txt [-o PICTURES]"}};
  for (const Needed& n : needed)
    if (*n.command && in.empty()) {
      std::fprintf(stderr, "curtool: %s\n", n.says);
      return kUsageError;
    }

  try {
    if (*build) return do_build(in, out);
    if (*show) return do_show(in, out, both);
    if (*kin) return do_kin(in, out, name);
    popt.covered = uint8_t(covered[0]);
    popt.left = uint8_t(around[0]);
    popt.right = uint8_t(around[1]);
    return do_preview(in, out, popt);
  } catch (const std::exception& e) {  // InputError, and anything else that would otherwise abort
    std::fprintf(stderr, "curtool: %s\n", e.what());
    return kInputError;
  }
}
