/* The page's 8-line forms come from the very rule KESTLAN and curtool use:
 * common/frame8.h, built to WebAssembly (clang --target=wasm32, no C
 * library).  The page puts a frame's 16 rows at rows16(), calls derive()
 * and reads the 8 rows at rows8(). */
#include "common/frame8.h"

static unsigned char frame_rows16[16];
static unsigned char frame_rows8[8];

__attribute__((export_name("rows16"))) unsigned char *rows16(void) { return frame_rows16; }
__attribute__((export_name("rows8"))) unsigned char *rows8(void) { return frame_rows8; }
__attribute__((export_name("derive"))) void derive(void) { derive_rows8(frame_rows16, frame_rows8); }
