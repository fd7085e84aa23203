/* The resident state of VORTEL: the variables that the hooks share once the
 * program has gone resident, with their defaults and the six built-in
 * frames (a short S-shaped bar turning half a circle about its centre).
 * vortel/state.h declares them for the start-up code, which fills them from
 * options and a cursor file before installing.
 */
#include "common/builtin_frames.h"
#include "vortel/resident.inc"

/* Pairs that are read or written as one word lie side by side, in the
 * order the word has them: laid out here rather than left to a compiler's
 * placement.  `win` and `switched_off` make up `chain_only`; `win` is 1
 * while Windows runs, and has bit ASLEEP set too while a named program runs
 * (/X, vortel/asleep.S).
 */
        .section .resident.data,"aw",@progbits
        .balign 2
        .globl  win, switched_off, chain_only
chain_only:
win:            .byte   0
switched_off:   .byte   1               /* until installation has hooked every vector */

/* The tracked position as the BIOS data area has it (column, then row),
 * and the last shape request as CX carries it (end line, then start line):
 * each compared or stored as one word. */
        .globl  cursor_pos, cursor_col, cursor_row, old_shape, old_cur_bottom, old_cur_top
cursor_pos:
cursor_col:     .byte   0xff
cursor_row:     .byte   0xff
old_shape:
old_cur_bottom: .byte   0
old_cur_top:    .byte   0

/* Pairs read as one word: the idle wait and the frame hold (the tick asks
 * whether either is set, the status request reports both), the cursor
 * colour and the last frame index (the status request's CL and CH). */
        .globl  idle_wait, frame_hold, attr, size
idle_wait:      .byte   IDLE_WAIT_OFF
frame_hold:     .byte   FRAME_RATE_DEFAULT - 1
attr:           .byte   COLOUR_KEEP
size:           .byte   BUILTIN_FRAME_COUNT

/* Pairs that the tick sets with one store: the frame shown and the ticks
 * since it changed; whether the glyph was composed over and whether the
 * tracked cell holds our cursor character; that and whether a position is
 * tracked at all.  Then the two flags that stop the tick from drawing, so
 * that the tick reads drawn to hw_given as one double word. */
        .globl  cur_char_num, rate_ticks, composed, drawn, tracking, dos_flag, hw_given
cur_char_num:   .byte   0
rate_ticks:     .byte   0
composed:       .byte   0               /* with drawn */
drawn:          .byte   0               /* with tracking */
tracking:       .byte   0
dos_flag:       .byte   0
hw_given:       .byte   0               /* other_page showed the hardware cursor */

/* The private stack, the tick's alone: every other hook works on its
 * caller's stack, and a tick that comes in while one runs is chained on
 * before it touches this one (entry_1c), so each tick starts at the top.
 * The simulated PC serves its BIOS on the host, so no interrupt ever lands
 * inside a BIOS call there (scripts/bench.sh reports the deepest use over
 * every run of the test suite); on a real machine one can, when the BIOS
 * enables interrupts inside the tick's own shape request, the deepest path:
 * our own pushes are 22 bytes there (the call of timer, the call of
 * request_shape and the BIOS call's frame 10, the IRQ 0 and INT 1Ch frames
 * 12), the refused tick's flags 2, a VGA BIOS's own pushes in that INT 10h
 * call 32 and the BIOS timer handler's, or another driver's hardware
 * interrupt handler nested there before it switches stacks, 64: 120.  132
 * reserved: the 128 here and the 4 below them, the start-up jump and its
 * fill, which the linker script places first and which nothing needs once
 * the program runs.  bench/limits.h holds the reserve to this worst case
 * (kPrivateStackReserve): a change to either changes both. */
        .section .resident.stack,"aw",@progbits
        .balign 2
        .globl  irq_stack_base, irq_stack_top
irq_stack_base:
        .fill   128, 1, 0
irq_stack_top:


/* The settings with a default other than zero; and `inverted` after
 * `invert_ok`, as the status request reads the two as one word. */
        .section .resident.data,"aw",@progbits
        .globl  remap_char, invert_ok, inverted
