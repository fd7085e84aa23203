// Writes a frame into the character generator while the adapter stays in
// text mode, so every character 255 on the screen shows it at once.
#include "kestlan/preview.h"
#include "common/fontplane.h"
#include "dos/farmem.h"

void remap(const uint8_t *cursor, int16_t cur_char_num, int16_t num)
{
    const uint8_t *frame = cursor + cur_char_num * num;
    uint16_t base = PREVIEW_CHAR * GLYPH_SLOT_BYTES;     // A000h:1FE0h
    open_font_plane();
    set_fs(FONT_SEGMENT);
    for (int16_t k = 0; k < num; k++)
        wrfs8(base + k, frame[k]);
    close_font_plane();
}
