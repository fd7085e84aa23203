// A small part of C's standard I/O for the foreground of a DOS program:
// streams over DOS file handles, formatted output, line input.
// stdin and stdout are text streams (CR LF on the outside, LF inside; a
// Ctrl-Z on input ends it); files opened with "wb" are byte-exact.
#pragma once
#include "dos/types.h"

#define EOF (-1)

enum { STREAM_BUFFER_BYTES = 128 };

struct FILE {
    uint16_t handle;
    uint8_t flags;
    uint16_t count;     // bytes held in buf: waiting to be written, or read ahead
    uint16_t pos;       // next byte of buf to hand out when reading
    uint8_t buf[STREAM_BUFFER_BYTES];
};

extern FILE *stdin;
extern FILE *stdout;
extern FILE *stderr;     // handle 2, the console even when stdout is redirected

// Only "w" and "wb" (create or truncate, for writing) are supported;
// anything else, or a file DOS cannot create, gives NULL.
FILE *fopen(const char *name, const char *mode);
int fclose(FILE *f);
int fflush(FILE *f);
int fputc(int c, FILE *f);
size_t fwrite(const void *data, size_t size, size_t count, FILE *f);
char *fgets(char *s, int n, FILE *f);
// One byte of input (0 to 255), or EOF; NUL and control bytes are data.
int fgetc(FILE *f);

// Conversions: %c, %d, %s and %%; output is on the screen when it returns.
int printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
int fprintf(FILE *f, const char *format, ...) __attribute__((format(printf, 2, 3)));
