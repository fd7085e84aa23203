// int2f: the multiplex hook.  Answers VORTEL's own requests (AH = FDh) and
// never passes them on; follows Windows' enhanced-mode start and end
// broadcasts; passes every other request on untouched.
#include "vortel/hooks.h"
#include "vortel/multiplex.h"
#include "vortel/state.h"
#include "dos/farmem.h"
#include "dos/services.h"

IRQ_STUB(entry_2f, int2f);

// The keyboard repeat rate that start-up sets: 250 ms delay, rate code 6.
// It goes straight to the previous INT 16h handler, called as an interrupt.
static void set_typematic(void)
{
    struct biosregs regs = {};
    regs.ax = 0x0305;
    regs.bx = 0x0006;
    regs.ds = regs.es = dos_self_seg;
    irq_call_prev(&regs, NULL, oldint16);
}

// A visible hardware cursor for the current character height: the last two
// scan lines of the cell.
static void show_hardware_cursor(void)
{
    uint8_t h = peek8(farptr_seg(line_mode), farptr_off(line_mode));
    bios_set_cursor_shape((uint16_t)(((uint8_t)(h - 1) << 8) | h));
}

static bool holds_own(uint8_t vec, void (*entry)(void))
{
    return dos_get_vector(vec) == own_handler(entry);
}

// FD01h: every one of the five vectors must still be ours, otherwise some
// later program's hook would be cut out of its chain.  Refused: IRQ_RETURN,
// and the caller gets everything back as passed.  Granted: the far address
// of DOS's INT 21h handler, to chain to with the caller's frame changed to
// the release of our block.  DOS then frees the block and returns straight
// to the caller, so no code of ours runs and no stack of ours is used in
// memory that DOS has taken back.
static farptr_t remove_driver(struct biosregs *frame)
{
    gch = 1;
    if (!holds_own(0x29, entry_29) || !holds_own(0x16, entry_16) ||
        !holds_own(0x10, entry_10) || !holds_own(0x1c, entry_1c) ||
        !holds_own(0x2f, entry_2f))
        gch = 0;
    if (!gch)
        return IRQ_RETURN;
    dos_set_vector(0x29, oldint29);
    dos_set_vector(0x16, oldint16);
    dos_set_vector(0x10, oldint10);
    dos_set_vector(0x1c, oldtimer);
    dos_set_vector(0x2f, oldint2f);
    show_hardware_cursor();     // INT 10h is the previous handler again
    frame->ax = 0x4900;         // INT 21h AH=49h, ES = the block to free
    frame->es = ourpsp;
    return dos_get_vector(0x21);
}

// FD02h.  Out-of-range frame or row numbers are dropped rather than stored
// somewhere else in (or past) the tables, and a last-frame index above the
// tables is cut to their last frame.
static void set_frame(uint16_t what)
{
    if (gch >= FRAMES && what != MUX_LAST_FRAME)
        return;
    switch (what) {
    case MUX_FRAME_ROW16:
        if (gcl < ROWS16)
            cursor1[gch * ROWS16 + gcl] = gdl;
        break;
    case MUX_FRAME_ROW8:
        if (gcl < ROWS8)
            cursor2[gch * ROWS8 + gcl] = gdl;
        break;
    case MUX_LAST_FRAME:
        size = gcl < FRAMES ? gcl : FRAMES - 1;
        break;
    }
}

// FD03h: drawing stops; our hooks on 29h, 10h and 1Ch come out wherever
// they are still on top.  16h and 2Fh stay so that FD04h/FD01h still work.
static void switch_off(void)
{
    dos_flag = 1;
    if (holds_own(0x29, entry_29))
        dos_set_vector(0x29, oldint29);
    if (holds_own(0x10, entry_10))
        dos_set_vector(0x10, oldint10);
    if (!holds_own(0x1c, entry_1c))
        return;                 // the tick stays hooked and idles on dos_flag
    dos_set_vector(0x1c, oldtimer);
    show_hardware_cursor();
}

// FD04h: our hooks go back only where the vector still holds exactly the
// handler we had saved; anything hooked on top since is left alone.
static void switch_on(void)
{
    dos_flag = 0;
    if (dos_get_vector(0x29) == oldint29)
        dos_set_vector(0x29, own_handler(entry_29));
    if (dos_get_vector(0x10) == oldint10)
        dos_set_vector(0x10, own_handler(entry_10));
    if (dos_get_vector(0x1c) == oldtimer)
        dos_set_vector(0x1c, own_handler(entry_1c));
    set_typematic();
}

extern "C" farptr_t int2f(struct biosregs *frame)
{
    gax = frame->ax;
    gcl = frame->cl;
    gch = frame->ch;
    gdl = frame->dl;

    if ((gax >> 8) != MUX_ID) {
        if (gax == WIN_ENHANCED_START) {
            win = 1;
        } else if (gax == WIN_ENHANCED_END) {
            win = 0;
            set_typematic();
        }
        return oldint2f;
    }

    switch (gax) {
    case MUX_INSTALL_CHECK: frame->ax = MUX_INSTALLED; break;
    case MUX_REMOVE:        return remove_driver(frame);
    case MUX_SET_FRAME:     set_frame(frame->bx); break;
    case MUX_OFF:           switch_off(); break;
    case MUX_ON:            switch_on(); break;
    case MUX_SET_COLOUR:    attr = gcl; break;
    case MUX_NO_INVERT:     invert_ok = 0; break;
    default:                break;      // FD07h-FDFFh: ours, answered by doing nothing
    }
    return IRQ_RETURN;
}
