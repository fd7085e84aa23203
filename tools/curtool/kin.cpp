#include "kin.h"

namespace curtool {

std::string kestlan_answers(const Design& d, const std::string& cursor_file_name) {
  if (cursor_file_name.empty() || cursor_file_name.size() > kKestlanNameMax)
    throw InputError("the cursor file name for KESTLAN must have 1 to " + std::to_string(kKestlanNameMax) +
                     " characters: '" + cursor_file_name + "'");
  const std::string eol = "\r\n";
  std::string out = cursor_file_name + eol + std::to_string(d.frames.size()) + eol;
  for (const Frame& f : d.frames)
    for (uint8_t b : f.rows16) out += std::to_string(b) + eol;
  for (const Frame& f : d.frames)
    for (uint8_t b : f.rows8) out += std::to_string(b) + eol;
  return out;
}

}  // namespace curtool
