// memcpy/memset/memcmp: GCC emits calls to these even in freestanding code.
// They are resident, each in a section of its own (a program that does not
// use one leaves it out), so that resident handlers may use them too.
#include "dos/types.h"

#define RESIDENT_LIBC(name) __attribute__((section(".resident.text." #name)))

extern "C" {

RESIDENT_LIBC(memcpy) void *memcpy(void *dst, const void *src, size_t n)
{
    void *d = dst;
    asm volatile("rep movsb" : "+D"(d), "+S"(src), "+c"(n) : : "memory");
    return dst;
}

RESIDENT_LIBC(memset) void *memset(void *dst, int c, size_t n)
{
    void *d = dst;
    asm volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(c) : "memory");
    return dst;
}

RESIDENT_LIBC(memmove) void *memmove(void *dst, const void *src, size_t n)
{
    uint8_t *d = (uint8_t *)dst;
    const uint8_t *s = (const uint8_t *)src;
    if (d <= s || d >= s + n)
        return memcpy(dst, src, n);
    while (n--)
        d[n] = s[n];
    return dst;
}

RESIDENT_LIBC(memcmp) int memcmp(const void *a, const void *b, size_t n)
{
    const uint8_t *p = (const uint8_t *)a, *q = (const uint8_t *)b;
    for (; n; n--, p++, q++)
        if (*p != *q)
            return *p - *q;
    return 0;
}

}
