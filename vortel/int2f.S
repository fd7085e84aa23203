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
 * borrows four bytes more, FD07h two).  The ones that call out or walk the
 * vectors (FD01h, FD03h, FD04h, FD08h, and Windows' end broadcasts, which
 * set the keyboard rate again) go through mux_generic, on the caller's
 * stack too.  Every other register and the flags come back as passed.
 */
        .section .resident.text,"ax",@progbits
        .code16

/* entry_2f: the vector's entry, which sorts the requests.  FD0Ah, the
 * last, continues into mux_set_rate. */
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
        decb    %cl                     /* ticks per frame - 1; 0 counts as 1 */
        movb    %cl, %cs:frame_hold
        incb    %cl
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

/* mux_install_check: AX = MUX_INSTALLED, then as mux_drop. */
        LOCAL_FUNC mux_install_check
        movw    $MUX_INSTALLED, %ax
        ENDFUNC mux_install_check

/* mux_drop: back to the caller, the flags word kept at entry dropped. */
        LOCAL_FUNC mux_drop
        popfw
        iretw
        ENDFUNC mux_drop

/* mux_foreign: another program's request.  Windows' broadcasts are
 * followed (its end through mux_generic), and everything goes on to the
 * previous handler (mux_pass_on, which follows). */
        LOCAL_FUNC mux_foreign
        cmpw    $WIN_ENHANCED_START, %ax
        jne     1f
        movb    $1, %cs:win
1:      cmpw    $WIN_ENHANCED_END, %ax
        je      mux_generic
        cmpw    $WIN_END, %ax
        je      mux_generic
        ENDFUNC mux_foreign

/* mux_pass_on: the previous handler, with the caller's registers and the
 * flags as at entry. */
        LOCAL_FUNC mux_pass_on
        popfw
        ljmpw   *%cs:oldint2f
        ENDFUNC mux_pass_on

/* mux_generic: the requests that call out, which run on the caller's
 * stack, as the in-place ones do: PUSHAL's block, DS and ES go below the flags word pushed at
 * entry, with BP at them (SS-relative: the caller's stack).  They leave
 * back to the caller with the registers as left there (its IRET frame is
 * not touched: no request changes the flags), or on to the previous
 * handler with the caller's registers and the flags as at entry.
 * Interrupts stay disabled, as the INT left them, except inside the DOS
 * and BIOS services called; a tick in one of those switches to the private
 * stack as from any foreign stack.  mux_off, mux_on and mux_remove work
 * with DS and ES ours and BP at that frame. */
        .set    .Lmux_es, 0             /* the frame: ES, DS, PUSHAL's block, the flags word */
        .set    .Lmux_ax, 4 + REGS_EAX
        .set    .Lmux_flags, 4 + REGS_PUSHAL_SIZE
        LOCAL_FUNC mux_generic
        SAVE_REGS
        movw    %sp, %bp
        pushw   %cs
        popw    %ds
        pushw   %cs
        popw    %es
        cld
        cmpb    $MUX_ID, %ah
        je      1f
        movb    $0, win                 /* Windows' end: our keyboard rate again */
        call    set_typematic
        RESTORE_REGS
        jmp     mux_pass_on
1:      cmpb    $MUX_FN(MUX_REMOVE), %al
        je      mux_remove
        cmpb    $MUX_FN(MUX_OFF), %al
        jne     mux_on
        ENDFUNC mux_generic

/* mux_off, FD03h (mux_generic continues into it): drawing stops at once and the hooks left in a chain (under a
 * program hooked later) only pass calls on; the cursor cell and glyph are
 * given back; our hooks on 29h, 10h and 1Ch come out wherever they are
 * still on top; the hardware cursor is shown through INT 10h as it now
 * stands.  16h and 2Fh stay so that FD04h/FD01h still work. */
        LOCAL_FUNC mux_off
        movb    $1, %al
        movb    %al, dos_flag
        movb    %al, switched_off
        call    restore_tracked
        call    put_back_own_glyph
        movb    $0, %al                 /* out */
        movb    %al, tracking           /* no cell for the console hook to tidy */
        call    move_drawing_hooks
        call    show_hardware_cursor
        jmp     mux_return
        ENDFUNC mux_off

/* mux_on, FD04h and FD08h: the drawing hooks go back where they can.  The cursor is
 * drawn again only when all three are in the chain again (a hook that
 * switching off could not take out never left it); otherwise the driver
 * stays off and the hardware cursor shows.  FD08h says which in AX: 0
 * drawing, 1 the hardware cursor.  The tick finds the hardware cursor
 * shown and hides it again. */
        LOCAL_FUNC mux_on
        movb    $0xff, %al              /* in */
        call    move_drawing_hooks
        call    set_typematic
        cmpb    $0, unhooked
        je      1f
        call    show_hardware_cursor
        movw    $MUX_ON_HARDWARE_CURSOR, %ax
        jmp     2f
1:      xorw    %ax, %ax                /* MUX_ON_DRAWING */
        movb    %al, dos_flag
        movb    %al, switched_off
