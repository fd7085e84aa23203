// int2f: the multiplex hook.  Answers VORTEL's own requests (AH = FDh) and
// never passes them on; follows Windows' enhanced-mode start and end
// broadcasts; passes every other request on untouched.
#include "vortel/cell.h"
#include "vortel/hooks.h"
#include "vortel/multiplex.h"
#include "vortel/state.h"
#include "dos/bda.h"
#include "dos/irq_layout.h"
#include "dos/farmem.h"
#include "dos/services.h"

// The requests that only store or read a setting are answered here, in
// place, with interrupts disabled as the INT left them and no stack but the
// caller's IRET frame (FD02h borrows four bytes below it).  The ones that
// call out or walk the vectors (FD01h, FD03h, FD04h, FD08h, and Windows'
// end broadcasts, which set the keyboard rate again) go through the generic
// entry to int2f.  Every other register and the flags come back as passed.
static_assert(MUX_ID == 0xfd && MUX_SET_RATE == 0xfd0a && MUX_INSTALLED == 0x00fd && MUX_STATUS_LAYOUT == 1 &&
                  MUX_FRAME_ROW16 == 0 && MUX_FRAME_ROW8 == 1 && MUX_LAST_FRAME == 2,
              "the numbers written out below");
static_assert(FRAMES == 10 && ROWS16 == 16 && ROWS8 == 8, "the table sizes written out below");
asm(R"(
        .pushsection .resident.text,"ax",@progbits
        .code16
        .globl  entry_2f
entry_2f:
        cmpb    $0xfd, %ah
        jne     .Lmux_foreign
        cmpb    $0x0b, %al
        jae     .Lmux_done              /* FD0Bh-FDFFh: ours, nothing to do */
        cmpb    $0x00, %al
        je      .Lmux_install
        cmpb    $0x02, %al
        je      .Lmux_frame
        cmpb    $0x05, %al
        je      .Lmux_colour
        cmpb    $0x06, %al
        je      .Lmux_no_invert
        cmpb    $0x07, %al
        je      .Lmux_status
        cmpb    $0x09, %al
        je      .Lmux_idle
        cmpb    $0x0a, %al
        jne     .Lmux_generic           /* FD01h, FD03h, FD04h, FD08h */
        movb    %cl, %cs:frame_hold     /* ticks per frame - 1; 0 counts as 1 */
        decb    %cs:frame_hold
        iretw
.Lmux_idle:
        movb    %cl, %cs:idle_wait
        iretw
.Lmux_colour:
        movb    %cl, %cs:attr
        iretw
.Lmux_no_invert:
        movb    $0, %cs:invert_ok
        iretw
.Lmux_install:
        movw    $0x00fd, %ax
.Lmux_done:
        iretw

.Lmux_foreign:
        cmpw    $0x1605, %ax            /* enhanced mode starts */
        jne     1f
        movb    $1, %cs:win
1:      cmpw    $0x1609, %ax
        je      .Lmux_generic
        cmpw    $0x1606, %ax
        je      .Lmux_generic
        ljmpw   *%cs:oldint2f

/* The requests that call out: int2f runs on the private stack with the
 * interrupted program's registers in a struct biosregs and, above it, the
 * irq_frame_tail (the generic entry's frame, which remove_driver rewrites).
 * int2f's result is 0 to return to the caller with the registers left in
 * the frame (its IRET frame is not touched: int2f changes no flags), or a
 * far address to chain to with the frame's registers, the flags as at
 * entry and the stack pointer the frame's tail holds.  Nested entries (a
 * tick's INT 10h, another driver's INT 2Fh from inside a DOS call) build
 * below the frame in use, as the generic entry does. */
.Lmux_generic:
        movw    %ax, %cs:mux_ax
        movl    %esp, %cs:mux_esp
        movw    %ss, %cs:mux_ss
        )" IRQ_STR(IRQ_SWITCH_STACK) R"(
        pushw   %cs:mux_ss
        pushl   %cs:mux_esp
        pushw   %cs:irq_stack_ptr
        movw    %cs:mux_ax, %ax
        subw    $4, %sp                 /* flags slot */
        pushw   %es
        pushw   %ds
        pushw   %gs
        pushw   %fs
        pushal
        movw    %sp, %bp
        movw    %cs:dos_self_seg, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    )" IRQ_STR(FRAME_SS) R"((%bp), %fs /* FS:BX = the interrupted SS:SP */
        movw    )" IRQ_STR(FRAME_ESP) R"((%bp), %bx
        movw    %fs:4(%bx), %ax         /* the FLAGS word of its interrupt frame */
        movw    %ax, )" IRQ_STR(REGS_FLAGS) R"((%bp)
        leaw    -)" IRQ_STR(IRQ_CALLEE_RESERVE) R"((%bp), %ax
        movw    %ax, irq_stack_ptr
        cld
        movl    %esp, %eax
        calll   int2f
        cli
        movw    $.Lmux_done, %cs:mux_chain
        movw    %cs, %cs:mux_chain+2
        testl   %eax, %eax
        jz      1f
        movl    %eax, %cs:mux_chain
        movw    )" IRQ_STR(REGS_FLAGS) R"((%bp), %ax
        andw    $0xfcff, %ax            /* IF and TF clear, as the INT left them */
        pushw   %ax
        popfw
1:      popal
        popw    %fs
        popw    %gs
        popw    %ds
        popw    %es
        leal    4(%esp), %esp
        popw    %cs:irq_stack_ptr
        lssl    (%esp), %esp
        ljmpw   *%cs:mux_chain

        .pushsection .resident.data,"aw",@progbits
        .balign 4
mux_esp:        .long   0
mux_chain:      .long   0
mux_ax:         .word   0
mux_ss:         .word   0
        .popsection

/* The four flags are 0 or 1 each and are shifted into DH one after
 * another; SI is built in AX before AX gets its answer. */
.Lmux_status:
        movb    %cs:idle_wait, %al
        movb    %cs:frame_hold, %ah
        incb    %ah
        movw    %ax, %si
        movw    $0x00fd, %ax
        movw    %cs, %bx
        movb    %cs:attr, %cl
        movb    %cs:size, %ch
        movb    %cs:inverted, %dh
        shlb    %dh
        orb     %cs:win, %dh
        shlb    %dh
        orb     %cs:invert_ok, %dh
        shlb    %dh
        movb    %cs:switched_off, %dl
        xorb    $1, %dl
        orb     %dl, %dh
        movb    %cs:remap_char, %dl
        movw    $1, %di
        iretw

/* Out-of-range frame or row numbers are dropped rather than stored
 * somewhere else in (or past) the tables, and a last-frame index above the
 * tables is cut to their last frame.  While a tall shape has the tables
 * inverted, a row is stored inverted too, so that the frames sent look as
 * they would had they been there from the start. */
.Lmux_frame:
        cmpw    $2, %bx
        jne     1f
        movb    %cl, %cs:size
        cmpb    $10, %cl
        jb      .Lmux_done
        movb    $9, %cs:size
        iretw
1:      cmpw    $1, %bx
        ja      .Lmux_done
        cmpb    $10, %ch
        jae     .Lmux_done
        pushw   %ax
        pushw   %bx
        cmpw    $1, %bx                 /* BX = 1: a short frame's row */
        movb    $16, %al
        movw    $cursor1, %bx
        jne     2f
        movb    $8, %al
        movw    $cursor2, %bx
2:      cmpb    %al, %cl
        jae     3f
        mulb    %ch
        addb    %cl, %al
        movb    $0, %ah
        addw    %ax, %bx
        movb    %dl, %al
        cmpb    $0, %cs:inverted
        je      4f
        notb    %al
4:      movb    %al, %cs:(%bx)
3:      popw    %bx
        popw    %ax
        iretw
        .code16gcc
        .popsection
)");

