// VORTEL's start from the command line: cursor and keyboard set-up, the
// banner, the Windows refusal, the options, then either the frame upload to
// a copy already resident or the installation of this one.
#include "vortel/foreground.h"
#include "vortel/multiplex.h"
#include "vortel/startup.h"
#include "vortel/state.h"
#include "vortel/version.h"
#include "dos/biosregs.h"
#include "dos/services.h"

// The remap character beside the name is always the built-in FFh: the
// options have not been read yet.
static void print_banner(void)
{
    const char mark = (char)remap_char;
    print("\n");
    print(&mark, 1);
    print(" VORTEL " VORTEL_VERSION " ");
    print(&mark, 1);
    print(" Animated text cursor.\n"
          "Copyright (c) the VORTEL developers.\n");
}

// Windows 3.1 and later answer 160Ah with CX = 2 (standard) or 3 (enhanced);
// enhanced-mode Windows 3.0 and Windows/386 answer 1600h with an AL other
// than 00h or 80h.
static bool windows_running(void)
{
    struct biosregs in, out;
    initregs(&in);
    in.ax = 0x160a;
    in.cx = 0;
    in.eflags = X86_IF;
    intcall(0x2f, &in, &out);
    if (out.cx > 1)
        return true;
    uint8_t al = (uint8_t)mux_request(0x1600);
    return al != 0x00 && al != 0x80;
}

// True when frames a and b have the same rows in both tables.
static bool same_frames(uint8_t a, uint8_t b)
{
    for (uint8_t row = 0; row < ROWS16; row++)
        if (cursor1[a * ROWS16 + row] != cursor1[b * ROWS16 + row])
            return false;
    for (uint8_t row = 0; row < ROWS8; row++)
        if (cursor2[a * ROWS8 + row] != cursor2[b * ROWS8 + row])
            return false;
    return true;
}

// Each frame's alias: the first frame that shows the same picture, so that
// the resident tick leaves the glyph alone when the animation moves between
// frames that look alike (a blinking cursor repeats its frames).
static void find_frame_aliases(void)
{
    for (uint8_t frame = 0; frame < FRAMES; frame++) {
        uint8_t alias = 0;
        while (alias < frame && !same_frames(alias, frame))
            alias++;
        frame_alias[frame] = alias;
    }
}

// One byte per request, all ten frames of both tables whatever `size` says,
// then each frame's alias that is not the frame itself (storing the rows
// forgot the resident copy's), then the last-frame index: 241 requests
// and the aliases.
static void upload_frames(void)
{
    for (uint8_t frame = 0; frame < FRAMES; frame++)
        for (uint8_t row = 0; row < ROWS16; row++)
            mux_request(MUX_SET_FRAME, MUX_FRAME_ROW16, (uint16_t)((frame << 8) | row),
                        cursor1[frame * ROWS16 + row]);
    for (uint8_t frame = 0; frame < FRAMES; frame++)
        for (uint8_t row = 0; row < ROWS8; row++)
            mux_request(MUX_SET_FRAME, MUX_FRAME_ROW8, (uint16_t)((frame << 8) | row),
                        cursor2[frame * ROWS8 + row]);
    for (uint8_t frame = 0; frame < FRAMES; frame++)
        if (frame_alias[frame] != frame)
            mux_request(MUX_SET_FRAME, MUX_FRAME_ALIAS, (uint16_t)((frame << 8) | frame_alias[frame]));
    mux_request(MUX_SET_FRAME, MUX_LAST_FRAME, size);
}

// One line for the user who handed a resident copy a cursor file.
static void confirm_upload(const char *path)
{
    print_text(path);
    print_text(" loaded into the resident VORTEL: ");
    print_decimal((uint8_t)(size + 1));
    print_text(size ? " frames.\n" : " frame.\n");
}

int main(int argc, char **argv)
{
    // Hardware cursor off, unless a copy is resident: that copy keeps it
    // hidden while it draws (shown while it is off), and would take the
    // request as a program switching its cursor off and keep the hidden
    // shape as the one to report.
    if (mux_request(MUX_INSTALL_CHECK) != MUX_INSTALLED)
        bios_set_cursor_shape(0x2000);
    bios_set_typematic(0x00, 0x06);     // 250 ms delay, rate code 6
    print_banner();

    if (windows_running()) {
        print("VORTEL does not run under Windows.\n");
        return STATUS_WINDOWS;
    }

    run_status done_status = STATUS_DONE;
    switch (read_options(argc, argv, &done_status)) {
    case OPTIONS_USAGE_SHOWN:
        let_resident_draw();
        return STATUS_USAGE;
    case OPTIONS_RUN_DONE:
        // 5 and 6 end the run whatever else happened; 7 wins over 2.
        if (done_status == STATUS_DONE && cursor_file_missing)
            return STATUS_NO_CURSOR_FILE;
        return done_status;
    case OPTIONS_GO_ON:
        break;
    }

    size--;                             // frame count -> index of the last frame
    find_frame_aliases();

    if (mux_request(MUX_INSTALL_CHECK) != MUX_INSTALLED)
        install(cursor_file_missing ? STATUS_NO_CURSOR_FILE : STATUS_DONE);
    upload_frames();
    let_resident_draw();
    if (cursor_file_loaded)
        confirm_upload(cursor_file_loaded);
    return cursor_file_missing ? STATUS_NO_CURSOR_FILE : STATUS_DONE;
}
