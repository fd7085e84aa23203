#include "picture.h"

#include "files.h"
#include "pcsim.h"

namespace curtool {

Picture blank_picture(int width, int height, uint8_t colour) {
  Picture p;
  p.width = width;
  p.height = height;
  p.index.assign(size_t(width) * size_t(height), colour);
  return p;
}

Picture crop(const Picture& p, int x, int y, int w, int h) {
  Picture c = blank_picture(w, h, 0);
  for (int j = 0; j < h; j++)
    for (int i = 0; i < w; i++)
      if (x + i < p.width && y + j < p.height) c.index[size_t(j) * size_t(w) + size_t(i)] = p.at(x + i, y + j);
  return c;
}

Picture zoomed(const Picture& p, int factor) {
  Picture z = blank_picture(p.width * factor, p.height * factor, 0);
  for (int y = 0; y < z.height; y++)
    for (int x = 0; x < z.width; x++) z.index[size_t(y) * size_t(z.width) + size_t(x)] = p.at(x / factor, y / factor);
  return z;
}

void paste(Picture& into, const Picture& p, int x, int y) {
  for (int j = 0; j < p.height; j++)
    for (int i = 0; i < p.width; i++)
      if (x + i < into.width && y + j < into.height)
        into.index[size_t(y + j) * size_t(into.width) + size_t(x + i)] = p.at(i, j);
}

// The files are written by pcsim, whose pictures are the same palette
// indices in the same order.
static pcsim::Machine::Image as_image(const Picture& p) {
  pcsim::Machine::Image img;
  img.width = p.width;
  img.height = p.height;
  img.index = p.index;
  return img;
}

void write_png(const std::string& path, const Picture& p) {
  replace_file(path, [&](const std::string& temp) { return pcsim::write_png(temp, as_image(p)); });
}

void write_gif(const std::string& path, const std::vector<Picture>& frames, const std::vector<int>& delays) {
  std::vector<pcsim::Machine::Image> images;
  for (const Picture& f : frames) images.push_back(as_image(f));
  replace_file(path, [&](const std::string& temp) { return pcsim::write_gif(temp, images, delays); });
}

}  // namespace curtool
