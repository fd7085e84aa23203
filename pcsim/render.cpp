// Pictures of the text screen: cells drawn with the glyphs in plane 2 and the 16-colour text palette,
// written as PNG (libpng) or as an animated GIF (giflib).
#include <fcntl.h>
#include <gif_lib.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "impl.h"

namespace pcsim {

const uint8_t text_palette[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};

// 9-pixel-wide cells as a VGA shows 80-column text: the ninth column repeats the eighth for the line-drawing
// codes C0h-DFh and is background otherwise. Attribute bit 7 is blink: the picture shows the "on" phase with
// a dark background. The hardware cursor is drawn when its shape is visible.
Machine::Image Machine::render() const {
  Image img;
  int h = p_->mem8(BDA(line_mode));
  if (h < 1 || h > 32) h = 16;
  int nc = columns(), nr = rows();
  img.width = nc * 9;
  img.height = nr * h;
  img.index.assign(size_t(img.width) * img.height, 0);
  uint16_t page_off = 0;
  (void)page_off;
  int crow = cursor_row(), ccol = cursor_col();
  uint8_t cstart = p_->mem8(BDA(cursor_start_line)) & 0x1F, cend = p_->mem8(BDA(cursor_end_line)) & 0x1F;
  bool cursor_on = hw_cursor_visible();
  for (int r = 0; r < nr; r++) {
    for (int c = 0; c < nc; c++) {
      uint8_t ch = cell_char(r, c), at = cell_attr(r, c);
      uint8_t fg = at & 0x0F, bg = (at >> 4) & 0x07;
      const uint8_t* g = p_->vga.glyph(ch);
      for (int y = 0; y < h; y++) {
        uint8_t bits = g[y];
        bool cur = cursor_on && r == crow && c == ccol && y >= cstart && y <= cend;
        uint8_t* row = &img.index[size_t(r * h + y) * img.width + size_t(c) * 9];
        for (int x = 0; x < 8; x++) row[x] = (cur || (bits & (0x80 >> x))) ? fg : bg;
        bool ninth = (ch >= 0xC0 && ch <= 0xDF) && (bits & 1);
        row[8] = (cur || ninth) ? fg : bg;
      }
    }
  }
  return img;
}

bool write_png(const std::string& path, const Machine::Image& img) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // a picture that could not be written whole is not left behind (errno keeps the host's reason)
  auto give_up = [&] { int e = errno; fclose(f); unlink(path.c_str()); errno = e; return false; };
  if (setjmp(png_jmpbuf(png))) { png_destroy_write_struct(&png, &info); return give_up(); }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(img.width), png_uint_32(img.height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color pal[16];
  for (int i = 0; i < 16; i++) pal[i] = {text_palette[i][0], text_palette[i][1], text_palette[i][2]};
  png_set_PLTE(png, info, pal, 16);
  png_write_info(png, info);
  for (int y = 0; y < img.height; y++) png_write_row(png, &img.index[size_t(y) * img.width]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  if (fflush(f) != 0 || ferror(f)) return give_up();
  if (fclose(f) != 0) { int e = errno; unlink(path.c_str()); errno = e; return false; }
  return true;
}

bool Machine::write_png(const std::string& path) const { return pcsim::write_png(path, render()); }

bool write_gif(const std::string& path, const std::vector<Machine::Image>& frames, const std::vector<int>& delays) {
  if (frames.empty() || delays.size() != frames.size()) return false;
  int err = 0;
  // giflib's own open creates files with mode 0600; this one leaves the mode to the umask like any other file
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  GifFileType* g = EGifOpenFileHandle(fd, &err);
  if (!g) { int e = errno; close(fd); unlink(path.c_str()); errno = e; return false; }
  GifColorType colors[16];
  for (int i = 0; i < 16; i++) colors[i] = {text_palette[i][0], text_palette[i][1], text_palette[i][2]};
  ColorMapObject* cmap = GifMakeMapObject(16, colors);
  int w = frames[0].width, h = frames[0].height;
  EGifSetGifVersion(g, true);
  bool ok = EGifPutScreenDesc(g, w, h, 4, 0, cmap) == GIF_OK;
  unsigned char loop[3] = {1, 0, 0};
  ok = ok && EGifPutExtensionLeader(g, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
       EGifPutExtensionBlock(g, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(g, 3, loop) == GIF_OK &&
       EGifPutExtensionTrailer(g) == GIF_OK;
  for (size_t n = 0; ok && n < frames.size(); n++) {
    const auto& fr = frames[n];
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.DelayTime = delays[n];
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    ok = fr.width == w && fr.height == h && EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK &&
         EGifPutImageDesc(g, 0, 0, w, h, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < h; y++)
      ok = EGifPutLine(g, const_cast<GifPixelType*>(&fr.index[size_t(y) * w]), w) == GIF_OK;
  }
  GifFreeMapObject(cmap);
  int e = errno;
  if (EGifCloseFile(g, &err) != GIF_OK) ok = false;
  else errno = e;
  if (!ok) { e = errno; unlink(path.c_str()); errno = e; }
  return ok;
}

void GifWriter::add_frame(const Machine& m) { frames_.push_back(m.render()); }

bool GifWriter::save(const std::string& path, int delay) const {
  return write_gif(path, frames_, std::vector<int>(frames_.size(), delay));
}

}  // namespace pcsim