2:      cmpb    $MUX_FN(MUX_ON_REPORTED), .Lmux_ax(%bp)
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

/* show_hardware_cursor: a visible hardware cursor for the current
 * character height, the last two scan lines of the cell, through INT 10h
 * as it now stands.  Clobbers: AX, CX, ES and the flags. */
        LOCAL_FUNC show_hardware_cursor
        pushw   $BDA_SEGMENT
        popw    %es
        movb    %es:BDA_LINE_MODE, %cl  /* the character height */
        movb    %cl, %ch
        decb    %ch
        movw    $0x0100, %ax
        int     $0x10
        retw
        ENDFUNC show_hardware_cursor

/* mux_remove, FD01h, refused unless every vector still holds our entry.
 * Granted: DOS's INT 21h handler is chained to with the caller's DOS's INT 21h handler is chained to with the caller's
 * registers but for the release of our block (AX = 4900h, ES = ourpsp),
 * so that no code of ours runs in memory that DOS has taken back.  DOS
 * returns to 12 bytes of code left on the caller's stack below the frame,
 * which drop themselves, the frame and the flags word (nothing can be
 * pushed over them while interrupts are off), give the caller its AX and
 * ES back and return to it with its own flags: the caller sees every
 * register as it passed them.  From low to high on the caller's stack:
 * DOS's IRET frame (to the stub, interrupts disabled), the stub
 *      83 C4 32        add sp, 50
 *      B8 es           mov ax, caller's ES
 *      8E C0           mov es, ax
 *      B8 ax           mov ax, caller's AX
 *      CF              iret
 * then the frame, the flags word and the caller's own IRET frame. */
        LOCAL_FUNC mux_remove
        call    all_hooks_own
        jne     mux_return              /* refused: everything back as passed */
        movb    $1, switched_off        /* a tick from here on must not draw again */
        call    restore_tracked
        call    put_back_own_glyph
        call    put_back_all_hooks
        call    show_hardware_cursor    /* INT 10h is the previous handler again */
        movw    $0x3521, %ax
        int     $0x21
        movw    %bx, mux_chain
        movw    %es, mux_chain+2
        cli
        pushw   %ss
        popw    %es
        leaw    -18(%bp), %di
        leaw    6(%di), %ax             /* DOS's IRET frame: IP, CS, FLAGS */
        stosw
        movw    %ss, %ax
        stosw
        movw    .Lmux_flags(%bp), %ax
        stosw
        movw    $0xc483, %ax            /* the stub */
        stosw
        movw    $0xb832, %ax
        stosw
        movw    .Lmux_es(%bp), %ax
        stosw
        movw    $0xc08e, %ax
        stosw
        movb    $0xb8, %al
        stosb
        movw    .Lmux_ax(%bp), %ax
        stosw
        movb    $0xcf, %al
        stosb
        popw    %es
        popw    %ds
        popal
        popfw                           /* the flags as at entry, interrupts off */
        leaw    -56(%esp), %sp          /* down to DOS's IRET frame, flags untouched */
        movw    $0x4900, %ax
        movw    %cs:ourpsp, %es
        ljmpw   *%cs:mux_chain
        ENDFUNC mux_remove

        .pushsection .resident.data,"aw",@progbits
        .balign 2
mux_chain:      .long   0
        .popsection

/* mux_status, FD07h: the answer in registers (vortel/multiplex.h).  The
 * four flags are 0 or 1 each and are shifted into DH one after another; SI
 * is built in AX before AX gets its answer.  The caller's DS is kept on
 * its stack below the flags meanwhile. */
        LOCAL_FUNC mux_status
        pushw   %ds
        pushw   %cs
        popw    %ds
        movw    idle_wait, %ax          /* and frame_hold */
        incb    %ah
        movw    %ax, %si
        movw    $MUX_INSTALLED, %ax
        movw    %ds, %bx
        movw    attr, %cx               /* and size */
        movb    inverted, %dh
        shlb    %dh
        orb     win, %dh
        shlb    %dh
        orb     invert_ok, %dh
        shlb    %dh
        orb     $1, %dh                 /* on: not switched off */
        xorb    switched_off, %dh
        movb    remap_char, %dl
        movw    $MUX_STATUS_LAYOUT, %di
        popw    %ds
        popfw
        iretw
        ENDFUNC mux_status

/* mux_set_frame, FD02h: a frame row or the last frame index.
 * Out-of-range frame or row numbers are dropped rather than stored
 * somewhere else in (or past) the tables, and a last-frame index above the
 * tables is cut to their last frame.  While a tall shape has the tables
 * inverted, a row is stored inverted too, so that the frames sent look as
 * they would had they been there from the start. */
        LOCAL_FUNC mux_set_frame
        cmpw    $MUX_LAST_FRAME, %bx
        jne     1f
        movb    %cl, %cs:size
        cmpb    $FRAMES, %cl
        jb      .Lmux_frame_done
        movb    $FRAMES - 1, %cs:size
