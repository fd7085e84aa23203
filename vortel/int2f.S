/* int2f: the multiplex hook.  Answers VORTEL's own requests (AH = FDh) and
 * never passes them on; follows Windows' enhanced-mode start and end
 * broadcasts; passes every other request on untouched.
 */
#include "vortel/resident.inc"
#include "dos/irq.inc"

/* A request's function number: AL of its AX. */
#define MUX_FN(request) ((request) & 0xff)

/* The requests that only store or read a setting are answered here, in
 * place, with interrupts disabled as the INT left them and no stack but the
 * caller's IRET frame and the flags kept below it for the pass-on (FD02h
 * borrows six bytes more, FD07h and FD0Ah two; Windows' end broadcasts,
 * which set the keyboard rate again, twelve with the BIOS call's frame).
 * The ones that call out or walk the vectors (FD01h, FD03h, FD04h, FD08h)
 * go through mux_generic, on the caller's stack too.  Every other register
 * and the flags come back as passed.
 */
        .section .resident.text,"ax",@progbits
        .code16

/* mux_status, FD07h: the answer in registers (vortel/multiplex.h).  The
 * four flags are 0 or 1 each; one multiplication of each pair that lies
 * side by side (`win` with `switched_off`, `invert_ok` with `inverted`)
 * gives two of them their bits in the high byte of the product, and the
 * bit for switched on is that of `switched_off` turned over.  SI is built
 * in AX before AX gets its answer.  The caller's DS is kept on its stack
 * below the flags meanwhile. */
        LOCAL_FUNC mux_status
        pushw   %ds
        pushw   %cs
        popw    %ds
        movw    idle_wait, %ax          /* and frame_hold */
        incb    %ah
        movw    %ax, %si
        imulw   $(MUX_STATUS_WINDOWS << 8) + MUX_STATUS_ON, chain_only, %ax
        imulw   $(MUX_STATUS_INVERT_OK << 8) + MUX_STATUS_INVERTED, invert_ok, %dx
        addb    %ah, %dh
        xorb    $MUX_STATUS_ON, %dh     /* switched_off's bit, MUX_STATUS_ON, turned over */
        movw    $MUX_INSTALLED, %ax
        movw    %ds, %bx
        movw    attr, %cx               /* and size */
        movb    remap_char, %dl
        movw    $MUX_STATUS_LAYOUT, %di
        popw    %ds
        popfw
        iretw
        ENDFUNC mux_status

/* mux_foreign: another program's request.  Windows' broadcasts are
 * followed: each sets `win` (1 at the start, 0 at either end), and at its
 * end our keyboard rate is set again, straight from the previous INT 16h
 * handler, with AX and BX kept on the caller's stack.  Everything goes on
 * to the previous handler (mux_pass_on, which follows). */
        LOCAL_FUNC mux_foreign
        cmpw    $WIN_ENHANCED_START, %ax
        je      3f
        cmpw    $WIN_ENHANCED_END, %ax
        je      2f
        cmpw    $WIN_END, %ax
        jne     mux_pass_on
2:      pushw   %ax
        pushw   %bx
        call    set_typematic
        popw    %bx
        popw    %ax
3:      cmpb    $MUX_FN(WIN_ENHANCED_START), %al
        sete    %cs:win                 /* Windows runs from its start to its end */
        ENDFUNC mux_foreign

/* mux_pass_on: the previous handler, with the caller's registers and the
 * flags as at entry. */
        LOCAL_FUNC mux_pass_on
        popfw
        ljmpw   *%cs:oldint2f
        ENDFUNC mux_pass_on

/* entry_2f: the vector's entry, which sorts the requests.  FD0Ah, the
 * last, continues into mux_set_rate.  The routines it goes to lie around
 * it, mux_status and mux_foreign before, so that each jump is a short
 * one. */
        FUNC    entry_2f
        pushfw                          /* the flags as they came, for the pass-on */
        cmpb    $MUX_ID, %ah
        jne     mux_foreign
        cmpb    $MUX_FN(MUX_SET_RATE) + 1, %al
        jae     mux_drop                /* FD0Bh-FDFFh: ours, nothing to do */
        cmpb    $MUX_FN(MUX_INSTALL_CHECK), %al
        je      mux_install_check
        cmpb    $MUX_FN(MUX_SET_FRAME), %al
        je      mux_set_frame
        cmpb    $MUX_FN(MUX_SET_COLOUR), %al
        je      mux_set_colour
        cmpb    $MUX_FN(MUX_NO_INVERT), %al
        je      mux_no_invert
        cmpb    $MUX_FN(MUX_STATUS), %al
        je      mux_status
        cmpb    $MUX_FN(MUX_SET_IDLE), %al
        je      mux_set_idle
        cmpb    $MUX_FN(MUX_SET_RATE), %al
        jne     mux_generic             /* FD01h, FD03h, FD04h, FD08h */
        ENDFUNC entry_2f

