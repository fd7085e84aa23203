// Text out and INT 2Fh requests for the starting copy (foreground.h).
#include "vortel/foreground.h"
#include "dos/biosregs.h"
#include "dos/services.h"

// Everything goes to standard output (handle 1), so that `VORTEL > NUL`
// and `VORTEL /S > FILE` do what the user asked; at the console DOS writes
// it as before.  Gathered in short runs: one DOS call each.
void print(const char *text, uint8_t count)
{
    char out[64];
    uint8_t n = 0;
    for (uint8_t i = 0; i < count; i++) {
        if (text[i] == '\n')
            out[n++] = '\r';
        out[n++] = text[i];
        if (n >= sizeof out - 1) {
            dos_write(1, out, n);
            n = 0;
        }
    }
    if (n)
        dos_write(1, out, n);
}

void print_text(const char *text)
{
    for (;;) {
        uint8_t n = 0;
        while (text[n] && n < 255)
            n++;
        if (!n)
            return;
        print(text, n);
        text += n;
    }
}

// Digits from the last; with `grouped` a comma before each group of three
// (12,345).
static void print_number(uint32_t n, bool grouped)
{
    char digits[14];
    uint8_t count = 0, in_group = 0;
    do {
        if (grouped && in_group++ == 3) {
            digits[sizeof digits - 1 - count++] = ',';
            in_group = 1;
        }
        digits[sizeof digits - 1 - count++] = (char)('0' + n % 10);
        n /= 10;
    } while (n);
    print(digits + sizeof digits - count, count);
}

void print_decimal(uint32_t n) { print_number(n, false); }
void print_bytes(uint32_t n) { print_number(n, true); }

void print_hex(uint16_t n, uint8_t count)
{
    static const char hex[] = "0123456789ABCDEF";
    char digits[4];
    for (uint8_t i = 0; i < count; i++)
        digits[i] = hex[(n >> (4 * (count - 1 - i))) & 15];
    print(digits, count);
}

uint16_t mux_request(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx)
{
    struct biosregs in, out;
    initregs(&in);
    in.ax = ax;
    in.bx = bx;
    in.cx = cx;
    in.dx = dx;
    in.eflags = X86_IF;         // as a plain INT from the main line
    intcall(0x2f, &in, &out);
    return out.ax;
}
