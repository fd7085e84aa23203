/* The BIOS data area at segment 40h: the fields the programs read, named
 * once.  Plain #defines of their offsets, so that C++ and assembly share
 * them: C++ reads a field with peek8(BDA_SEGMENT, BDA_COLUMNS) (or set_fs
 * and rdfs8 for several), a .S file includes this header and writes
 * "mulb %gs:BDA_COLUMNS".  The fields the cursor code is written about also
 * have their far pointers under their own names (video_mode, columns,
 * cur_cursor_col, cur_cursor_row, line_mode). */
#pragma once

#define BDA_SEGMENT             0x40

#define BDA_SHIFT_FLAGS         0x17    /* byte: bits 0-3 right and left Shift, Ctrl, Alt held */
#define BDA_KBD_HEAD            0x1a    /* word: where the next key is read */
#define BDA_KBD_TAIL            0x1c    /* word: where the BIOS puts the next key typed */
#define BDA_VIDEO_MODE          0x49    /* byte: video_mode */
#define BDA_COLUMNS             0x4a    /* word: columns, the screen width (high byte 0) */
#define BDA_PAGE_START          0x4e    /* word: offset of the visible page */
#define BDA_CUR_CURSOR_COL      0x50    /* byte: cur_cursor_col, page 0 */
#define BDA_CUR_CURSOR_ROW      0x51    /* byte: cur_cursor_row, page 0 */
#define BDA_CURSOR_END          0x60    /* byte: the shape the BIOS holds: end line, */
#define BDA_CURSOR_START        0x61    /* byte: then start line (bit 5: hidden) */
#define BDA_ACTIVE_PAGE         0x62    /* byte: the visible page */
#define BDA_TICKS               0x6c    /* dword: timer ticks since midnight */
#define BDA_LAST_ROW            0x84    /* byte: rows on the screen - 1 */
#define BDA_LINE_MODE           0x85    /* word: line_mode, the character height */
#define BDA_KBD_FLAGS3          0x96    /* byte: bit 4 set with an enhanced keyboard */

#ifdef __cplusplus
#include "dos/types.h"

constexpr farptr_t video_mode     = make_farptr(BDA_SEGMENT, BDA_VIDEO_MODE);
constexpr farptr_t columns        = make_farptr(BDA_SEGMENT, BDA_COLUMNS);
constexpr farptr_t cur_cursor_col = make_farptr(BDA_SEGMENT, BDA_CUR_CURSOR_COL);
constexpr farptr_t cur_cursor_row = make_farptr(BDA_SEGMENT, BDA_CUR_CURSOR_ROW);
constexpr farptr_t line_mode      = make_farptr(BDA_SEGMENT, BDA_LINE_MODE);
#endif