/* The requests answered in place: CL is the setting (FD0Ah, FD09h,
 * FD05h), the flags word kept at entry is dropped, nothing else changes. */
        LOCAL_FUNC mux_set_rate
        pushw   %cx
        decw    %cx                     /* ticks per frame - 1; 0 counts as 1 */
        movb    %cl, %cs:frame_hold
        popw    %cx
        popfw
        iretw
        ENDFUNC mux_set_rate

        LOCAL_FUNC mux_set_idle
        movb    %cl, %cs:idle_wait
        popfw
        iretw
        ENDFUNC mux_set_idle

        LOCAL_FUNC mux_set_colour
        movb    %cl, %cs:attr
        popfw
        iretw
        ENDFUNC mux_set_colour

        LOCAL_FUNC mux_no_invert
        movb    $0, %cs:invert_ok
        popfw
        iretw
        ENDFUNC mux_no_invert

/* mux_install_check: AX = MUX_INSTALLED (FD00h turned round), then as
 * mux_drop. */
        LOCAL_FUNC mux_install_check
        xchgb   %al, %ah
        ENDFUNC mux_install_check

/* mux_drop: back to the caller, the flags word kept at entry dropped. */
        LOCAL_FUNC mux_drop
        popfw
        iretw
        ENDFUNC mux_drop

/* mux_set_frame, FD02h, with DS ours (the caller's kept on its stack
 * meanwhile): a frame row, the last frame index, or a frame's alias (an
 * earlier frame with the same rows; a row stored forgets them all, as the
 * rows may no longer be the same).
 * Out-of-range frame or row numbers are dropped rather than stored
 * somewhere else in (or past) the tables, and a last-frame index above the
 * tables is cut to their last frame.  While a tall shape has the tables
 * inverted, a row is stored inverted too, so that the frames sent look as
 * they would had they been there from the start. */
        LOCAL_FUNC mux_set_frame
        pushw   %ds
        pushw   %ax
        pushw   %bx
        pushw   %cs
        popw    %ds
        cmpw    $MUX_LAST_FRAME, %bx
        jne     1f
        movb    %cl, %al
        cmpb    $FRAMES - 1, %al
        jbe     2f
        movb    $FRAMES - 1, %al
2:      movb    %al, size
        jmp     3f
1:      cmpb    $FRAMES, %ch            /* every other request names a frame */
        jae     3f
        cmpw    $MUX_FRAME_ALIAS, %bx
        jne     1f
        .if     MUX_FRAME_ALIAS > 0xff
        .error  "the alias road takes BH as 0"
        .endif
        movb    %ch, %bl                /* BH 0: BX was MUX_FRAME_ALIAS */
        movb    %cl, frame_alias(%bx)   /* (CL is only ever compared) */
        jmp     3f
1:      cmpw    $MUX_FRAME_ROW8, %bx
        ja      3f                      /* ZF set: MUX_FRAME_ROW8 */
        movb    $ROWS8, %al
        movw    $cursor2, %bx
        je      2f                      /* MUX_FRAME_ROW8: a short frame's row */
        movb    $ROWS16, %al
        movw    $cursor1, %bx
2:      cmpb    %al, %cl
        jae     3f
        mulb    %ch                     /* at most 144: AH is 0 */
        addb    %cl, %al
        addw    %ax, %bx
        movb    inverted, %al           /* 0 or 1 */
        negb    %al                     /* 00h or FFh, to turn the row over with */
        xorb    %dl, %al
        movb    %al, (%bx)
        movb    $GLYPH_STALE, composed_frame
        movw    $FRAMES, %bx            /* every frame its own alias again */
4:      decw    %bx
        movb    %bl, frame_alias(%bx)
        jnz     4b
3:      popw    %bx
        popw    %ax
        popw    %ds
        popfw
        iretw
        ENDFUNC mux_set_frame

