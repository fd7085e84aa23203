/* int10: the video BIOS hook.  In the colour text modes every cursor-shape
 * request reaches the BIOS as a hidden cursor and is read as a command to
 * the drawn cursor (off, on, tall = inverted frames); shape reads are
 * answered with the shape last asked for; a character read at the cell
 * the drawn cursor covers gives what the cell holds without it; character
 * writes hold the drawing back while the BIOS works.  Everything else
 * passes through.
 */
#include "vortel/resident.inc"
#include "dos/irq.inc"

/* Cursor-off requests raise dos_flag only this far (see shape_request). */
#define DOS_FLAG_MOST_OFF 0xf0

        .section .resident.text,"ax",@progbits
        .code16

/* int10_read_cell: AH=08h, the character and attribute at page BH's
 * cursor, from the previous handler.  Where that is the cell the drawn
 * cursor covers (page 0, the tracked position, our cursor character drawn
 * there), AL is the covered character and AH the cell's attribute with its
 * own foreground, as the cell reads without VORTEL.  Out: AX.  Every other
 * register and the flags as they came. */
        LOCAL_FUNC int10_read_cell
        lcallw  *%cs:oldint10           /* the flags pushed at entry: its frame */
        pushw   %ds
        pushw   %dx
        pushw   $BDA_SEGMENT
        popw    %ds
        movw    BDA_CUR_CURSOR_COL, %dx
        pushw   %cs
        popw    %ds
        cmpb    remap_char, %al
        jne     9f
        testb   %bh, %bh
        jnz     9f
        cmpb    %bh, drawn              /* BH 0 from here on */
        je      9f
        cmpw    cursor_pos, %dx
        jne     9f
        movb    character, %al
        cmpb    %bh, attr
        je      9f
        andb    $0xf0, %ah
        orb     old_attr, %ah
9:      popw    %dx
        popw    %ds
        iretw
        ENDFUNC int10_read_cell

/* int10_shape: AH=01h in a text mode, on the caller's stack as every
 * path of the video hook: shape_request with CX as the caller passed it,
 * then the BIOS asked for a hidden cursor, always; the registers back as
 * they came.  Interrupts stay disabled up to the BIOS call, as the INT
 * left them. */
        LOCAL_FUNC int10_shape
        pushw   %ds
        pushaw
        pushw   %cs
        popw    %ds
        call    shape_request
        popaw                           /* AX as the caller had it, AH=01h: some */
        pushaw                          /* BIOSes lock up unless AL is the mode */
        movw    $0x2000, %cx
        pushfw
        lcallw  *oldint10
        popaw
        popw    %ds
        iretw
        ENDFUNC int10_shape

/* entry_10: the vector's entry, which sorts the calls before any register
 * is touched.  Pass-through calls chain with everything as it came (the
 * flags pushed here are put back first).  Shape requests and reads go on
 * in the text modes only; AH=03h goes on into int10_read. */
        FUNC    entry_10
        cli
        pushfw
        cmpw    $0, %cs:chain_only      /* Windows runs, or switched off */
        jne     1f
        cmpb    $0x0e, %ah
        je      int10_write
        cmpb    $0x08, %ah              /* a compare sorts three ways */
        je      int10_read_cell
        jb      4f
        cmpb    $0x0a, %ah
        je      int10_write
        jb      int10_write_attr
        cmpb    $0x11, %ah
        jne     1f
3:      MARK_GLYPH_STALE                /* 00h, 05h, 11h: a mode, a page, a font */
1:      popfw
        ljmpw   *%cs:oldint10
4:      cmpb    $0x05, %ah
        je      3b
        ja      int10_scroll            /* 06h, 07h */
        testb   %ah, %ah
        jz      3b
        testb   $0x01, %ah              /* 02h, 04h pass; 01h, 03h go on */
        jz      1b
2:      pushw   %ds                     /* shape request or read: text modes only */
        pushw   $BDA_SEGMENT
        popw    %ds
        cmpb    $3, BDA_VIDEO_MODE      /* mode, signed: above 3 passes through */
        popw    %ds
        jg      1b
        popfw
        cmpb    $0x01, %ah
        je      int10_shape
        ENDFUNC entry_10

/* int10_read: AH=03h in a text mode, the BIOS's position with our shape.
 * The previous handler gets the caller's registers (BH names the page);
 * DX comes back as it gave it, CX as the shape last asked for, into the
 * saved EDX and ECX (above ES, DS and PUSHAL's block). */
        LOCAL_FUNC int10_read
        SAVE_REGS
        pushfw
        lcallw  *%cs:oldint10
        movw    %sp, %bp                /* BP comes back from the saved block */
        movw    %dx, 4 + REGS_EDX(%bp)
        movw    %cs:old_shape, %cx
        movw    %cx, 4 + REGS_ECX(%bp)
        jmp     .Lregs_back             /* int10_write's way out */
        ENDFUNC int10_read

/* int10_write_attr: AH=09h, characters with an attribute the caller
 * gives: a cursor colour there is the program's own, which the tick then
 * leaves as it is (coloured forgotten).  Then as int10_write. */
        LOCAL_FUNC int10_write_attr
        orw     $-1, %cs:coloured       /* FFFFh */
        jmp     int10_write
        ENDFUNC int10_write_attr

