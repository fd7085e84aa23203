// KESTLAN's answers for a design: what a user would type, one answer a
// line, so that `KESTLAN < FILE` writes the same cursor file in DOS.
#pragma once
#include <string>

#include "design.h"

namespace curtool {

// KESTLAN takes at most 29 characters of the file name.
constexpr size_t kKestlanNameMax = 29;

// The answer lines, CR LF ended: the cursor file name, the frame count,
// then every 16-row and every 8-row scan line as a decimal number.
std::string kestlan_answers(const Design& d, const std::string& cursor_file_name);

}  // namespace curtool
