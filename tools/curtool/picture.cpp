#include "picture.h"

#include <gif_lib.h>
#include <png.h>

#include <cstdio>

#include "pcsim.h"

namespace curtool {
namespace {

// The VGA's 16 text colours, as pcsim draws its screens.
const auto& kPalette = pcsim::text_palette;

}  // namespace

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

bool write_png(const std::string& path, const Picture& p) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color pal[16];
  for (int i = 0; i < 16; i++) pal[i] = {kPalette[i][0], kPalette[i][1], kPalette[i][2]};
  png_set_PLTE(png, info, pal, 16);
  png_write_info(png, info);
  for (int y = 0; y < p.height; y++) png_write_row(png, &p.index[size_t(y) * size_t(p.width)]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

bool write_gif(const std::string& path, const std::vector<Picture>& frames, const std::vector<int>& delays) {
  if (frames.empty() || delays.size() != frames.size()) return false;
  int err = 0;
  GifFileType* g = EGifOpenFileName(path.c_str(), false, &err);
  if (!g) return false;
  GifColorType colours[16];
  for (int i = 0; i < 16; i++) colours[i] = {kPalette[i][0], kPalette[i][1], kPalette[i][2]};
  ColorMapObject* cmap = GifMakeMapObject(16, colours);
  const int w = frames[0].width, h = frames[0].height;
  EGifSetGifVersion(g, true);
  bool ok = EGifPutScreenDesc(g, w, h, 4, 0, cmap) == GIF_OK;
  unsigned char loop[3] = {1, 0, 0};
  ok = ok && EGifPutExtensionLeader(g, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
       EGifPutExtensionBlock(g, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(g, 3, loop) == GIF_OK &&
       EGifPutExtensionTrailer(g) == GIF_OK;
  for (size_t f = 0; ok && f < frames.size(); f++) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.DelayTime = delays[f];
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    ok = frames[f].width == w && frames[f].height == h &&
         EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK &&
         EGifPutImageDesc(g, 0, 0, w, h, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < h; y++)
      ok = EGifPutLine(g, const_cast<GifPixelType*>(&frames[f].index[size_t(y) * size_t(w)]), w) == GIF_OK;
  }
  GifFreeMapObject(cmap);
  if (EGifCloseFile(g, &err) != GIF_OK) ok = false;
  return ok;
}

}  // namespace curtool
