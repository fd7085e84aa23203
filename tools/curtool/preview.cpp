#include "preview.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "files.h"
#include "pcsim/pcsim.h"

namespace curtool {
namespace {

constexpr int kRow = 5, kCol = 5;          // the cursor cell; its neighbours are cropped with it
constexpr uint8_t kPlainAttr = 0x07;
constexpr uint32_t kText = 0xB8000, kFont = 0xA0000;

// A folder for C: that goes away with the run.
class TempDrive {
 public:
  TempDrive() {
    char tmpl[] = "/tmp/curtool-XXXXXX";
    if (!mkdtemp(tmpl)) throw InputError("cannot make a temporary folder for the simulated drive");
    dir_ = tmpl;
  }
  ~TempDrive() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

Picture cells_around_cursor(const pcsim::Machine& m, int height) {
  pcsim::Machine::Image img = m.render();
  Picture screen{img.width, img.height, img.index};
  return crop(screen, (kCol - 1) * 9, kRow * height, 3 * 9, height);
}

// The glyph VORTEL should compose for frame f: the frame OR-ed over the
// covered character.
bool shows_frame(const TickCapture& c, const Design& d, size_t f, const HeightPreview& h) {
  const Frame& fr = d.frames[f];
  for (int r = 0; r < h.height; r++) {
    uint8_t row = h.height == 16 ? fr.rows16[size_t(r)] : fr.rows8[size_t(r)];
    if (c.glyph[size_t(r)] != uint8_t(row | h.covered_glyph[size_t(r)])) return false;
  }
  return c.cell_char == h.remap_char;
}

}  // namespace

int frames_shown(const Design& d) { return int(std::min<size_t>(d.frames.size(), size_t(kVortelFrames))); }

HeightPreview run_preview(const std::vector<uint8_t>& cursor_file, int height, const PreviewOptions& opt) {
  const Design d = from_cursor_file(cursor_file, "cursor file");
  const int shown = frames_shown(d);
  HeightPreview hp;
  hp.height = height;

  TempDrive drive;
  write_binary(drive.dir() + "/PREVIEW.CUR", cursor_file);
  pcsim::Config cfg;
  cfg.dir = drive.dir();
  pcsim::Machine m(cfg);
  if (height == 8) m.load_font(8);
  hp.covered_glyph = m.glyph(opt.covered);

  std::string tail = " PREVIEW.CUR";
  if (opt.colour) tail = " /C:" + std::to_string(opt.colour) + tail;
  const uint32_t mux_before = m.vector(0x2f);
  pcsim::RunResult r = m.run(opt.vortel_com, tail);
  // It stays resident, or moves into a block of its own and ends the run.
  const bool installed = r.resident || (r.exit_code == 0 && m.vector(0x2f) != mux_before);
  if (!installed || r.crashed || r.runaway) {
    hp.problems.push_back("VORTEL did not install (exit status " + std::to_string(r.exit_code) +
                          (r.crashed ? ", crashed" : "") + (r.runaway ? ", ran away" : "") + ")");
    return hp;
  }
  // What VORTEL may write once resident: the text cells and its glyph slot.
  m.allow_writes(kText, uint32_t(m.rows() + 1) * uint32_t(m.columns()) * 2, "text cells");
  m.allow_writes(kFont + uint32_t(hp.remap_char) * 32, 32, "cursor character glyph");
  m.clear_violations();

  for (int row = 0; row < m.rows(); row++)
    for (int col = 0; col < m.columns(); col++) m.set_cell(row, col, ' ', kPlainAttr);
  m.set_cell(kRow, kCol - 1, opt.left, kPlainAttr);
  m.set_cell(kRow, kCol, opt.covered, kPlainAttr);
  m.set_cell(kRow, kCol + 1, opt.right, kPlainAttr);
  m.set_cursor(kRow, kCol);

  // The first ticks find the cursor and the character height; after them the
  // frames follow one a tick.  Twice the frame count and a few more is enough
  // to find frame 0 and the frames after it.
  std::vector<TickCapture> ticks;
  for (int t = 0; t < 2 * shown + 4; t++) {
    m.tick(1);
    TickCapture c;
    c.glyph = m.glyph(hp.remap_char);
    c.cell_char = m.cell_char(kRow, kCol);
    c.cells = cells_around_cursor(m, height);
    ticks.push_back(c);
  }
  for (size_t start = 0; start + size_t(shown) <= ticks.size() && !hp.aligned; start++) {
    bool all = true;
    for (size_t f = 0; f < size_t(shown) && all; f++) all = shows_frame(ticks[start + f], d, f, hp);
    if (all) {
      hp.frames.assign(ticks.begin() + long(start), ticks.begin() + long(start) + shown);
      hp.aligned = true;
    }
  }
  if (!hp.aligned) {
    hp.problems.push_back("the glyphs VORTEL drew at height " + std::to_string(height) +
                          " are not the file's frames in order; the last ticks are shown as drawn");
    hp.frames.assign(ticks.end() - shown, ticks.end());
  }
  if (!m.violations().empty())
    hp.problems.push_back(std::to_string(m.violations().size()) + " writes by VORTEL outside what it may write");
  return hp;
}

Picture strip_picture(const HeightPreview& h16, const HeightPreview& h8, int zoom) {
  const uint8_t ground = 8;
  const int gap = 2 * zoom;
  const size_t n = std::max(h16.frames.size(), h8.frames.size());
  const int tile_w = 27 * zoom, tile16 = 16 * zoom, tile8 = 8 * zoom;
  Picture strip = blank_picture(gap + int(n) * (tile_w + gap), gap + tile16 + gap + tile8 + gap, ground);
  for (size_t f = 0; f < h16.frames.size(); f++)
    paste(strip, zoomed(h16.frames[f].cells, zoom), gap + int(f) * (tile_w + gap), gap);
  for (size_t f = 0; f < h8.frames.size(); f++)
    paste(strip, zoomed(h8.frames[f].cells, zoom), gap + int(f) * (tile_w + gap), gap + tile16 + gap);
  return strip;
}

std::vector<Picture> gif_frames(const HeightPreview& h, int zoom) {
  std::vector<Picture> out;
  for (const TickCapture& c : h.frames) out.push_back(zoomed(c.cells, zoom));
  return out;
}

std::vector<int> tick_delays(size_t frames) {
  std::vector<int> d;
  for (size_t i = 0; i < frames; i++) d.push_back(i % 2 ? 6 : 5);
  return d;
}

}  // namespace curtool
