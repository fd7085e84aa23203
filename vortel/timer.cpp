// timer: the INT 1Ch handler, the only code that draws.  Each tick tidies
// the cells around the tracked position, follows the page-0 BIOS cursor,
// puts the cursor character into its cell and rewrites that character's
// glyph with the next frame laid over the covered character; then it
// chains to the previous tick handler.
#include "vortel/cell.h"
#include "vortel/hooks.h"
#include "vortel/state.h"
#include "dos/bda.h"
#include "dos/irq_layout.h"
#include "common/fontplane.h"
#include "dos/farmem.h"
#include "dos/services.h"

// The tick has an entry of its own, lighter than the generic one: it
// always chains, never returns a result, and the registers it saves go on
// the interrupted stack.  Interrupts stay disabled from here until the
// body has done the cell work.  A tick that arrives while one is still
// running (a BIOS that acknowledges IRQ 0 before calling INT 1Ch) is
// chained on untouched rather than allowed to clobber the one in progress.
asm(R"(
        .pushsection .resident.text,"ax",@progbits
        .code16
        .globl  entry_1c
entry_1c:
        cli
        pushfw
        cmpb    $0, %cs:tick_busy
        jne     .Ltick_busy
        movb    $1, %cs:tick_busy
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movw    %ss, %cs:tick_ss
        movw    %sp, %cs:tick_sp
        )" IRQ_STR(IRQ_SWITCH_STACK) R"(
        )" IRQ_STR(IRQ_CLAIM_STACK(%ebx, %bx)) R"(
        movw    %ax, %ds
        movw    %ax, %es
        cld
        calll   timer
        /* The way out runs as the body left the interrupt flag (enabled
         * after a drawing tick); POPFW disables interrupts again, with the
         * flags as they came, right before the jump.  A tick that came in
         * meanwhile finds tick_busy set and is passed straight on. */
        popw    %cs:irq_stack_ptr
        movw    %cs:tick_ss, %ss
        movw    %cs:tick_sp, %sp
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        movb    $0, %cs:tick_busy
.Ltick_busy:
        popfw                           /* flags as at entry, interrupts off */
        ljmpw   *%cs:oldtimer

        .pushsection .resident.data,"aw",@progbits
tick_busy:      .byte   0
        .balign 2
tick_ss:        .word   0
tick_sp:        .word   0
        .popsection
        .code16gcc
        .popsection
)");

extern "C" void restore_cell(void)
{
    set_fs(TEXT_SEGMENT);
    restore_cell_at(y);
}

// A cursor character that a scroll of two rows or more carried away from
// the tracked cell, through the BIOS or around it (a DOS shell writing the
// screen itself), is found again in its column by the cells to its left
// and above when it was drawn (noted by note_surroundings): a scroll moves
// rows whole.  The cell to its right is no part of that: the cursor is
// often drawn in the middle of a line that is still being written, whose
// rest then lands to its right.  A cursor character that a program wrote
// itself has other neighbours and stays.  restore_carried runs only on a tick that finds the tracked cell
// without the cursor character, over the rows of the screen.  Both take
// the bytes per row in AX and need FS at the text segment; cells outside
// the text window read as 0.  In assembly: 16-bit registers keep these
// rare paths small.
extern "C" void restore_carried(uint16_t line);
extern "C" void note_surroundings(uint16_t line);
static_assert(TEXT_SEGMENT == 0xb800, "the assembly below spells it out");