/* mux_generic: the requests that call out, which run on the caller's
 * stack, as the in-place ones do: PUSHAL's block, DS and ES go below the flags word pushed at
 * entry, with BP at them (SS-relative: the caller's stack).  They leave
 * back to the caller with the registers as left there (its IRET frame is
 * not touched: no request changes the flags).  Interrupts stay disabled, as the INT left them, except inside the DOS
 * and BIOS services called; a tick in one of those switches to the private
 * stack as from any foreign stack.  mux_off, mux_on and mux_remove work
 * with DS ours, the direction flag clear and BP at that frame. */
        .set    .Lmux_ax, 4 + REGS_EAX  /* the frame: ES, DS, PUSHAL's block, the flags word */
        LOCAL_FUNC mux_generic
        SAVE_REGS
        movw    %sp, %bp
        pushw   %cs
        popw    %ds
        cld
        cmpb    $MUX_FN(MUX_REMOVE), %al
        je      mux_remove
        cmpb    $MUX_FN(MUX_OFF), %al
        jne     mux_on
        ENDFUNC mux_generic

/* mux_off, FD03h (mux_generic continues into it, and it into
 * stop_drawing, which returns to mux_return): drawing stops at once and
 * the hooks left in a chain (under a program hooked later) only pass
 * calls on; the cursor cell and glyph are given back; our hooks on 29h,
 * 10h and 1Ch come out wherever they are still on top; the hardware
 * cursor is shown through INT 10h as it now stands.  16h and 2Fh stay so
 * that FD04h/FD01h still work. */
        LOCAL_FUNC mux_off
        movw    $0x0100, tracking       /* 0: no cell for the console hook to */
                                        /* tidy; dos_flag, beside it, 1 */
        movw    $hook_out, %di
        pushw   $mux_return             /* where stop_drawing returns to */
        ENDFUNC mux_off                 /* into stop_drawing */

/* stop_drawing: drawing stops for good (switched_off); then the routine
 * at DI runs for every hook (for_each_hook), and the screen is given back
 * (give_back_screen, which follows).  For FD03h and FD01h, and the hotkey
 * (hotkey.S).  In: DS ours.  Clobbers: AX, BX, CX, DX, SI, DI, ES and the
 * flags. */
        FUNC    stop_drawing
        movb    $1, switched_off        /* a tick from here on must not draw again */
        call    for_each_hook           /* (a tick in a DOS call there finds */
        ENDFUNC stop_drawing            /* switched_off and draws nothing) */

/* give_back_screen: the cursor cell and the glyph given back, and the
 * hardware cursor shown through INT 10h as it then stands
 * (show_hardware_cursor, which follows).  For stop_drawing, and for the
 * tick falling asleep (asleep.S), which has made the video hook pass every
 * call on first.  In: DS ours.  Clobbers: AX, BX, CX, DX, SI, DI, ES and
 * the flags. */
        FUNC    give_back_screen
        call    restore_tracked
        call    put_back_own_glyph
        ENDFUNC give_back_screen

/* show_hardware_cursor: a visible hardware cursor for the current
 * character height, the last two scan lines of the cell, through INT 10h
 * as it now stands.  Clobbers: AX, CX, ES and the flags. */
        LOCAL_FUNC show_hardware_cursor
        pushw   $BDA_SEGMENT
        popw    %es
        movb    %es:BDA_LINE_MODE, %cl  /* the character height */
        movb    %cl, %ch
        decb    %ch
        movb    %es:BDA_VIDEO_MODE, %al /* some BIOSes lock up on any other AL */
        movb    $0x01, %ah
        int     $0x10
        retw
        ENDFUNC show_hardware_cursor

/* mux_on, FD04h and FD08h: the drawing hooks go back where they can.  The cursor is
 * drawn again only when all three are in the chain again (a hook that
 * switching off could not take out never left it); otherwise the driver
 * stays off and the hardware cursor shows.  FD08h says which in AX: 0
 * drawing, 1 the hardware cursor.  The tick finds the hardware cursor
 * shown and hides it again. */
        LOCAL_FUNC mux_on
        movw    $hook_in, %di
        call    for_each_hook
        call    set_typematic
        xorw    %ax, %ax                /* MUX_ON_DRAWING */
        cmpb    %al, unhooked
        je      1f
        call    show_hardware_cursor
        movw    $MUX_ON_HARDWARE_CURSOR, %ax
        .if     MUX_ON_HARDWARE_CURSOR != 1 || MUX_ON_DRAWING != 0
        .error  "mux_on stores the answer's AL as switched_off"
        .endif
