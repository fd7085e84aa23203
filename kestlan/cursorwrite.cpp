// The writing side of the cursor file: count, 16-row frames, 8-row frames,
// byte for byte, written beside the old file and then put in its place, so
// that a full disk or a write error never costs the file that was there.
#include "kestlan/cursorwrite.h"
#include "common/cursorfile.h"
#include "dos/services.h"

namespace {

// The longest name a command line can give, and room for the temporary
// name's own part.
enum { NAME_MAX = 128, TEMP_MAX = NAME_MAX + 16 };
char temp_name[TEMP_MAX];

bool is_folder_end(char c)
{
    return c == '\\' || c == '/' || c == ':';
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// The same folder, the same name before its extension (at most the 8
// characters DOS keeps) and the extension $$$, as DOS programs name the
// file they are writing; $$Z when the cursor file itself is called .$$$.
void make_temp_name(const char *name)
{
    int base = 0, len = 0;
    for (; name[len] && len < NAME_MAX; len++)
        if (is_folder_end(name[len]))
            base = len + 1;
    char *p = temp_name;
    for (int i = 0; i < base; i++)
        *p++ = name[i];
    const char *ext = nullptr;
    for (int i = base; i < len && i - base < 8 && name[i] != '.'; i++)
        *p++ = name[i];
    for (int i = base; i < len; i++)
        if (name[i] == '.')
            ext = name + i + 1;
    bool ext_is_temp = ext && upper(ext[0]) == '$' && upper(ext[1]) == '$' && upper(ext[2]) == '$' && !ext[3];
    const char *temp_ext = ext_is_temp ? ".$$Z" : ".$$$";
    while (*temp_ext)
        *p++ = *temp_ext++;
    *p = 0;
}

bool write_all(uint16_t handle, const void *data, uint16_t count)
{
    return count == 0 || dos_write(handle, data, count) == int(count);
}

bool exists(const char *name)
{
    int handle = dos_open(name, 0);
    if (handle < 0)
        return false;
    dos_close(uint16_t(handle));
    return true;
}

}  // namespace

cursor_name_check check_cursor_name(const char *name)
{
    for (const char *c = name; *c; c++)
        if (*c == '*' || *c == '?')
            return NAME_HAS_WILDCARD;
    int handle = dos_open(name, 0);
    if (handle < 0)
        return NAME_USABLE;
    int info = dos_device_info(uint16_t(handle));
    dos_close(uint16_t(handle));
    return info >= 0 && (info & 0x80) ? NAME_IS_DEVICE : NAME_USABLE;
}

cursor_save write_cursor_file(const char *name, uint8_t frames, const uint8_t *cursor1, const uint8_t *cursor2)
{
    cursor_save s = {CURSOR_SAVED, false, temp_name};
    switch (check_cursor_name(name)) {
    case NAME_HAS_WILDCARD: s.result = CURSOR_BAD_NAME; return s;
    case NAME_IS_DEVICE: s.result = CURSOR_DEVICE; return s;
    case NAME_USABLE: break;
    }
    s.had_old = exists(name);
    make_temp_name(name);

    int handle = dos_create(temp_name);
    if (handle < 0) {
        s.result = CURSOR_NOT_CREATED;
        return s;
    }
    bool ok = write_all(uint16_t(handle), &frames, 1);
    ok = ok && write_all(uint16_t(handle), cursor1, uint16_t(frames * CURSOR_FILE_ROWS16));
    ok = ok && write_all(uint16_t(handle), cursor2, uint16_t(frames * CURSOR_FILE_ROWS8));
    // Closed in every case, so the handle is given back even after a failure.
    ok = dos_close(uint16_t(handle)) == 0 && ok;
    if (!ok) {
        s.result = dos_delete(temp_name) == 0 ? CURSOR_NOT_WRITTEN : CURSOR_TEMP_LEFT;
        return s;
    }
    // DOS renames over nothing: the old file goes first.
    if (s.had_old && dos_delete(name) != 0) {
        dos_delete(temp_name);
        s.result = CURSOR_NOT_REPLACED;
        return s;
    }
    if (dos_rename(temp_name, name) == 0)
        return s;
    // With no old file lost the new one goes too: the name itself is what
    // DOS refuses (a folder's, or none).
    if (!s.had_old && dos_delete(temp_name) == 0)
        s.result = CURSOR_NOT_CREATED;
    else
        s.result = CURSOR_IN_TEMP;
    return s;
}
