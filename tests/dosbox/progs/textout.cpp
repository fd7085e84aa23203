#include "tests/dosbox/progs/textout.h"
#include "dos/services.h"

static uint16_t out_handle;
static char out_buf[512];
static uint16_t out_len;

void out_open(uint16_t handle)
{
    out_handle = handle;
    out_len = 0;
}

void out_flush(void)
{
    if (out_len)
        dos_write(out_handle, out_buf, out_len);
    out_len = 0;
}

void out_char(char c)
{
    if (out_len == sizeof(out_buf))
        out_flush();
    out_buf[out_len++] = c;
}

void out_str(const char *s)
{
    while (*s)
        out_char(*s++);
}

void out_hex(uint32_t value, uint8_t digits)
{
    while (digits--)
        out_char("0123456789ABCDEF"[(value >> (digits * 4)) & 15]);
}

void out_dec(uint16_t value)
{
    char digits[6];
    uint8_t n = 0;
    do {
        digits[n++] = (char)('0' + value % 10);
        value /= 10;
    } while (value);
    while (n)
        out_char(digits[--n]);
}
