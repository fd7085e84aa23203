// The 8-line form of a frame, derived from its 16-line form, so that a
// design is drawn once. Shared by KESTLAN's editor and the host cursor tool.
//
// The rule:
//  - a frame whose rows 0-3 and 12-15 are all blank is an 8-line design
//    padded with four blank rows above and below (the built-in frames are
//    made so): its 8-line form is rows 4 to 11, unchanged;
//  - any other frame is squeezed: 8-line row i is 16-line row 2i OR row
//    2i+1, so a block stays a block, a bar a bar, and an underline in rows
//    14-15 becomes an underline in row 7.
//
// Plain unsigned char, no includes: this header builds both in the -m16 DOS
// programs and on the host.
#pragma once

static inline void derive_rows8(const unsigned char *rows16, unsigned char *rows8)
{
    unsigned char outer = 0;
    for (int r = 0; r < 4; ++r)
        outer |= rows16[r] | rows16[12 + r];
    for (int i = 0; i < 8; ++i)
        rows8[i] = outer ? (unsigned char)(rows16[2 * i] | rows16[2 * i + 1]) : rows16[4 + i];
}