asm(R"(
        .pushsection .resident.text,"ax",@progbits
        .code16
.Lcell_word:                            /* AX := word at FS:SI, 0 outside the window */
        xorw    %ax, %ax
        testw   %si, %si
        js      1f
        movw    %fs:(%si), %ax
1:      retw

        .globl  note_surroundings
note_surroundings:
        pushl   %esi
        pushl   %ebx
        movw    %ax, %dx
        movw    y, %bx
        movb    $1, drawn
        leaw    -2(%bx), %si
        callw   .Lcell_word
        movw    %ax, drawn_left
        movw    %bx, %si
        subw    %dx, %si
        callw   .Lcell_word
        movw    %ax, drawn_above
        popl    %ebx
        popl    %esi
        retl

        .globl  restore_carried
restore_carried:
        pushl   %esi
        pushl   %ebx
        movw    %ax, %dx                /* DX = bytes per row */
        pushw   $)" BDA_STR(BDA_SEGMENT) R"(
        popw    %fs
        movb    %fs:)" BDA_STR(BDA_LAST_ROW) R"(, %cl      /* CL = rows on the screen */
        incb    %cl
        pushw   $0xb800
        popw    %fs
        movzbw  cursor_col, %bx
        addw    %bx, %bx                /* BX = the column's cell in row 0 */
1:      testw   %bx, %bx
        js      3f                      /* past the window */
        movb    %fs:(%bx), %al
        cmpb    remap_char, %al
        jne     2f
        leaw    -2(%bx), %si
        callw   .Lcell_word
        cmpw    drawn_left, %ax
        jne     2f
        movw    %bx, %si
        subw    %dx, %si
        callw   .Lcell_word
        cmpw    drawn_above, %ax
        jne     2f
        movb    character, %al          /* found: its own character back, */
        movb    %al, %fs:(%bx)
        movb    attr, %ah               /* and its own colour with a cursor colour */
        testb   %ah, %ah
        jz      3f
        movb    %fs:1(%bx), %al
        andb    $0xf0, %al
        addb    old_attr, %al
        movb    %al, %fs:1(%bx)
        jmp     3f
2:      addw    %dx, %bx
        decb    %cl
        jnz     1b
3:      popl    %ebx
        popl    %esi
        retl
        .code16gcc
        .popsection
)");

// Clean-up around the tracked position and tracking: a cursor character
// directly above or below (left there by a scroll or put there by a
// program) gets the covered character back, one carried further is looked
// for when the tracked cell has lost it, and the tracked cell gets its own
// character back once the BIOS cursor has left it.  Leaves `y` at the cell
// to draw and FS at the text segment; gives back the length of a row in
// bytes.
static inline uint16_t follow_cursor(void)
{
    set_fs(BDA_SEGMENT);
    uint8_t width = rdfs8(BDA_COLUMNS);
    uint16_t pos = rdfs16(BDA_CUR_CURSOR_COL);     // column, then row
    uint8_t col = (uint8_t)pos, row = (uint8_t)(pos >> 8);
    uint16_t line = (uint16_t)(width << 1);
    uint16_t here = TEXT_WINDOW_END;

    set_fs(TEXT_SEGMENT);
    if (tracking) {
        here = cell_offset(cursor_row, cursor_col, width);
        restore_cell_at((uint16_t)(here - line));
        restore_cell_at((uint16_t)(here + line));
        // (drawn only ever names a tracked cell inside the window)
        if (drawn && rdfs8(here) != remap_char) {
            drawn = 0;
            restore_carried(line);
        }
    }
    if (!tracking || row != cursor_row || col != cursor_col) {
        restore_cell_at(here);
        drawn = 0;
        tracking = 1;
        cursor_row = row;
        cursor_col = col;
        here = cell_offset(row, col, width);
    }
    y = here;
    return line;
}

// Puts the cursor character into the cell at `y`, keeping what it covers.
// FS holds the text segment.
// The colour rule: a background of 8-15 reads as negative after the
// arithmetic shift, so it never equals `attr` and always takes the cursor
// colour; a background 0-7 equal to `attr` keeps its foreground.
static inline void draw_cell(void)
{
    uint16_t off = y;
    if (!cell_in_window(off))
        return;
    uint8_t c = rdfs8(off);
    if (c == remap_char)
        return;
    character = c;
    wrfs8(off, remap_char);
    uint8_t a = rdfs8(off + 1);
    old_attr = a & 0x0f;
    if (attr) {
        if ((uint8_t)((int8_t)(a & 0xf0) >> 4) != attr)
            a = (uint8_t)((a & 0xf0) + attr);
        wrfs8(off + 1, a);
    }
    drawn = 2;
}

// Frames 0 to `size`, never past the tables whatever `size` holds.
static inline void advance(void)
{
    uint8_t last = size < FRAMES ? size : FRAMES - 1;
    cur_char_num = cur_char_num < last ? (uint8_t)(cur_char_num + 1) : 0;
}