.Lmux_frame_done:
        popfw
        iretw
1:      cmpw    $MUX_FRAME_ROW8, %bx
        ja      .Lmux_frame_done
        cmpb    $FRAMES, %ch
        jae     .Lmux_frame_done
        pushw   %ax
        pushw   %bx
        testw   %bx, %bx                /* not MUX_FRAME_ROW16 (0): a short frame's row */
        movb    $ROWS8, %al
        movw    $cursor2, %bx
        jnz     2f
        movb    $ROWS16, %al
        movw    $cursor1, %bx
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
        MARK_GLYPH_STALE
3:      popw    %bx
        popw    %ax
        popfw
        iretw
        ENDFUNC mux_set_frame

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

/* The multiplex hook's table of the five hooks (vortel/hooks.def), one
 * entry of HOOK_SIZE bytes each, in the order of their slots: the vector,
 * its bit in `unhooked`, the handler it held before ours (the saved
 * vectors oldint29 to oldint2f live here) and the offset of our entry.
 * Each row goes into the subsection of its slot, which lays them out in
 * that order.
 */
#define HOOK_VECTOR     0
#define HOOK_BIT        1
#define HOOK_SAVED      2               /* offset, then segment */
#define HOOK_ENTRY      6
#define HOOK_SIZE       8
#define HOOK(vector, entry, saved, bit, slot)                           \
        .subsection slot ;                                              \
        .byte   vector, bit ;                                           \
        .globl  saved ;                                                 \
saved:  .long   0 ;                                                     \
        .word   entry ;
        .section .resident.data,"aw",@progbits
        .balign 2
hooks:
#include "vortel/hooks.def"
        .subsection 5
hooks_end:
        .subsection 0

/* The walks over the table, for the multiplex hook's requests: SI walks
 * the table.  Vectors are read and set through INT 21h AH=35h/25h; DS is
 * our segment, so DS:DX is already right for our own entries.  Each
 * clobbers AX, BX, CX, DX, SI, ES and the flags.
 */
        .section .resident.text,"ax",@progbits
        .code16

/* all_hooks_own: ZF set when every vector holds our entry (the loop ran to
 * the end). */
        LOCAL_FUNC all_hooks_own
        movw    $hooks, %si
1:      call    hook_is_own
        jne     2f
        addw    $HOOK_SIZE, %si
        cmpw    $hooks_end, %si
        jne     1b
2:      retw
        ENDFUNC all_hooks_own

/* put_back_all_hooks: every vector gets the handler saved for it. */
        LOCAL_FUNC put_back_all_hooks
        movw    $hooks, %si
1:      call    hook_to_old
        addw    $HOOK_SIZE, %si
        cmpw    $hooks_end, %si
        jne     1b
        retw
        ENDFUNC put_back_all_hooks

/* move_drawing_hooks: switching off (AL = 00h), our drawing hooks come
 * out wherever they are still on top, and their bits go into `unhooked`;
 * switching on (AL = FFh), they go back only where the vector still holds
 * exactly the handler we had saved (anything hooked on top since is left
 * alone), and their bits come out. */
        LOCAL_FUNC move_drawing_hooks
        movw    $hooks, %si
        movb    %al, %cl                /* INT 21h AH=25h/35h keep CX */
1:      movb    HOOK_BIT(%si), %ch      /* the hook's bit in `unhooked` */
        testb   %ch, %ch
        jz      3f
        testb   %cl, %cl
        jnz     2f
        call    hook_is_own
        jne     3f
        call    hook_to_old
        orb     %ch, unhooked
        jmp     3f
2:      call    hook_vector
        cmpw    HOOK_SAVED(%si), %bx
        jne     3f
        cmpw    HOOK_SAVED+2(%si), %ax
        jne     3f
        movw    HOOK_ENTRY(%si), %dx    /* DS:DX = our entry */
        call    set_hook_vector
        notb    %ch
        andb    %ch, unhooked
3:      addw    $HOOK_SIZE, %si
        cmpw    $hooks_end, %si
        jne     1b
        retw
        ENDFUNC move_drawing_hooks

/* hook_vector: AX:BX := the vector of the hook at SI. */
        LOCAL_FUNC hook_vector
        movb    HOOK_VECTOR(%si), %al
        movb    $0x35, %ah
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

/* hook_to_old: the vector of the hook at SI gets the handler saved for
 * it. */
        LOCAL_FUNC hook_to_old
        movw    HOOK_SAVED(%si), %dx
        pushw   %ds
        movw    HOOK_SAVED+2(%si), %ds
        call    set_hook_vector
        popw    %ds
        retw
        ENDFUNC hook_to_old

/* set_hook_vector: the vector of the hook at SI (read through CS: DS may
 * be the handler's) gets DS:DX. */
        LOCAL_FUNC set_hook_vector
        movb    %cs:HOOK_VECTOR(%si), %al
        movb    $0x25, %ah
        int     $0x21
        retw
        ENDFUNC set_hook_vector
