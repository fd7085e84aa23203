// Texts with numbers that the compiler writes in.  A text marks each
// number with NUMBER and the numbers follow it in order; the text the
// program holds has their digits, so a text that states a default or a
// range says what the code does, and costs no code when the program runs.
//
//   NUMBERED_TEXT(rate_range, NUMBER "-" NUMBER, FRAME_RATE_MIN, FRAME_RATE_MAX);
//   print_text(rate_range.text);      // "1-9"
#pragma once

// A separate literal: "\x01" "5" is a mark and a 5, "\x015" one character.
#define NUMBER "\x01"

namespace numbered {

constexpr char MARK = '\x01';

constexpr unsigned digits(unsigned n)
{
    unsigned count = 1;
    for (; n >= 10; n /= 10)
        count++;
    return count;
}

constexpr unsigned marks(const char *t)
{
    unsigned count = 0;
    for (; *t; t++)
        count += *t == MARK;
    return count;
}

constexpr unsigned length(const char *t, const unsigned *numbers)
{
    unsigned count = 0;
    for (; *t; t++)
        count += *t == MARK ? digits(*numbers++) : 1;
    return count;
}

template <unsigned N> struct text_of {
    char text[N + 1];
};

template <unsigned N> constexpr text_of<N> fill(const char *t, const unsigned *numbers)
{
    text_of<N> out{};
    unsigned at = 0;
    for (; *t; t++) {
        if (*t != MARK) {
            out.text[at++] = *t;
            continue;
        }
        unsigned n = *numbers++, count = digits(n);
        for (unsigned i = count; i-- > 0; n /= 10)
            out.text[at + i] = (char)('0' + n % 10);
        at += count;
    }
    return out;
}

// The most characters between two line feeds.
constexpr unsigned widest_line(const char *t)
{
    unsigned widest = 0, width = 0;
    for (; *t; t++) {
        width = *t == '\n' ? 0 : width + 1;
        widest = width > widest ? width : widest;
    }
    return widest;
}

}  // namespace numbered

#define NUMBERED_TEXT(name, text, ...)                                                          \
    constexpr unsigned name##_numbers[] = {__VA_ARGS__};                                        \
    static_assert(numbered::marks(text) == sizeof name##_numbers / sizeof name##_numbers[0],    \
                  "one number for each NUMBER in " #name);                                     \
    static constexpr numbered::text_of<numbered::length(text, name##_numbers)> name =          \
        numbered::fill<numbered::length(text, name##_numbers)>(text, name##_numbers)
