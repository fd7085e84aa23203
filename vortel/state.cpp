// Definitions and defaults of the resident state, with the six built-in
// frames: a short S-shaped bar turning half a circle about its centre.
#include "vortel/state.h"
#include "common/builtin_frames.h"
#include "dos/irq_layout.h"

// Both tables in one block, cursor1 first, so that inverting them is one
// pass; cursor1 and cursor2 name its two parts.
static struct {
    uint8_t rows16[FRAMES * ROWS16];
    uint8_t rows8[FRAMES * ROWS8];
} frame_tables __attribute__((used)) = {{BUILTIN_FRAMES(BUILTIN_ROWS16)}, {BUILTIN_FRAMES(BUILTIN_ROWS8)}};
asm(R"(
        .globl  cursor1, cursor2
        .set    cursor1, _ZL12frame_tables
        .set    cursor2, _ZL12frame_tables + 160
)");
static_assert(FRAMES * ROWS16 == 160, "the offset written out above");

uint8_t remap_char = 0xff;
uint8_t old_attr = 0x07;
uint8_t dos_flag = 0;
uint8_t inverted = 0;
uint8_t invert_ok = 1;

// `win` and `switched_off` must be adjacent for `chain_only`, and the
// halves of `cursor_pos` and `old_shape` likewise: laid out here rather
// than left to the compiler's placement.
asm(R"(
        .pushsection .resident.data,"aw",@progbits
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
idle_wait:      .byte   0
frame_hold:     .byte   0
attr:           .byte   0
size:           .byte   )" IRQ_STR(BUILTIN_FRAME_COUNT) R"(

/* Pairs that the tick sets with one store: the frame shown and the ticks
 * since it changed; whether the glyph was composed over and whether the
 * tracked cell holds our cursor character; that and whether a position is
 * tracked at all. */
        .globl  cur_char_num, rate_ticks, composed, drawn, tracking
cur_char_num:   .byte   0
rate_ticks:     .byte   0
composed:       .byte   0               /* with drawn */
drawn:          .byte   0               /* with tracking */
tracking:       .byte   0
        .popsection

/* The private stack: the tick and the video hook's shape requests run on
 * it.  The deepest use over every run of the test suite is 74 bytes
 * (scripts/bench.sh measures it).  The simulated PC serves its BIOS on the
 * host, so no tick ever lands inside a BIOS call there; on a real machine
 * one can, when the BIOS enables interrupts inside the shape request made
 * on this stack: our own pushes on that path are 126 bytes (the shape
 * request's 12 with its BIOS call's frame, the IRQ 0 and INT 1Ch frames,
 * the tick's 44, its own shape request's 58), and on top come a VGA BIOS's own
 * pushes in both INT 10h calls (64) and the BIOS timer handler's, or
 * another driver's hardware interrupt handler nested there before it
 * switches stacks (64): 254 in all. */
        .pushsection .resident.stack,"aw",@progbits
        .balign 2
        .globl  irq_stack_base, irq_stack_top
irq_stack_base:
        .fill   256, 1, 0
irq_stack_top:
        .popsection
)");

uint8_t unhooked;
uint16_t drawn_left, drawn_above;
uint8_t own_glyph[32];
uint8_t old_mode;
uint16_t ourpsp;
uint8_t character;
uint8_t quiet_ticks;
uint16_t last_keys;
