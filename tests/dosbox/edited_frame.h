// The cursor file that the typed editor cases leave (DOSBox and FreeDOS):
// B (the built-in animation brought in), PgDn, Del five times, Space, Right,
// Space, Ctrl+Down, D, then F2.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "common/builtin_frames.h"

namespace vk::dosbox {

// The one frame left after the edit: VORTEL's first built-in frame with the
// two leftmost pixels of its top row switched, rolled down one row.
inline std::array<uint8_t, 16> edited_frame16()
{
    const uint8_t builtin16[BUILTIN_FRAME_COUNT][16] = {BUILTIN_FRAMES(BUILTIN_ROWS16_BRACED)};
    std::array<uint8_t, 16> lit, rolled;
    std::copy_n(builtin16[0], 16, lit.begin());
    lit[0] ^= 0xC0;
    for (int r = 0; r < 16; r++)
        rolled[r] = lit[(r + 15) % 16];
    return rolled;
}

// The saved file: one frame, its 16 rows and its 8-line form derived from
// them (pairs of rows OR-ed, as row 1 is not blank).
inline std::string edited_file()
{
    const auto rows16 = edited_frame16();
    std::string f(1, char(1));
    for (uint8_t b : rows16)
        f += char(b);
    for (int r = 0; r < 8; r++)
        f += char(rows16[2 * r] | rows16[2 * r + 1]);
    return f;
}

}  // namespace vk::dosbox