// The keyboard repeat rate that start-up sets: 250 ms delay, rate code 6.
// It goes straight to the previous INT 16h handler, called as an interrupt.
// The constants stay in the template: 16-bit loads, half the bytes of the
// compiler's 32-bit ones.
static void set_typematic(void)
{
    asm volatile("movw $0x0305, %%ax\n\t"
                 "movw $0x0006, %%bx\n\t"
                 "pushfw\n\t"
                 "lcallw *%%cs:oldint16"
                 : : : "ax", "bx", "memory", "cc");
}

// A visible hardware cursor for the current character height: the last two
// scan lines of the cell.
static void show_hardware_cursor(void)
{
    uint8_t h = peek8(farptr_seg(line_mode), farptr_off(line_mode));
    bios_set_cursor_shape((uint16_t)(((uint8_t)(h - 1) << 8) | h));
}

// The screen as it would be without us: the tracked cell's own character,
// and the cursor character's own glyph.
static void give_back_cursor_cell_and_glyph(void)
{
    restore_tracked_cell();
    put_back_own_glyph();
}

// The five hooks in the order in which removal tests and restores them.
// Switching off and on works on the drawing hooks, INT 29h, 10h and 1Ch,
// the ones with a bit in `unhooked` (16h and 2Fh have none).  Offsets,
// 6 bytes an entry: laid out in assembly, as C++ would keep 32-bit
// pointers.
struct hook { uint8_t vec, unhooked_bit; uint16_t old, entry; };
extern "C" const hook hooks[5];
static_assert(UNHOOKED_29 == 1 && UNHOOKED_10 == 2 && UNHOOKED_1C == 4, "the table spells the bits out");
asm(R"(
        .pushsection .resident.rodata,"a",@progbits
        .balign 2
hooks:  .byte   0x29, 1
        .word   oldint29, entry_29
        .byte   0x16, 0
        .word   oldint16, entry_16
        .byte   0x10, 2
        .word   oldint10, entry_10
        .byte   0x1c, 4
        .word   oldtimer, entry_1c
        .byte   0x2f, 0
        .word   oldint2f, entry_2f
        .popsection
)");