remap_char:     .byte   REMAP_CHAR_DEFAULT /* the character put on screen as the cursor */
invert_ok:      .byte   1               /* a tall shape may invert the frames */
inverted:       .byte   0

/* The drawn cell, laid out as an entry of the tables that follow (ENTRY
 * bytes), which keep_tracked copies it into: its offset, what it covers
 * (the character and its foreground before colouring, read and written as
 * one word), the mark of its neighbours as they were when it was drawn
 * (read_marks) and the program it counts to (read_program).  It comes first
 * of the entries that find_entry looks through: a cell that holds the
 * cursor character between the neighbours it was drawn between is the
 * drawn cell's, whatever a scroll test made of it. */
        .globl  tracked_cell, character, old_attr, drawn_mark, drawn_psp
        .balign 2
tracked_cell:   .word   0xffff          /* none yet: an entry kept of it is empty */
character:      .byte   0               /* the character covered by the drawn cursor */
old_attr:       .byte   0x07            /* its foreground before colouring */
drawn_mark:     .word   0
drawn_psp:      .word   0

/* The cells whose cursor character a copy of the screen may hold, and what
 * it covered there, each as the drawn cell above (offset FFFFh: none,
 * outside the text window): the cells kept for copies that other programs
 * made (KEPT_CELLS), each counted to the program whose screen it was in;
 * and the one held for a copy that the running program made of its own
 * screen (held).  A cell that holds the cursor character again between the
 * same neighbours (that copy put back) gets its own character back, and
 * its entry is free again. */
        .globl  kept, held, entries_end
kept:
        .rept   KEPT_CELLS + 1
        .word   0xffff, 0, 0, 0
        .endr
        .set    held, kept + KEPT_CELLS * ENTRY
        .set    entries_end, held + ENTRY

/* DOS's current PSP, where DOS keeps it (installation points this into the
 * swappable data area); where DOS does not say, the segment of the reset
 * jump in ROM (F000h), which never changes, so that one program runs all
 * along.  And the program the screen counts as: the one the last drawing
 * found, or the one that drew over the screen since (keep_tracked). */
        .globl  current_psp_at, last_psp
current_psp_at: .word   0xfff3, 0xf000
last_psp:       .word   0
        .globl  coloured
coloured:       .word   0xffff          /* the cell last given the cursor colour; FFFFh none */

/* Both frame tables in one block, cursor1 first, so that inverting them is
 * one pass; the built-in frames, the rest blank. */
#define FRAME_ROWS16(a, b, c, d, e, f, g, h) .byte 0, 0, 0, 0, a, b, c, d, e, f, g, h, 0, 0, 0, 0 ;
#define FRAME_ROWS8(a, b, c, d, e, f, g, h) .byte a, b, c, d, e, f, g, h ;
        .globl  cursor1, cursor2
cursor1:
        BUILTIN_FRAMES(FRAME_ROWS16)
        .fill   (FRAMES - BUILTIN_FRAME_COUNT) * ROWS16, 1, 0
cursor2:
        BUILTIN_FRAMES(FRAME_ROWS8)
        .fill   (FRAMES - BUILTIN_FRAME_COUNT) * ROWS8, 1, 0

/* Each frame's alias (vortel/state.h): itself until one is set. */
        .globl  frame_alias
frame_alias:
        .set    .Lframe, 0
        .rept   FRAMES
        .byte   .Lframe
        .set    .Lframe, .Lframe + 1
        .endr

/* The variables that start at zero (vortel/state.h says what each holds). */
        .section .resident.bss,"aw",@nobits
        .balign 2
        .globl  ourpsp, last_keys
ourpsp:         .skip   2
last_keys:      .skip   2
        .globl  own_glyph, unhooked, old_mode, quiet_ticks
own_glyph:      .skip   32
unhooked:       .skip   1
old_mode:       .skip   1
quiet_ticks:    .skip   1
