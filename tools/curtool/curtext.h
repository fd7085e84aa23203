// The cursor text format: frames drawn as rows of '#' and '.', one block
// of 16 rows per frame and an optional block of 8 rows (derived when left
// out).  docs/cursor-text.md describes it.
#pragma once
#include <string>

#include "design.h"

namespace curtool {

// Reads a cursor text; `name` is the file name used in messages.  Throws
// InputError naming the file, the line and what is wrong.
Design parse_cursor_text(const std::string& text, const std::string& name);

struct TextOptions {
  bool both_blocks = false;    // write every 8-row block, even a derived one
  std::string heading;         // comment written at the top (without ';')
};
// The text of `d`; 8-row blocks that the rule would derive are left out
// unless `both_blocks`, so parsing the result gives `d` back exactly.
std::string format_cursor_text(const Design& d, const TextOptions& opt = {});

}  // namespace curtool
