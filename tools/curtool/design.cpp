// Cursor file bytes <-> frames, through the layout KESTLAN and VORTEL share.
#include "design.h"


#include "common/frame8.h"

// The layout header is written for the DOS programs, whose integer types
// differ from the host's (size_t): a namespace of its own keeps them apart.
namespace layout {
#include "common/cursorfile.h"
}

namespace curtool {

constexpr size_t kRows16 = layout::CURSOR_FILE_ROWS16, kRows8 = layout::CURSOR_FILE_ROWS8;

std::array<uint8_t, 8> derived_rows8(const std::array<uint8_t, 16>& rows16) {
  std::array<uint8_t, 8> r{};
  derive_rows8(rows16.data(), r.data());
  return r;
}

std::vector<uint8_t> to_cursor_file(const Design& d) {
  std::vector<uint8_t> b{uint8_t(d.frames.size())};
  for (const Frame& f : d.frames) b.insert(b.end(), f.rows16.begin(), f.rows16.end());
  for (const Frame& f : d.frames) b.insert(b.end(), f.rows8.begin(), f.rows8.end());
  return b;
}

Design from_cursor_file(const std::vector<uint8_t>& bytes, const std::string& name) {
  if (bytes.empty()) throw InputError(name + ": empty file, not a cursor file");
  const size_t n = bytes[0];
  if (n == 0) throw InputError(name + ": holds no frames (its count byte is 0)");
  if (n > size_t(kMaxFrames))
    throw InputError(name + ": says " + std::to_string(n) + " frames, at most " + std::to_string(kMaxFrames) +
                     " are supported");
  const size_t want = layout::cursor_file_length(uint8_t(n));
  if (bytes.size() != want)
    throw InputError(name + ": " + std::to_string(n) + (n == 1 ? " frame needs " : " frames need ") +
                     std::to_string(want) + " bytes, the file has " + std::to_string(bytes.size()));
  Design d;
  d.frames.resize(n);
  for (size_t f = 0; f < n; f++)
    for (size_t r = 0; r < kRows16; r++)
      d.frames[f].rows16[r] = bytes[layout::cursor_file_rows16_offset() + f * kRows16 + r];
  for (size_t f = 0; f < n; f++)
    for (size_t r = 0; r < kRows8; r++)
      d.frames[f].rows8[r] = bytes[layout::cursor_file_rows8_offset(uint8_t(n)) + f * kRows8 + r];
  return d;
}

}  // namespace curtool
