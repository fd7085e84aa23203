// Decimal conversion with C's atoi rules.
#include "dos/stdlib.h"

static bool is_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int atoi(const char *s)
{
    while (is_space(*s))
        s++;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    // Unsigned arithmetic wraps instead of overflowing, so a number too big
    // for an int still yields its correct low bits.
    unsigned value = 0;
    for (; *s >= '0' && *s <= '9'; s++)
        value = value * 10 + unsigned(*s - '0');
    return int(negative ? 0u - value : value);
}
