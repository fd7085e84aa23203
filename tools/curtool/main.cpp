// curtool: cursors for VORTEL as text.  build (text -> cursor file), show
// (cursor file -> text), kin (text -> KESTLAN answers), preview (the real
// VORTEL.COM on the simulated PC -> PNG strip and GIFs).
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "curtext.h"
#include "design.h"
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
    std::cout << text;
    return;
  }
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) throw InputError(path + ": cannot be written");
}

int do_build(const std::string& in, std::string out) {
  Design d = parse_cursor_text(read_text(in), in);
  if (out.empty()) out = ends_with_nocase(in, ".txt") ? in.substr(0, in.size() - 4) : in + ".CUR";
  if (!ends_with_nocase(out, ".cur") && out == in) out += ".CUR";
  write_binary(out, to_cursor_file(d));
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

int do_preview(const std::string& in, const std::string& out, const PreviewOptions& opt) {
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
  if (!write_png(png, strip_picture(h16, h8, opt.zoom))) throw InputError(png + ": cannot be written");
  for (const auto& [h, path] : {std::pair{&h16, gif16}, std::pair{&h8, gif8}})
    if (!write_gif(path, gif_frames(*h, opt.zoom), tick_delays(h->frames.size())))
      throw InputError(path + ": cannot be written");
  std::printf("%s %s %s: %zu frames\n", png.c_str(), gif16.c_str(), gif8.c_str(), h16.frames.size());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"curtool: cursors for VORTEL drawn as text (docs/cursor-text.md)"};
  app.require_subcommand(1);

  std::string in, out, name, covered = " ", around = "[]";
  bool both = false;
  PreviewOptions popt;
  popt.vortel_com = CURTOOL_DEFAULT_VORTEL;

  CLI::App* build = app.add_subcommand("build", "cursor text -> cursor file (.CUR)");
  build->add_option("text", in, "cursor text file")->required();
  build->add_option("-o,--output", out, "cursor file to write (default: the text's name without .txt)");

  CLI::App* show = app.add_subcommand("show", "cursor file (.CUR) -> cursor text");
  show->add_option("cursor", in, "cursor file, as KESTLAN writes it")->required();
  show->add_option("-o,--output", out, "text file to write (default: standard output)");
  show->add_flag("--both", both, "write every 8-line block, also those the rule derives");

  CLI::App* kin = app.add_subcommand("kin", "cursor text or .CUR -> answers for KESTLAN < FILE");
  kin->add_option("design", in, "cursor text file, or a .CUR")->required();
  kin->add_option("-o,--output", out, "answer file to write (default: standard output)");
  kin->add_option("--name", name, "the cursor file KESTLAN is to write (default: NAME.CUR from the input)");

  CLI::App* preview = app.add_subcommand("preview", "the real VORTEL.COM on pcsim -> OUT.png, OUT-16.gif, OUT-8.gif");
  preview->add_option("design", in, "cursor text file, or a .CUR")->required();
  preview->add_option("-o,--output", out, "base name of the pictures")->required();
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

  try {
    if (*build) return do_build(in, out);
    if (*show) return do_show(in, out, both);
    if (*kin) return do_kin(in, out, name);
    popt.covered = uint8_t(covered[0]);
    popt.left = uint8_t(around[0]);
    popt.right = uint8_t(around[1]);
    return do_preview(in, out, popt);
  } catch (const InputError& e) {
    std::fprintf(stderr, "curtool: %s\n", e.what());
    return kInputError;
  }
}