// Switching off (DRAWING_HOOKS_OUT): our drawing hooks come out wherever
// they are still on top, and their bits go into `unhooked`.  Switching on
// (DRAWING_HOOKS_IN): they go back only where the vector still holds
// exactly the handler we had saved (anything hooked on top since is left
// alone), and their bits come out.
enum : uint8_t { DRAWING_HOOKS_OUT = 0x00, DRAWING_HOOKS_IN = 0xff };

// The walks over the table, in 16-bit assembly (the C++ forms keep far
// pointers in 32-bit registers, at twice the bytes).  Vectors are read and
// set through INT 21h AH=35h/25h; DS is our segment, as everywhere in the
// bodies, so DS:DX is already right for our own entries.
extern "C" bool all_hooks_own(void);                    // every vector holds our entry
extern "C" void put_back_all_hooks(void);               // every vector gets the saved handler
extern "C" void move_drawing_hooks(uint8_t on_mask);    // DRAWING_HOOKS_OUT or _IN
asm(R"(
        .pushsection .resident.text,"ax",@progbits
        .code16
all_hooks_own:
        call    .Lhooks_save
1:      call    .Lhook_is_own
        jne     2f
        addw    $6, %si
        cmpw    $hooks+30, %si
        jne     1b
2:      sete    %al                     /* the loop ran to the end */
        jmp     .Lhooks_out

put_back_all_hooks:
        call    .Lhooks_save
1:      call    .Lhook_to_old
        addw    $6, %si
        cmpw    $hooks+30, %si
        jne     1b
        jmp     .Lhooks_out

/* The vector must hold ours (switching off) or the saved handler
 * (switching on), and gets the other; the bit goes into `unhooked`, or
 * out of it. */
move_drawing_hooks:
        call    .Lhooks_save
        movb    %al, %cl                /* INT 21h AH=25h/35h keep CX */
1:      movb    1(%si), %ch             /* the hook's bit in `unhooked` */
        testb   %ch, %ch
        jz      3f
        testb   %cl, %cl
        jnz     2f
        call    .Lhook_is_own
        jne     3f
        call    .Lhook_to_old
        orb     %ch, unhooked
        jmp     3f
2:      call    .Lvector
        movw    %bx, %dx
        movw    2(%si), %bx
        cmpw    (%bx), %dx
        jne     3f
        cmpw    2(%bx), %ax
        jne     3f
        movw    4(%si), %dx             /* DS:DX = our entry */
        call    .Lset_vector
        notb    %ch
        andb    %ch, unhooked
3:      addw    $6, %si
        cmpw    $hooks+30, %si
        jne     1b

.Lhooks_out:
        movw    %ds, %dx                /* ES is DS again */
        movw    %dx, %es
        popw    %si
        popw    %bx
        retl

/* Keeps what the callers' C++ code expects kept under its own return
 * address, and points SI at the table.  Only two words: a tick can nest
 * inside the INT 21h calls below, on this same stack. */
.Lhooks_save:
        popw    %dx
        pushw   %bx
        pushw   %si
        movw    $hooks, %si
        jmp     *%dx

/* AX:BX = the vector of the hook at SI. */
.Lvector:
        movb    (%si), %al
        movb    $0x35, %ah
        int     $0x21
        movw    %es, %ax
        retw

/* ZF: the vector of the hook at SI holds our entry. */
.Lhook_is_own:
        call    .Lvector
        cmpw    4(%si), %bx
        jne     1f
        cmpw    dos_self_seg, %ax
1:      retw

/* The vector of the hook at SI gets the handler saved for it. */
.Lhook_to_old:
        movw    2(%si), %bx
        movw    (%bx), %dx
        pushw   %ds
        movw    2(%bx), %ds
        call    .Lset_vector
        popw    %ds
        retw

/* The vector of the hook at SI (read through CS: DS may be the handler's)
 * gets DS:DX. */
.Lset_vector:
        movb    %cs:(%si), %al
        movb    $0x25, %ah
        int     $0x21
        retw
        .code16gcc
        .popsection
)");

