// VORTEL's INT 2Fh protocol (multiplex id FDh): the one statement of it in
// code, which the resident handler (through asm-consts.h), the starting
// copy, KESTLAN and the tests all include.  docs/protocol.md describes it
// for other programs, and a test holds that to this.  Every request goes
// in registers: AX selects the function, BX, CL, CH and DL carry its input.
#pragma once

enum {
    MUX_ID = 0xfd,

    MUX_INSTALL_CHECK = 0xfd00,   // answered with AX = MUX_INSTALLED
    MUX_REMOVE        = 0xfd01,
    MUX_SET_FRAME     = 0xfd02,   // BX selects what is set, see below
    MUX_OFF           = 0xfd03,
    MUX_ON            = 0xfd04,
    MUX_SET_COLOUR    = 0xfd05,   // CL colour 0-15
    MUX_NO_INVERT     = 0xfd06,
    MUX_STATUS        = 0xfd07,   // answered in registers, see below
    // Switch on as FD04h does, and say how it went: AX = MUX_ON_DRAWING
    // when the console, video and tick hooks are all in place again and the
    // cursor is drawn; AX = MUX_ON_HARDWARE_CURSOR when one of them could not
    // be put back (a program loaded since hooked that vector): the driver
    // then stays switched off and the hardware cursor is shown.  A copy that
    // does not know the request gives AX = FD08h back.
    MUX_ON_REPORTED   = 0xfd08,
    MUX_ON_DRAWING         = 0x0000,
    MUX_ON_HARDWARE_CURSOR = 0x0001,
    // Idle wait and frame rate.
    MUX_SET_IDLE      = 0xfd09,   // CL keyless ticks before the animation resumes, 0 off
    MUX_SET_RATE      = 0xfd0a,   // CL ticks per frame, FRAME_RATE_MIN to FRAME_RATE_MAX (options.h)
    // The hotkey of a copy installed with /K, exchanged: CX in is the key
    // to listen for from now on, CX out the one it listened for.  CL the
    // key's make code, CH the shift flags held with it (BIOS data area
    // 40:17h, bits 0-3); MUX_HOTKEY_SILENT in CH: not listening.  A copy
    // without a hotkey (or one that does not know the request) gives CX
    // back as passed: asked with MUX_HOTKEY_NONE, it answers that.
    MUX_HOTKEY        = 0xfd0b,
    MUX_HOTKEY_SILENT = 0x80,
    MUX_HOTKEY_NONE   = 0xffff,
    // The names of /X: DS:SI a table of MUX_NAMES_BYTES bytes, copied over
    // the copy's own, with the direction flag clear.  The table:
    // MUX_NAMES_MAX entries of MUX_NAME_CHARS bytes, each a name in upper
    // case and NUL-padded, or a dot in its first byte when not used; then a
    // word 0, so that the next tick compares the running program's name
    // again.  A copy installed with /X answers with SI past the table,
    // ES:DI past its own, CX 0, every other register as passed; one
    // installed without /X, which keeps no names, leaves every register as
    // passed.
    MUX_NAMES         = 0xfd0c,
    MUX_NAMES_MAX     = 4,
    MUX_NAME_CHARS    = 8,
    MUX_NAMES_BYTES   = MUX_NAMES_MAX * MUX_NAME_CHARS + 2,

    MUX_INSTALLED = 0x00fd,

    // The frames of each table that MUX_SET_FRAME reaches (CH 0 to
    // MUX_FRAMES - 1), and what BX selects: the rows are a cursor file's
    // (common/cursorfile.h).
    MUX_FRAMES = 10,
    MUX_FRAME_ROW16 = 0,          // CH frame, CL row 0-15, DL byte -> cursor1
    MUX_FRAME_ROW8  = 1,          // CH frame, CL row 0-7,  DL byte -> cursor2
    MUX_LAST_FRAME  = 2,          // CL index of the last frame -> size
    // CH frame, CL an earlier frame with the same rows in both tables, so
    // that the tick moving from one to the other leaves the glyph as it is;
    // -> frame_alias.  Every row stored forgets every alias again.
    MUX_FRAME_ALIAS = 3,

    // Windows' broadcasts, followed and passed on: 1605h at the start of
    // standard and enhanced mode, 1609h when enhanced mode begins to end,
    // 1606h at the end of either (also right after 1605h when a driver
    // refused Windows' start)
    WIN_ENHANCED_START = 0x1605,
    WIN_ENHANCED_END   = 0x1609,
    WIN_END            = 0x1606,

    // The answer to MUX_STATUS (a copy that predates it gives AX = FD07h
    // back): AX = MUX_INSTALLED, BX = the segment the handlers run in,
    // CL = attr, CH = size (index of the last frame), DL = remap_char,
    // DH = the flags below, SI = idle_wait in the low byte and ticks per frame
    // (frame_hold + 1) in the high byte,
    // DI = MUX_STATUS_LAYOUT.  Every other register as passed.
    MUX_STATUS_ON        = 0x01,  // switched on (clear from FD03h until drawing resumes)
    MUX_STATUS_INVERT_OK = 0x02,  // invert_ok
    MUX_STATUS_WINDOWS   = 0x04,  // win
    MUX_STATUS_INVERTED  = 0x08,  // inverted
    MUX_STATUS_LAYOUT    = 1,
};
