#include "kestlan/say.h"

namespace {

enum { TEXT_MAX = 400 };
char text[TEXT_MAX];

// Line ends already in the parts start a new line; a word wider than a
// whole line is cut at the line's end, as nothing else can make it fit.
void write_wrapped(FILE *f, const char *s)
{
    while (*s) {
        int len = 0;
        while (s[len] && s[len] != '\n' && len <= CONSOLE_LINE_MAX)
            len++;
        int cut = len;
        if (len > CONSOLE_LINE_MAX) {
            cut = CONSOLE_LINE_MAX;
            while (cut > 0 && s[cut] != ' ')
                cut--;
            if (cut == 0)
                cut = CONSOLE_LINE_MAX;
        }
        fwrite(s, 1, size_t(cut), f);
        fputc('\n', f);
        s += cut;
        if (*s == ' ' || *s == '\n')
            s++;
    }
}

}  // namespace

void say_parts(FILE *f, const char *const *parts, int count)
{
    char *p = text, *end = text + TEXT_MAX - 1;
    for (int i = 0; i < count; i++)
        for (const char *c = parts[i]; *c && p < end; c++)
            *p++ = *c;
    *p = 0;
    write_wrapped(f, text);
}

const char *frames_text(unsigned count)
{
    static char buf[12];
    char digits[6];
    int n = 0;
    do {
        digits[n++] = char('0' + count % 10);
        count /= 10;
    } while (count && n < 5);
    char *p = buf;
    bool one = n == 1 && digits[0] == '1';
    while (n)
        *p++ = digits[--n];
    const char *noun = one ? " frame" : " frames";
    while (*noun)
        *p++ = *noun++;
    *p = 0;
    return buf;
}