// Whether this tick moves the animation on; only asked when an idle wait
// or a frame hold is set.  With an idle wait, keys being typed (the keyboard buffer's tail
// moved since the last tick) hold the animation at frame 0, and it resumes
// `idle_wait` ticks after the last key.  With a frame hold, each frame
// stays for `frame_hold` ticks more.
static bool frame_due(void)
{
    if (idle_wait) {
        uint16_t tail = peek16(BDA_SEGMENT, BDA_KBD_TAIL);
        uint8_t quiet = quiet_ticks;
        if (tail != last_keys) {
            last_keys = tail;
            quiet = idle_wait;
        } else if (quiet) {
            quiet--;
        }
        quiet_ticks = quiet;
        if (quiet) {
            cur_char_num = 0;
            rate_ticks = 0;
            return false;
        }
    }
    uint8_t t = rate_ticks;
    if (t < frame_hold) {
        rate_ticks = (uint8_t)(t + 1);
        return false;
    }
    rate_ticks = 0;
    return true;
}

// The cursor glyph: rows of the covered glyph above the frame copied as
// they are, then the frame OR-ed over the covered glyph's bottom rows.  A
// 16-line cell takes a 16-row frame, every other height an 8-row one.
// Heights above 32 are taken as 32, the most a glyph slot holds.
static void compose(void)
{
    open_font_plane();
    uint16_t from = (uint16_t)(character * GLYPH_SLOT_BYTES);
    uint16_t to = (uint16_t)(remap_char * GLYPH_SLOT_BYTES);
    uint8_t h = peek8(BDA_SEGMENT, BDA_LINE_MODE);
    const uint8_t *cursor;
    uint8_t n;
    if (h == ROWS16) {
        cursor = cursor1;
        n = ROWS16;
    } else {
        cursor = cursor2;
        n = ROWS8;
    }
    if (h > GLYPH_ROWS)
        h = GLYPH_ROWS;
    uint16_t copy = h > n ? (uint16_t)(h - n) : 0;
    uint16_t frame = (uint16_t)(uint32_t)(cursor + cur_char_num * n);
    composed = 1;

    // Both slots are in plane 2 at A000h; the frame is in our own segment
    // (CS), reached with an override while DS and ES point at the font.
    // n is a multiple of 4, so the overlay goes four rows at a time.
    asm volatile("pushw %%ds\n\t"
                 "pushw %%es\n\t"
                 "movw $0xa000, %%ax\n\t"
                 "movw %%ax, %%ds\n\t"
                 "movw %%ax, %%es\n\t"
                 "rep movsb\n\t"
                 "movw %%dx, %%cx\n"
                 "1:\n\t"
                 "lodsl\n\t"
                 "orl %%cs:(%%bx), %%eax\n\t"
                 "stosl\n\t"
                 "addw $4, %%bx\n\t"
                 "loop 1b\n\t"
                 "popw %%es\n\t"
                 "popw %%ds"
                 : "+S"(from), "+D"(to), "+c"(copy), "+b"(frame)
                 : "d"((uint16_t)(n >> 2))
                 : "eax", "memory", "cc");
    close_font_plane();
}

// True once INT 10h holds our video hook.  Installation hooks INT 1Ch
// before INT 10h; a tick in between must not send its shape request
// straight to the BIOS, which would show the hardware cursor.  Once seen,
// hooks put on INT 10h later by other programs do not matter: the request
// still passes through ours.
static inline bool video_hook_in_place(void)
{
    if (hooks_ready)
        return true;
    if (peek32(0, 0x10 * 4) != own_handler(entry_10))
        return false;
    hooks_ready = 1;
    return true;
}

