// A cursor animation as the host tool holds it: frames of 16 rows with
// their 8-row forms, and the conversions to and from the cursor file.
#pragma once
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace curtool {

// KESTLAN's editing tables hold 20 frames; VORTEL shows the first 10.
constexpr int kMaxFrames = 20;
constexpr int kVortelFrames = 10;

struct Frame {
  std::array<uint8_t, 16> rows16{};
  std::array<uint8_t, 8> rows8{};
};

struct Design {
  std::string description;     // one line, empty when the text has none
  std::vector<Frame> frames;
};

// A problem with an input, worded for the user: "FILE: what" or
// "FILE:LINE: what".
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The 8-row form the shared rule derives from a 16-row form.
std::array<uint8_t, 8> derived_rows8(const std::array<uint8_t, 16>& rows16);

// The cursor file bytes of `d` (1 + 24 x frames).
std::vector<uint8_t> to_cursor_file(const Design& d);
// A cursor file read back; `name` is used in messages.  A file must hold
// 1 to 20 frames and exactly the bytes its count says.
Design from_cursor_file(const std::vector<uint8_t>& bytes, const std::string& name);

}  // namespace curtool
