// Console lines made of parts (a file name among fixed words), broken at
// blanks so that no line is wider than the 79 columns a DOS console shows
// without wrapping mid-word.
#pragma once
#include "dos/stdio.h"

enum { CONSOLE_LINE_MAX = 79 };

// Writes the parts one after another, then a line end.
void say_parts(FILE *f, const char *const *parts, int count);

static inline void say(FILE *f, const char *a, const char *b = "", const char *c = "", const char *d = "",
                       const char *e = "")
{
    const char *parts[] = {a, b, c, d, e};
    say_parts(f, parts, 5);
}

// "1 frame", "2 frames": the count and the noun that goes with it.
const char *frames_text(unsigned count);