// Copies the 32 bytes of the cursor character's glyph slot between plane 2
// and own_glyph: out of the font (to_font false) or back into it.
static void copy_own_glyph(bool to_font)
{
    uint16_t slot = (uint16_t)(remap_char * GLYPH_SLOT_BYTES);
    uint16_t mine = (uint16_t)(uint32_t)own_glyph;
    open_font_plane();
    asm volatile("pushw %%ds\n\t"
                 "pushw %%es\n\t"
                 "testb %%dl, %%dl\n\t"
                 "jz 1f\n\t"
                 "pushw $0xa000\n\t"      /* to the font: DS:SI ours, ES:DI the slot */
                 "popw %%es\n\t"
                 "xchgw %%si, %%di\n\t"
                 "jmp 2f\n"
                 "1:\n\t"
                 "pushw $0xa000\n\t"      /* from the font: DS:SI the slot, ES:DI ours */
                 "popw %%ds\n"
                 "2:\n\t"
                 "movw $8, %%cx\n\t"
                 "rep movsl\n\t"
                 "popw %%es\n\t"
                 "popw %%ds"
                 : "+S"(slot), "+D"(mine)
                 : "d"((uint8_t)to_font)
                 : "ecx", "memory", "cc");
    close_font_plane();
}

// The font may just have been loaded (a new height, a mode set): what the
// slot holds now is the character's own glyph, before the next composition
// covers it.  Taken with interrupts enabled, as the composition runs, so
// that this rare path does not hold them off longer than a drawing tick.
static inline void take_own_glyph(void)
{
    sti();
    copy_own_glyph(false);
    cli();
    composed = 0;
}

extern "C" void put_back_own_glyph(void)
{
    if (!composed)
        return;
    copy_own_glyph(true);
    composed = 0;
}

// True when the BIOS holds a shape that shows the hardware cursor: after a
// mode set (CLS), or a font load, even one that keeps the height.
static inline bool hardware_cursor_shown(uint16_t shape)
{
    uint8_t start = (uint8_t)(shape >> 8), end = (uint8_t)shape;
    return !(start & 0x20) && start <= end;
}

extern "C" void timer(void)
{
    if (chain_only || !video_hook_in_place())
        return;

    set_fs(BDA_SEGMENT);
    if ((int8_t)rdfs8(BDA_VIDEO_MODE) <= 3) {
        uint8_t h = rdfs8(BDA_LINE_MODE);
        uint16_t shape = rdfs16(BDA_CURSOR_END);
        if (h == old_mode && !hardware_cursor_shown(shape)) {
            uint16_t line = follow_cursor();
            if (dos_flag) {
                // Only tracking while the screen is written or the cursor is
                // off: no drawing, no advance, and no height test.
                old_mode = peek8(BDA_SEGMENT, BDA_LINE_MODE);
                return;
            }
            draw_cell();
            sti();
            if (drawn == 2)
                note_surroundings(line);
            if (!(idle_wait | frame_hold) || frame_due())
                advance();
            compose();
        } else {
            // A new font or mode: the slot holds the character's own glyph
            // again.  With the height unchanged (a mode set that keeps it)
            // the hardware cursor is hidden again by asking for the shape the
            // BIOS set, which the video hook keeps as the one to report.
            take_own_glyph();
            drawn = 0;          // the width may have changed with the mode
            if (h == old_mode) {
                bios_set_cursor_shape(shape);
                dos_flag = 0;
                return;
            }
        }
    }

    // A new height (a font or mode change, and the first tick): one tick
    // without drawing, and a shape request that the video hook turns into
    // a hidden hardware cursor and a drawn cursor switched on again; but a
    // program whose last shape request switched the cursor off, with no
    // console output since (a full-screen program started right after
    // installation), keeps it off, unless the BIOS has shown its own cursor
    // since (a mode set), which the program then expects.
    // The request runs as the path left the interrupt flag: enabled after
    // a drawing tick, still disabled on the paths that drew nothing (the
    // previous video handler may enable them while it works).
    uint8_t h = peek8(BDA_SEGMENT, BDA_LINE_MODE);
    if (h != old_mode) {
        uint8_t top = old_cur_top, bottom = old_cur_bottom, held = dos_flag;
        bool kept_off = held && cursor_off_shape(top, bottom) &&
                        !hardware_cursor_shown(peek16(BDA_SEGMENT, BDA_CURSOR_END));
        bios_set_cursor_shape(0x0809);
        dos_flag = 0;
        if (kept_off) {
            old_cur_top = top;
            old_cur_bottom = bottom;
            dos_flag = held;
        }
    }
    old_mode = h;
}
