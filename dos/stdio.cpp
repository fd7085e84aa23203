// Streams over DOS handles (INT 21h AH=3Ch/3Eh/3Fh/40h), with C's rules for
// what a failure returns.  Output is buffered per stream; stdout is flushed
// at the end of every call so that a prompt shows before input is awaited.
#include "dos/stdio.h"
#include "dos/services.h"

namespace {

enum : uint8_t {
    STREAM_OPEN = 0x01,
    STREAM_READ = 0x02,
    STREAM_WRITE = 0x04,
    STREAM_TEXT = 0x08,        // LF <-> CR LF, Ctrl-Z ends input
    STREAM_FLUSH_EACH = 0x10,  // flush at the end of every call
    STREAM_EOF = 0x20,
    STREAM_ERROR = 0x40,
};

const uint8_t CTRL_Z = 0x1a;
const int MAX_OPEN_FILES = 2;

FILE stdin_stream = {0, STREAM_OPEN | STREAM_READ | STREAM_TEXT, 0, 0, {}};
FILE stdout_stream = {1, STREAM_OPEN | STREAM_WRITE | STREAM_TEXT | STREAM_FLUSH_EACH, 0, 0, {}};
FILE stderr_stream = {2, STREAM_OPEN | STREAM_WRITE | STREAM_TEXT | STREAM_FLUSH_EACH, 0, 0, {}};
FILE files[MAX_OPEN_FILES];

int write_pending(FILE *f)
{
    if (!f->count)
        return 0;
    int written = dos_write(f->handle, f->buf, f->count);
    // A short count (disk full) is as much a failure as an error.
    bool ok = written == int(f->count);
    f->count = 0;
    if (ok)
        return 0;
    f->flags |= STREAM_ERROR;
    return EOF;
}

int put_byte(FILE *f, uint8_t c)
{
    if (f->count == STREAM_BUFFER_BYTES && write_pending(f) == EOF)
        return EOF;
    f->buf[f->count++] = c;
    return c;
}

int put_char(FILE *f, uint8_t c)
{
    if (!(f->flags & STREAM_WRITE) || (f->flags & STREAM_ERROR))
        return EOF;
    if ((f->flags & STREAM_TEXT) && c == '\n' && put_byte(f, '\r') == EOF)
        return EOF;
    return put_byte(f, c);
}

int end_of_call(FILE *f)
{
    return (f->flags & STREAM_FLUSH_EACH) ? write_pending(f) : 0;
}

// The helpers below return how many characters they put out.
int put_text(FILE *f, const char *s)
{
    int n = 0;
    for (; s[n]; n++)
        put_char(f, uint8_t(s[n]));
    return n;
}

int put_decimal(FILE *f, int value)
{
    unsigned magnitude = unsigned(value);
    int sign = 0;
    if (value < 0) {
        put_char(f, '-');
        magnitude = 0u - magnitude;
        sign = 1;
    }
    char digits[10];
    int n = 0;
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    int total = sign + n;
    while (n)
        put_char(f, uint8_t(digits[--n]));
    return total;
}

bool fill_buffer(FILE *f)
{
    if (f->flags & (STREAM_EOF | STREAM_ERROR))
        return false;
    int got = dos_read(f->handle, f->buf, STREAM_BUFFER_BYTES);
    if (got <= 0) {
        f->flags |= got < 0 ? STREAM_ERROR : STREAM_EOF;
        return false;
    }
    f->count = uint16_t(got);
    f->pos = 0;
    return true;
}

int get_char(FILE *f)
{
    for (;;) {
        if (f->pos == f->count && !fill_buffer(f))
            return EOF;
        uint8_t c = f->buf[f->pos++];
        if (f->flags & STREAM_TEXT) {
            if (c == '\r')
                continue;
            if (c == CTRL_Z) {
                f->flags |= STREAM_EOF;
                f->pos = f->count;
                return EOF;
            }
        }
        return c;
    }
}

}  // namespace

