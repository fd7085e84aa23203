// Writes an animated GIF of VORTEL's idle wait at work: a command typed at
// the prompt, one key every other tick, with the cursor held at frame 0,
// then the pause after it, when the animation comes back.  Runs the real
// VORTEL.COM on the simulated PC; the keys go into the BIOS keyboard
// buffer and are echoed through INT 29h, as DOS echoes them.
// Usage: pace_gif DOS_DIR OUT.gif
#include <cstdio>
#include <string>

#include "pcsim.h"

// The prompt's line and the one under it, zoomed: what the eye needs.
pcsim::Machine::Image prompt_lines(const pcsim::Machine& m, int row) {
  constexpr int kZoom = 3, kCols = 16, kRows = 2;
  pcsim::Machine::Image full = m.render(), out;
  int cw = full.width / m.columns(), ch = full.height / m.rows();
  out.width = kCols * cw * kZoom;
  out.height = kRows * ch * kZoom;
  out.index.resize(size_t(out.width) * out.height);
  for (int y = 0; y < out.height; y++)
    for (int x = 0; x < out.width; x++)
      out.index[size_t(y) * out.width + x] = full.index[size_t(row * ch + y / kZoom) * full.width + x / kZoom];
  return out;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pace_gif DOS_DIR OUT.gif\n");
    return 2;
  }
  std::string dir = argv[1];
  pcsim::Config cfg;
  cfg.dir = dir;
  pcsim::Machine m(cfg);
  auto r = m.run(dir + "/VORTEL.COM", "/I:6 /C:14");
  if (!r.resident) {
    std::fprintf(stderr, "VORTEL did not stay resident\n%s", r.console.c_str());
    return 1;
  }
  auto echo = [&](char c) {
    pcsim::Regs in;
    in.ax = uint8_t(c);
    m.interrupt(0x29, in);
  };
  pcsim::Regs mode;
  mode.ax = 0x0003;                     // a clear screen, as CLS gives
  m.interrupt(0x10, mode);
  for (char c : std::string("C:\\>")) echo(c);
  m.tick(3);

  pcsim::GifWriter gif;
  const std::string typed = "dir /w";
  for (char c : typed) {
    m.wr16(0x41C, uint16_t(m.rd16(0x41C) + 2));  // a key arrives ...
    echo(c);                                      // ... and is echoed
    for (int t = 0; t < 2; t++) {
      m.tick();
      gif.add_image(prompt_lines(m, 0));
    }
  }
  for (int t = 0; t < 30; t++) {
    m.tick();
    gif.add_image(prompt_lines(m, 0));
  }
  if (!gif.save(argv[2], 5)) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