1:      movb    %al, dos_flag           /* 1 with a hook still out: switched_off */
        movb    %al, switched_off       /* is 1 already, dos_flag as FD03h left it */
        cmpb    $MUX_FN(MUX_ON_REPORTED), .Lmux_ax(%bp)
        jne     mux_return
        movw    %ax, .Lmux_ax(%bp)
        ENDFUNC mux_on

/* mux_return: back to the caller with the registers as left in the frame
 * (mux_on continues into it). */
        LOCAL_FUNC mux_return
        RESTORE_REGS
        popfw
        iretw
        ENDFUNC mux_return

/* mux_remove, FD01h, refused unless every vector still holds our entry.
 * Granted: the request ends in DOS's INT 21h handler, chained to as it now
 * stands with AX = 4900h and ES = ourpsp to release our block (the other
 * registers as the removal leaves them), so that no code of ours runs in
 * memory that DOS has taken back.  DOS returns to 10
 * bytes of code pushed on the caller's stack right below the frame, which
 * drop themselves, give the caller every register back from the frame, drop
 * the flags word and return to the caller with its own flags: the caller
 * sees every register as it passed them.  From low to high on the caller's
 * stack: DOS's IRET frame (to the stub, interrupts disabled), the stub
 *      83 C4 0A        add sp, 10
 *      07              pop es
 *      1F              pop ds
 *      66 61           popal
 *      44 44           inc sp, inc sp
 *      CF              iret
 * then the frame, the flags word and the caller's own IRET frame.  Nothing
 * can be pushed over the stub while interrupts are off. */
        LOCAL_FUNC mux_remove
        call    all_hooks_own
        jne     mux_return              /* refused: everything back as passed */
        movw    $hook_to_old, %di       /* every vector back as before us, */
        call    stop_drawing            /* INT 10h too when the hardware cursor is shown */
        movw    $0x3521, %ax
        int     $0x21                   /* ES:BX: DOS's handler, where the request goes */
        cli
        pushw   $0xcf44                 /* the stub, last word first */
        pushw   $0x4461
        pushw   $0x661f
        pushw   $0x070a
        pushw   $0xc483
        movw    %sp, %ax
        pushfw                          /* DOS's IRET frame: FLAGS (interrupts off), CS, IP */
        pushw   %ss
        pushw   %ax
        pushw   %es                     /* the far return below it goes to DOS */
        pushw   %bx
        movw    $0x4900, %ax
        movw    ourpsp, %es
        lretw
        ENDFUNC mux_remove

/* set_typematic: the keyboard repeat rate that start-up sets, 250 ms
 * delay and rate code 6, straight from the previous INT 16h handler,
 * called as an interrupt.  Clobbers: AX, BX and the flags. */
        LOCAL_FUNC set_typematic
        movw    $0x0305, %ax
        movw    $0x0006, %bx
        pushfw
        lcallw  *%cs:oldint16
        retw
        ENDFUNC set_typematic

/* The multiplex hook's table of the hooks (vortel/hooks.def), one entry
 * of HOOK_SIZE bytes each, in the order of their slots: the vector, its
 * bit in `unhooked`, the handler it held before ours (the saved vectors
 * oldint29 to oldint2f live here) and the offset of our entry.  Each row
 * goes into the subsection of its slot, which lays them out in that order.
 * The table is the last of the block that always stays (dos/com.ld): the
 * hotkey's row (HOTKEY_SLOT) goes into a section of its own, laid right
 * after it as the first bytes of the part kept only with /K, and the walks
 * reach it when installation has moved their end (hook_walk_end) past it.
 */
#define HOOK_VECTOR     0
#define HOOK_BIT        1
#define HOOK_SAVED      2               /* offset, then segment */
#define HOOK_ENTRY      6
#define HOOK_SIZE       8
#define HOOK(vector, entry, saved, bit, slot)                           \
        .if slot < HOTKEY_SLOT ;                                        \
        .section .resident.hooks,"aw",@progbits ;                       \
        .subsection slot ;                                              \
        .else ;                                                         \
        .section .resident.hotkey.hook,"aw",@progbits ;                 \
        .endif ;                                                        \
        .byte   vector, bit ;                                           \
        .globl  saved ;                                                 \
saved:  .long   0 ;                                                     \
        .word   entry ;
        .if     HOOK_SIZE != HOOK_ROW_BYTES || HOOK_ENTRY != HOOK_ROW_ENTRY
        .error  "vortel/hooks.h describes the table's rows for installation"
        .endif
        .section .resident.hooks,"aw",@progbits
        .balign 2
        .globl  hook_table