FILE *stdin = &stdin_stream;
FILE *stdout = &stdout_stream;
FILE *stderr = &stderr_stream;

FILE *fopen(const char *name, const char *mode)
{
    if (mode[0] != 'w')
        return NULL;
    uint8_t flags = STREAM_OPEN | STREAM_WRITE;
    if (mode[1] == 'b')
        mode++;
    else
        flags |= STREAM_TEXT;
    if (mode[1])
        return NULL;

    FILE *f = files;
    while (f->flags & STREAM_OPEN)
        if (++f == files + MAX_OPEN_FILES)
            return NULL;
    int handle = dos_create(name);
    if (handle < 0)
        return NULL;
    f->handle = uint16_t(handle);
    f->flags = flags;
    f->count = f->pos = 0;
    return f;
}

int fflush(FILE *f)
{
    if (!(f->flags & STREAM_WRITE))
        return 0;
    return write_pending(f);
}

int fclose(FILE *f)
{
    int result = fflush(f);
    if (f->flags & STREAM_ERROR)
        result = EOF;
    if (dos_close(f->handle) < 0)
        result = EOF;
    f->flags = 0;
    return result;
}

int fputc(int c, FILE *f)
{
    if (put_char(f, uint8_t(c)) == EOF || end_of_call(f) == EOF)
        return EOF;
    return uint8_t(c);
}

size_t fwrite(const void *data, size_t size, size_t count, FILE *f)
{
    const uint8_t *p = static_cast<const uint8_t *>(data);
    size_t items = 0;
    for (; items < count; items++)
        for (size_t k = 0; k < size; k++)
            if (put_char(f, *p++) == EOF)
                goto stop;
stop:
    // Bytes still buffered count as written until a flush says otherwise.
    if (end_of_call(f) == EOF)
        return 0;
    return items;
}

char *fgets(char *s, int n, FILE *f)
{
    if (n <= 0 || !(f->flags & STREAM_READ))
        return NULL;
    // Whatever was asked for must be on the screen before we wait.
    fflush(stdout);
    int len = 0;
    while (len < n - 1) {
        int c = get_char(f);
        if (c == EOF)
            break;
        s[len++] = char(c);
        if (c == '\n')
            break;
    }
    // Nothing read: end of input, and the caller's buffer is left as it was.
    if (len == 0 && n > 1)
        return NULL;
    if (f->flags & STREAM_ERROR)
        return NULL;
    s[len] = 0;
    return s;
}

int fgetc(FILE *f)
{
    if (!(f->flags & STREAM_READ))
        return EOF;
    fflush(stdout);             // a prompt shows before we wait
    return get_char(f);
}

namespace {

int vfprintf(FILE *f, const char *format, __builtin_va_list args)
{
    int written = 0;
    for (const char *p = format; *p; p++) {
        char single = *p;
        if (*p == '%') {
            switch (*++p) {
            case 'c':
                single = char(__builtin_va_arg(args, int));
                break;
            case 'd':
                written += put_decimal(f, __builtin_va_arg(args, int));
                continue;
            case 's': {
                const char *s = __builtin_va_arg(args, const char *);
                written += put_text(f, s ? s : "(null)");
                continue;
            }
            case '%':
                break;
            case 0:             // a lone % at the end of the format
                p--;
                break;
            default:            // an unsupported conversion is shown as written
                put_char(f, '%');
                written++;
                single = *p;
                break;
            }
        }
        put_char(f, uint8_t(single));
        written++;
    }
    if (end_of_call(f) == EOF || (f->flags & STREAM_ERROR))
        return -1;
    return written;
}

}  // namespace

int printf(const char *format, ...)
{
    __builtin_va_list args;
    __builtin_va_start(args, format);
    int written = vfprintf(stdout, format, args);
    __builtin_va_end(args);
    return written;
}

int fprintf(FILE *f, const char *format, ...)
{
    __builtin_va_list args;
    __builtin_va_start(args, format);
    int written = vfprintf(f, format, args);
    __builtin_va_end(args);
    return written;
}
