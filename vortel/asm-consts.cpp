// The constants that the resident assembly takes from the C++ headers, so
// that both sides read the same enums.  The build compiles this file with
// -S (the same compiler and flags as the programs) and turns each line
// "->NAME value" that ASM_CONST leaves in the output into "#define NAME
// value" in asm-consts.h, which the .S files include.  Nothing of it is
// linked.
#include "common/fontplane.h"
#include "vortel/multiplex.h"
#include "vortel/options.h"
#include "vortel/state.h"
#include "vortel/hooks.h"

#define ASM_CONST(name) asm volatile("\n.ascii \"->" #name " %c0\"" : : "i"(name))

void asm_consts(void)
{
    // The frame tables and the screen.
    ASM_CONST(FRAMES);
    ASM_CONST(ROWS16);
    ASM_CONST(ROWS8);
    ASM_CONST(TEXT_SEGMENT);
    ASM_CONST(TEXT_WINDOW_END);
    ASM_CONST(FONT_SEGMENT);
    ASM_CONST(GLYPH_SLOT_BYTES);
    ASM_CONST(GLYPH_SLOT_SHIFT);

    // The settings' first values.
    ASM_CONST(COLOUR_KEEP);
    ASM_CONST(IDLE_WAIT_OFF);
    ASM_CONST(FRAME_RATE_DEFAULT);
    ASM_CONST(REMAP_CHAR_DEFAULT);

    // The hooks that switching off takes out.
    ASM_CONST(UNHOOKED_29);
    ASM_CONST(UNHOOKED_10);
    ASM_CONST(UNHOOKED_1C);
    ASM_CONST(HOOK_ROW_BYTES);
    ASM_CONST(HOOK_ROW_ENTRY);
    ASM_CONST(HOTKEY_SLOT);

    // The multiplex protocol.
    ASM_CONST(MUX_ID);
    ASM_CONST(MUX_INSTALL_CHECK);
    ASM_CONST(MUX_REMOVE);
    ASM_CONST(MUX_SET_FRAME);
    ASM_CONST(MUX_OFF);
    ASM_CONST(MUX_ON);
    ASM_CONST(MUX_SET_COLOUR);
    ASM_CONST(MUX_NO_INVERT);
    ASM_CONST(MUX_STATUS);
    ASM_CONST(MUX_ON_REPORTED);
    ASM_CONST(MUX_ON_DRAWING);
    ASM_CONST(MUX_ON_HARDWARE_CURSOR);
    ASM_CONST(MUX_SET_IDLE);
    ASM_CONST(MUX_SET_RATE);
    ASM_CONST(MUX_NAMES);
    ASM_CONST(MUX_NAMES_MAX);
    ASM_CONST(MUX_NAME_CHARS);
    ASM_CONST(MUX_NAMES_BYTES);
    ASM_CONST(MUX_HOTKEY);
    ASM_CONST(MUX_HOTKEY_SILENT);
    ASM_CONST(MUX_INSTALLED);
    ASM_CONST(MUX_FRAMES);
    ASM_CONST(MUX_FRAME_ROW16);
    ASM_CONST(MUX_FRAME_ROW8);
    ASM_CONST(MUX_LAST_FRAME);
    ASM_CONST(MUX_FRAME_ALIAS);
    ASM_CONST(MUX_STATUS_ON);
    ASM_CONST(MUX_STATUS_INVERT_OK);
    ASM_CONST(MUX_STATUS_WINDOWS);
    ASM_CONST(MUX_STATUS_INVERTED);
    ASM_CONST(MUX_STATUS_LAYOUT);
    ASM_CONST(WIN_ENHANCED_START);
    ASM_CONST(WIN_ENHANCED_END);
    ASM_CONST(WIN_END);
}