/* int10_scroll: AH=06h/07h.  The tracked cell gets its own character back
 * first, so that the scroll cannot carry the cursor character away from
 * where the tick looks for it; then as a character write. */
        LOCAL_FUNC int10_scroll
        callw   restore_tracked
        ENDFUNC int10_scroll

/* int10_write: character writes (AH=09h, 0Ah, 0Eh) and scrolls, bracketed
 * by raising and lowering dos_flag around a call of the previous handler;
 * every register comes back as the caller had it.  A program that writes
 * the cursor character itself (a banner, a hard space) writes it where
 * the cursor is: the tracked cell gets its own character back first, so
 * that the tick does not take the program's character for ours. */
        LOCAL_FUNC int10_write
        popfw
        cmpb    %cs:remap_char, %al
        jne     1f
        callw   restore_tracked
1:      RAISE_DOS_FLAG
        SAVE_REGS
        pushfw
        lcallw  *%cs:oldint10
        LOWER_DOS_FLAG
.Lregs_back:
        RESTORE_REGS
        iretw
        ENDFUNC int10_write

/* invert: `inverted` := AL, and every byte of both frame tables, all ten
 * frames, between its normal and its inverted look (cursor2 follows
 * cursor1).  In: DS ours.  Clobbers: BX and the flags. */
        LOCAL_FUNC invert
        movb    %al, inverted
        movb    $GLYPH_STALE, composed_frame
        movw    $FRAMES * (ROWS16 + ROWS8), %bx  /* from the end down */
1:      notl    cursor1 - 4(%bx)
        subw    $4, %bx
        jnz     1b
        retw
        ENDFUNC invert

/* shape_request: a shape request in a text mode, kept as the shape to
 * report.  An off shape (OFF_SHAPE) holds the drawing back, raising
 * dos_flag only as far as DOS_FLAG_MOST_OFF, so that no run of them can
 * wrap it to 0 and switch the drawing back on (the headroom above is for
 * the character writes that raise it for their own duration), and gives
 * the tracked cell its own character back.  Any other shape switches the
 * drawing on; with inversion allowed, a tall one (end line 7 or more below
 * the start line) has the frames inverted, any other not.
 *
 * In: CX as passed (CH start line, CL end line), DS ours.  Clobbers: AX,
 * BX, CX and the flags.  Goes on into invert when the look changes, and
 * into restore_tracked for an off shape.  The tick calls it too
 * (request_shape). */
        FUNC    shape_request
        movw    %cx, old_shape
        OFF_SHAPE off=3f
        movb    $0, dos_flag
        cmpb    $0, invert_ok
        je      9f
        subb    %ch, %cl
        cmpb    $7, %cl
        setge   %al
        cmpb    inverted, %al
        jne     invert
9:      retw
3:      cmpb    $DOS_FLAG_MOST_OFF, dos_flag
        adcb    $0, dos_flag            /* below it (CF): one more */
        ENDFUNC shape_request           /* into restore_tracked */

/* restore_tracked: the tracked cell, while it counts as drawn (the cell
 * the tick drew it in, tracked_cell), gets its own character back if it
 * holds the cursor character (give_back_tracked), and then no longer
 * counts as drawn.  It is kept first (keep_tracked): whatever comes next
 * (a scroll, a window cleared through the BIOS, the cursor hidden, a
 * line's end) may draw over it, and a copy of the screen made just before
 * holds its cursor character.  For the video, console and multiplex hooks,
 * and the tick.  In: any DS.  Out: ZF set when none was drawn or it was
 * given back.  Clobbers: the flags. */
        FUNC    restore_tracked
        cmpb    $0, %cs:drawn           /* (only ever set while tracking) */
        je      2f
        pushw   %ds
        pushw   %fs
        pushal
        pushw   %cs
        popw    %ds
        call    keep_tracked
        movw    tracked_cell, %bx       /* where the tick drew it */
        movw    tracked_row_bytes, %bp
        pushw   $TEXT_SEGMENT
        popw    %fs
        call    give_back_tracked
        popal
        popw    %fs
        popw    %ds
2:      retw
        ENDFUNC restore_tracked

/* give_back_tracked: the tracked cell BX, drawn, gets what it covers back
 * if it holds the cursor character, and then no longer counts as drawn.
 * What it covers is `character`, unless its neighbours are no longer the
 * ones it was drawn between and an entry knows the cell between these: then
 * a copy of the screen made while the cursor was drawn there before has
 * been put back over it, and the entry says what that copy's cursor
 * covered.  (A program that rewrote the neighbours itself, clearing the
 * line to the cursor's left, gets `character`.)  For restore_tracked and
 * the tick.
 * In: BX, BP the bytes per row it was drawn with, FS the text screen, DS
 * ours.  Out: ZF set when given back.  Clobbers: AX, SI and the flags. */
        FUNC    give_back_tracked
        movb    %fs:(%bx), %al
        cmpb    remap_char, %al
        jne     1f
        call    read_marks
        cmpw    drawn_mark, %ax
        je      4f                      /* between its own neighbours */
        pushw   %cx
        call    find_entry              /* what a copy's cursor covered */
        popw    %cx
        je      5f
4:      movw    $tracked_cell, %si      /* `character` (and old_attr) as an entry has it */
5:      movw    2(%si), %ax
        call    put_cell
        decb    drawn                   /* 1 (drawn is 0 or 1): 0 */
1:      retw
        ENDFUNC give_back_tracked
