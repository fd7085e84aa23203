// Palette pictures (the 16 text colours) for the preview: cropping,
// zooming, tiling, and writing PNG and animated GIF files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace curtool {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> index;    // palette index 0-15, row after row
  uint8_t at(int x, int y) const { return index[size_t(y) * size_t(width) + size_t(x)]; }
};

Picture blank_picture(int width, int height, uint8_t colour);
Picture crop(const Picture& p, int x, int y, int w, int h);
Picture zoomed(const Picture& p, int factor);      // each pixel becomes factor x factor
void paste(Picture& into, const Picture& p, int x, int y);

// Both write beside the file they replace and rename over it (files.h);
// a failure throws InputError and leaves an old file as it was.
void write_png(const std::string& path, const Picture& p);
// All frames the same size; delays in hundredths of a second, one a frame;
// the animation loops for ever.
void write_gif(const std::string& path, const std::vector<Picture>& frames, const std::vector<int>& delays);

}  // namespace curtool
