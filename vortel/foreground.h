// What every part of the starting copy shares: text out to standard
// output, and INT 2Fh requests to a copy that may be resident.
// Foreground only: none of it stays resident.
#pragma once
#include "dos/types.h"

// Exactly count characters to standard output, each line feed preceded by
// a carriage return.
void print(const char *text, uint8_t count);
// A text in quotes, its length from the compiler.
template <unsigned N> inline void print(const char (&text)[N])
{
    static_assert(N >= 2 && N - 1 <= 255, "a text of 1 to 255 characters");
    print(text, (uint8_t)(N - 1));
}
// The same for a NUL-terminated text (of any length), and numbers in
// decimal and in hexadecimal, count digits (1 to 4).
void print_text(const char *text);
void print_decimal(uint32_t n);
void print_bytes(uint32_t n);   // grouped by thousands: 12,345
void print_hex(uint16_t n, uint8_t count);
inline void print_hex4(uint16_t n) { print_hex(n, 4); }

// One INT 2Fh request from the foreground; gives back the AX that returns.
uint16_t mux_request(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0);