// The code that a granted removal leaves on the caller's stack, 12 bytes:
//      83 C4 0C        add sp, 12          drop the stub itself
//      B8 es           mov ax, caller's ES
//      8E C0           mov es, ax
//      B8 ax           mov ax, caller's AX
//      CF              iret                to the caller, with its own flags
// Written in place by constant-displacement stores around its address,
// with DOS's IRET frame (to the stub) in the 6 bytes below it.
enum { REMOVAL_STUB_BYTES = 12 };

static void write_removal_stub(uint16_t ss, uint16_t stub, uint16_t es, uint16_t ax, uint16_t flags)
{
    set_fs(ss);
    wrfs32_at(stub, 0, 0xb80cc483u);    // add sp, 12; mov ax, ..
    wrfs16_at(stub, 4, es);
    wrfs32_at(stub, 6, 0x00b8c08eu);    // mov es, ax; mov ax, ..
    wrfs16_at(stub, 9, ax);
    wrfs8_at(stub, 11, 0xcf);           // iret
    wrfs16_at(stub, -6, stub);          // DOS's IRET frame: IP, CS, FLAGS
    wrfs16_at(stub, -4, ss);
    wrfs16_at(stub, -2, flags);
}

// FD01h: every one of the five vectors must still be ours, otherwise some
// later program's hook would be cut out of its chain.  Refused: IRQ_RETURN,
// and the caller gets everything back as passed.  Granted: the far address
// of DOS's INT 21h handler, to chain to with the caller's frame changed to
// the release of our block, so that no code of ours runs and no stack of
// ours is used in memory that DOS has taken back.  DOS returns to a few
// bytes of code left on the caller's stack, below its interrupt frame,
// which give the caller its AX and ES back and return to it with its own
// flags: the caller sees every register as it passed them.
static farptr_t remove_driver(struct biosregs *frame)
{
    if (!all_hooks_own())
        return IRQ_RETURN;
    switched_off = 1;           // a tick from here on must not draw again
    give_back_cursor_cell_and_glyph();
    put_back_all_hooks();
    show_hardware_cursor();     // INT 10h is the previous handler again

    // The caller's stack, from low to high: DOS's IRET frame, the stub,
    // the caller's own IRET frame.  DOS returns to the stub with interrupts
    // disabled; the stub first drops itself from the stack (nothing can be
    // pushed over it while interrupts are off), then restores AX and ES.
    struct irq_frame_tail *caller = irq_tail(frame);
    uint16_t stub = (uint16_t)((uint16_t)caller->esp - REMOVAL_STUB_BYTES);
    write_removal_stub(caller->ss, stub, frame->es, frame->ax,
                       (uint16_t)(frame->flags & ~(X86_IF | 0x0100)));
    caller->esp = (caller->esp & 0xffff0000u) | (uint16_t)(stub - 6);

    frame->ax = 0x4900;         // INT 21h AH=49h, ES = the block to free
    frame->es = ourpsp;
    return dos_get_vector(0x21);
}

// FD03h: drawing stops at once and the hooks left in a chain (under a
// program hooked later) only pass calls on; the cursor cell and glyph are
// given back; our hooks on 29h, 10h and 1Ch come out wherever they are
// still on top; the hardware cursor is shown through INT 10h as it now
// stands.  16h and 2Fh stay so that FD04h/FD01h still work.
static void switch_off(void)
{
    dos_flag = 1;
    switched_off = 1;
    give_back_cursor_cell_and_glyph();
    move_drawing_hooks(DRAWING_HOOKS_OUT);
    show_hardware_cursor();
}

// FD04h: the drawing hooks go back where they can.  The cursor is drawn
// again only when all three are in the chain again (a hook that switching
// off could not take out never left it); otherwise the driver stays off
// and the hardware cursor shows.  True when drawing.
static bool switch_on(void)
{
    move_drawing_hooks(DRAWING_HOOKS_IN);
    set_typematic();
    if (unhooked) {
        show_hardware_cursor();
        return false;
    }
    // The tick finds the hardware cursor shown and hides it again.
    dos_flag = 0;
    switched_off = 0;
    return true;
}

// The requests that reach the generic entry: Windows' end broadcasts
// (passed on), FD01h, FD03h, FD04h and FD08h.
extern "C" farptr_t int2f(struct biosregs *frame)
{
    uint16_t ax = frame->ax;

    if ((ax >> 8) != MUX_ID) {
        win = 0;
        set_typematic();
        return oldint2f;
    }

    switch (ax) {
    case MUX_REMOVE:        return remove_driver(frame);
    case MUX_OFF:           switch_off(); break;
    case MUX_ON:            switch_on(); break;
    default:                // MUX_ON_REPORTED
        frame->ax = switch_on() ? MUX_ON_DRAWING : MUX_ON_HARDWARE_CURSOR;
        break;
    }
    return IRQ_RETURN;
}