hook_table:
hooks:
#include "vortel/hooks.def"
        .section .resident.hooks,"aw",@progbits
        .subsection HOTKEY_SLOT
        .globl  hooks_end
hooks_end:
        .section .resident.hotkey.hook,"aw",@progbits
        .globl  hotkey_hooks_end
hotkey_hooks_end:

/* The walks over the table, for the multiplex hook's requests: SI walks
 * the table.  Vectors are read and set through INT 21h AH=35h/25h; DS is
 * our segment, so DS:DX is already right for our own entries.  Each
 * clobbers AX, BX, CX, DX, SI, ES and the flags; all_hooks_own DI too.
 */
        .section .resident.text,"ax",@progbits
        .code16

/* all_hooks_own: ZF set when every vector holds our entry (the walk ran to
 * the end).  It continues into for_each_hook. */
        LOCAL_FUNC all_hooks_own
        movw    $hook_is_own, %di
        ENDFUNC all_hooks_own

/* for_each_hook: the routine at DI for the hook at SI, each in the table's
 * order, while it comes back with ZF set; ZF set when the walk ran to the
 * end.  The routine keeps DI. */
        LOCAL_FUNC for_each_hook
        movw    $hooks, %si
1:      call    *%di
        jne     2f
        addw    $HOOK_SIZE, %si
        cmpw    $hooks_end, %si
        .globl  hook_walk_end           /* its operand: the end, which /K moves */
        .set    hook_walk_end, . - 2
        jne     1b
2:      retw
        ENDFUNC for_each_hook

/* hook_in and hook_out: the drawing hook at SI (one with a bit in
 * `unhooked`; the others are left alone) back into its vector or out of
 * it, for switching on and off: out only where the vector still holds our
 * entry, and its bit goes into `unhooked`; back only where the vector
 * still holds exactly the handler we had saved (anything hooked on top
 * since is left alone), and its bit comes out.  ZF set at the end, for
 * for_each_hook.  hook_out continues into hook_to_old. */
        LOCAL_FUNC hook_in
        movb    HOOK_BIT(%si), %ch      /* the hook's bit in `unhooked` */
        testb   %ch, %ch
        jz      .Lhook_next
        call    hook_vector
        cmpw    HOOK_SAVED(%si), %bx
        jne     .Lhook_next
        cmpw    HOOK_SAVED+2(%si), %ax
        jne     .Lhook_next
        movw    HOOK_ENTRY(%si), %dx    /* DS:DX = our entry */
        call    set_hook_vector
        notb    %ch
        andb    %ch, unhooked
        jmp     .Lhook_next
        ENDFUNC hook_in

/* set_hook_vector: the vector of the hook at SI (read through CS: DS may
 * be the handler's) gets DS:DX; AX := ES.  It goes on into hook_vector's
 * DOS call. */
        LOCAL_FUNC set_hook_vector
        movb    $0x25, %ah
        jmp     1f
        ENDFUNC set_hook_vector

/* hook_vector: AX:BX := the vector of the hook at SI. */
        LOCAL_FUNC hook_vector
        movb    $0x35, %ah
1:      movb    %cs:HOOK_VECTOR(%si), %al
        int     $0x21
        movw    %es, %ax
        retw
        ENDFUNC hook_vector

/* hook_is_own: ZF set when the vector of the hook at SI holds our entry. */
        LOCAL_FUNC hook_is_own
        call    hook_vector
        cmpw    HOOK_ENTRY(%si), %bx
        jne     1f
        cmpw    dos_self_seg, %ax
1:      retw
        ENDFUNC hook_is_own

        LOCAL_FUNC hook_out
        movb    HOOK_BIT(%si), %ch
        testb   %ch, %ch
        jz      .Lhook_next
        call    hook_is_own
        jne     .Lhook_next
        orb     %ch, unhooked           /* (hook_to_old keeps CH) */
        ENDFUNC hook_out

/* hook_to_old: the vector of the hook at SI gets the handler saved for
 * it; ZF set.  Clobbers AX, DX and the flags. */
        LOCAL_FUNC hook_to_old
        pushw   %ds
        ldsw    HOOK_SAVED(%si), %dx
        call    set_hook_vector
        popw    %ds
.Lhook_next:
        .globl  hook_none               /* a routine for no hook: the hotkey's switch-off */
hook_none:
        cmpb    %al, %al                /* ZF set, for for_each_hook */
        retw
        ENDFUNC hook_to_old
