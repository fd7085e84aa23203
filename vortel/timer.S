/* timer: the INT 1Ch handler, the only code that draws.  Each tick tidies
 * the cells around the tracked position, follows the page-0 BIOS cursor,
 * puts the cursor character into its cell and rewrites that character's
 * glyph with the next frame laid over the covered character; then it
 * chains to the previous tick handler.
 *
 * Assembly throughout, in 16-bit registers (docs/building.md says why, not
 * -m16 C++).  Every access to a cell refuses offsets of 8000h and
 * above (sign set, see CELL_OFFSET), which keeps it inside the colour text
 * window B800:0000-7FFF.
 *
 * The routines below run with DS at our segment and GS at the BIOS data
 * area unless they say otherwise; ES is theirs to load.
 */
#include "vortel/resident.inc"
#include "dos/irq.inc"

        .section .resident.text,"ax",@progbits
        .code16

/* entry_1c: the vector's entry.  The registers saved on the interrupted
 * stack, our own stack and data segment, timer, then the previous handler
 * with everything as it came.  The private stack is the tick's alone
 * (every other hook works on its caller's stack), so each tick starts at
 * its top.  A tick that arrives while one is still running (a BIOS that
 * acknowledges IRQ 0 before calling INT 1Ch, or enables interrupts inside
 * the tick's own INT 10h call) is chained on untouched rather than allowed
 * to clobber the one in progress: tick_busy is FFh while none runs.
 *
 * The way out runs as timer left the interrupt flag (enabled after a
 * drawing tick); POPFW disables interrupts again, with the flags as they
 * came, right before the jump.  A tick that comes in before the stack is
 * the interrupted one again finds tick_busy taken and is passed straight
 * on; one that comes in after it runs as any other, below the registers
 * still to be popped (tick_sp and tick_ss have been read by then). */
        FUNC    entry_1c
        cli
        pushfw
        incb    %cs:tick_busy
        jnz     2f
        SAVE_ALL_REGS
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %sp, tick_sp
        movw    %ss, tick_ss
        movw    %ax, %ss
        movw    $irq_stack_top, %sp
        call    timer
        .globl  tick_call_end           /* installation with /X points the call at asleep_tick */
tick_call_end:
        lssw    tick_sp, %sp            /* and SS, from tick_ss */
        RESTORE_ALL_REGS
2:      decb    %cs:tick_busy
        popfw                           /* flags as at entry, interrupts off */
        ljmpw   *%cs:oldtimer
        ENDFUNC entry_1c

/* other_page: a page other than 0 is shown, where the cursor is not drawn
 * (the tick follows page 0): the user gets the hardware cursor in the shape
 * last asked for, unless that is an off shape, and page 0's tracked cell
 * its own character back.  The BIOS is asked directly, past the video
 * hook, which would hide it.  Once the hardware cursor shows, later ticks
 * leave it.  Interrupts come on first, as for a new mode: the cell is
 * kept before it is given back (restore_tracked), which takes longer than
 * interrupts may wait.
 * In: CX the BIOS's shape, DS ours.  Clobbers: AX, CX and the flags. */
        LOCAL_FUNC other_page
        sti
        BIOS_CURSOR shown=9f
        movw    old_shape, %cx
        OFF_SHAPE off=9f                /* the program hides the cursor */
        call    restore_tracked
        movb    $1, hw_given
        jmp     bios_shape
        ENDFUNC other_page              /* (its returns: request_shape's) */

/* request_shape: the shape CX asked for as a program's INT 10h AH=01h
 * reaches the video hook (shape_request, then the BIOS asked for a hidden
 * cursor; in a mode above 3 the BIOS gets CX as it stands), called here
 * directly rather than through the vector, so that the video hook's frame
 * does not pile up on the private stack above the tick's.
 *
 * In: CX the shape, DS ours, GS the BIOS data area.  Clobbers: AX, BX, CX
 * and the flags. */
        LOCAL_FUNC request_shape
        cmpb    $3, %gs:BDA_VIDEO_MODE
        jg      1f
        call    shape_request
        movw    $0x2000, %cx
1:
bios_shape:                             /* CX straight to the BIOS, */
        movb    %gs:BDA_VIDEO_MODE, %al /* AL the mode: some BIOSes lock up on any other */
        movb    $0x01, %ah
        pushfw
        lcallw  *oldint10
9:      retw
        ENDFUNC request_shape

/* timer: one tick's work, in order: follow_cursor, draw_cursor,
 * next_frame, compose_glyph, new_height, where a still cursor that needs
 * nothing tidied skips the first two; other_page while a page other
 * than 0 is shown.  Nothing while Windows runs or
 * switched off, which the driver also is until installation has hooked
 * every vector: it hooks INT 1Ch before INT 10h, and a tick in between
 * must not send its shape request straight to the BIOS, which would show
 * the hardware cursor.  Only new_height in a mode above 3 (signed: the
 * colour text modes are 0-3).
 *
 * A new font or mode, or the hardware cursor shown (a mode set, a font
 * load even at the same height): the drawn cursor character is given back
 * first, out of the tracked cell or out of the cell a scroll right before
 * carried it to (lost_cursor), which a font load keeps on the screen, in
 * the row width it was drawn with; then the slot holds the character's
 * own glyph again, taken with interrupts enabled, as the composition
 * runs, so that this rare path does not hold them off longer than a
 * drawing tick.  With the height unchanged the hardware cursor is hidden
 * again by asking for the shape the BIOS set, which the video hook keeps
 * as the one to report.
 * Back on page 0 after other_page showed it, the hardware cursor is hidden
 * the same way, without taking the glyph again: the slot holds our
 * composition, and own_glyph is still the font's.
 *
 * In: DS ours, interrupts disabled.  Out: the interrupt flag enabled
 * after a drawing tick.  Clobbers: every general register, ES, FS, GS and
 * the flags.  Ends in new_height, which follows it. */
        FUNC    timer
        cmpw    $0, chain_only
        jne     9f
        pushw   $BDA_SEGMENT
        popw    %gs
        cmpb    $3, %gs:BDA_VIDEO_MODE
        jg      .Lto_new_height         /* (ZF clear: on into new_height) */
        pushw   $TEXT_SEGMENT
        popw    %fs
        movb    %gs:BDA_LINE_MODE, %dl
        movw    %gs:BDA_CURSOR_END, %cx /* the BIOS's shape: CH start, CL end */
        cmpb    old_mode, %dl
        jne     1f
        cmpb    $0, %gs:BDA_ACTIVE_PAGE
        jne     other_page
        BIOS_CURSOR hidden=2f           /* drawing as usual */
        cmpb    $0, hw_given            /* shown by other_page: hidden again, */
        jne     3f                      /* the glyph is still the one we compose */
1:      sti                             /* a new font or mode, or the hardware cursor shown */
        pushw   %cx
        pushw   %dx
        call    restore_tracked         /* ZF: none drawn, or given back */
        je      7f
        movw    tracked_cell, %di       /* still drawn: the cell note_drawn kept */
        movw    tracked_row_bytes, %bp
        call    lost_cursor             /* carried away by a scroll right before */
7:      xorw    %bx, %bx                /* out of the font; and 0 after it */
        call    copy_glyph
        popw    %dx
        popw    %cx
        cli
        movw    %bx, composed           /* and drawn: the width may have changed with the mode */
        cmpb    old_mode, %dl
.Lto_new_height:
        jne     new_height
3:      call    request_shape
        andw    $0, dos_flag            /* and hw_given */
9:      retw

/* Drawing: the still cursor, drawn last tick in the cell it is in (the
 * cell offset and row width that note_drawn kept), with no cursor
 * character directly above or below that a scroll may have carried there,
 * needs neither follow_cursor nor draw_cursor, which would find nothing to
 * do; only the frame and the glyph may change. */
2:      movzbw  %gs:BDA_COLUMNS, %cx    /* CX = columns */
        movw    %gs:BDA_CUR_CURSOR_COL, %dx  /* DL column, DH row */
        movw    %cx, %bp
        addw    %bp, %bp                /* BP = bytes per row */
        cmpw    cursor_pos, %dx
        jne     4f
        cmpl    $0x0101, drawn          /* drawn 1, tracking 1, dos_flag 0, hw_given 0 */
        jne     4f
        cmpw    tracked_row_bytes, %bp
        jne     4f
        movw    tracked_cell, %di
        movb    remap_char, %al
        cmpb    %al, %fs:(%di)
        jne     4f
        movw    %di, %si
        subw    %bp, %si                /* the row above: none above row 0 */
        js      5f
        cmpb    %al, %fs:(%si)
        je      4f
5:      addw    %bp, %si
        addw    %bp, %si                /* the row below, inside the window */
        js      6f
        cmpb    %al, %fs:(%si)
        je      4f
6:      sti
        jmp     next_frame              /* and compose_glyph */
4:      call    follow_cursor
        cmpb    $0, dos_flag            /* only tracking while the screen is written */
        jne     9b                      /* or the cursor is off: the height is old_mode */
        call    draw_cursor
        call    next_frame              /* and compose_glyph */
        ENDFUNC timer

/* new_height: a new height (a font or mode change, and the first tick):
 * one tick without drawing, and a shape request that the video hook turns
 * into a hidden hardware cursor and a drawn cursor switched on again; but
 * a program whose last shape request switched the cursor off, with no
 * console output since (a full-screen program started right after
 * installation), keeps it off, unless the BIOS has shown its own cursor
 * since (a mode set), which the program then expects.  The request runs
 * with interrupts disabled, as in the video hook (the BIOS may enable them
 * inside); they are enabled after it, as after a drawing tick.
 *
 * Out: old_mode = the character height.  Clobbers: AX, BX, CX, DX, SI and
 * the flags. */
        LOCAL_FUNC new_height
        movb    %gs:BDA_LINE_MODE, %bl
        cmpb    old_mode, %bl
        je      9f
        movb    %bl, old_mode
        movw    old_shape, %si          /* the last request, kept */
        xorw    %dx, %dx                /* DL = dos_flag held, DH = 1: keep it off */
        orb     dos_flag, %dl
        jz      2f
        movw    %si, %cx
        OFF_SHAPE on=2f
        movw    %gs:BDA_CURSOR_END, %cx /* and the BIOS's own not shown */
        BIOS_CURSOR shown=2f
        incb    %dh
2:      movw    $0x0809, %cx
        call    request_shape
        sti
        negb    %dh                     /* FFh to keep it off, else 0 */
        andb    %dh, %dl
        movb    %dl, dos_flag
        jz      9f
        movw    %si, old_shape
9:      retw
        ENDFUNC new_height

/* next_frame: whether this tick moves the animation on.  With an idle
 * wait, keys being typed (the keyboard buffer's tail moved since the last
 * tick) hold the animation at frame 0, and it resumes `idle_wait` ticks
 * after the last key.  With a frame hold, each frame stays for
 * `frame_hold` ticks more.  Then frames 0 to `size`, never past the tables
 * whatever `size` holds.
 *
 * Out: cur_char_num the frame to show.  Clobbers: AX, DX and the flags. */
        LOCAL_FUNC next_frame
        movw    idle_wait, %ax          /* AL idle_wait, AH frame_hold */
        testw   %ax, %ax
        jz      .Lframe_advance
        testb   %al, %al
        jz      .Lframe_hold
        movw    %gs:BDA_KBD_TAIL, %dx
        cmpw    %dx, last_keys
        je      1f
        movw    %dx, last_keys
        movb    %al, quiet_ticks        /* a key: wait again from the start */
2:      andw    $0, cur_char_num        /* and rate_ticks */
        jmp     compose_glyph
1:      cmpb    $0, quiet_ticks
        je      .Lframe_hold
        decb    quiet_ticks
        jnz     2b
.Lframe_hold:
        cmpb    %ah, rate_ticks
        jae     1f
        incb    rate_ticks
        jmp     compose_glyph
1:      movb    $0, rate_ticks
.Lframe_advance:
        movb    cur_char_num, %al
        incw    %ax                     /* AL one up, as INC AL would */
        cmpb    size, %al
        ja      1f
        cmpb    $FRAMES - 1, %al
        jbe     2f
1:      movb    $0, %al
2:      movb    %al, cur_char_num
        ENDFUNC next_frame               /* into compose_glyph */

/* compose_glyph: the cursor glyph.  Rows of the covered glyph above the
 * frame copied as they are, then the frame OR-ed over the covered glyph's
 * bottom rows.  A 16-line cell takes a 16-row frame, every other height an
 * 8-row one.  Heights above 32 are taken as 32, the most a glyph slot
 * holds.  Both slots are in plane 2 at A000h, read through FS and written
 * through ES; the frame is in our own segment.  The row counts are
 * multiples of 4, so the overlay goes four rows at a time.
 *
 * Skipped, with no port touched, while the frame and the covered character
 * are the ones composed last (composed_key) and nothing has marked the
 * glyph stale since (GLYPH_STALE in composed_frame: a frame row stored,
 * the frames inverted, the own glyph put back, a font, mode or page set
 * through INT 10h, a new height); but not for more than RECOMPOSE_TICKS
 * ticks in a row, so that a font written behind our back gets the cursor
 * glyph back.  The key holds the frame's alias (frame_alias), so a move to
 * a frame with the same rows as the one composed (a preset that shows one
 * picture for several frames) is no change either.
 *
 * Out: ES and FS the font when composed.  Clobbers: AX, BX, CX, DX, SI, DI
 * and the flags. */
        LOCAL_FUNC compose_glyph
        movw    $frame_alias, %bx
        movb    cur_char_num, %al
        xlatb                           /* AL: the frame whose rows it shows */
        movb    character, %ah
        cmpw    composed_key, %ax
        jne     1f
        decb    recompose_in
        jnz     9b                      /* (new_height's return) */
        movb    $RECOMPOSE_TICKS, recompose_in
1:      movw    %ax, composed_key
        cld
        call    open_font_plane
        movzbw  %gs:BDA_LINE_MODE, %cx
        movw    $cursor1, %bx
        movb    $ROWS16, %dl
        cmpb    %dl, %cl
        je      1f
        movw    $cursor2, %bx
        movb    $ROWS8, %dl
1:      cmpb    $GLYPH_SLOT_BYTES, %cl
        jbe     2f
        movb    $GLYPH_SLOT_BYTES, %cl
2:      subb    %dl, %cl                /* rows above the frame; CH stays 0 */
        jae     3f
        movb    $0, %cl
3:      movb    cur_char_num, %al
        mulb    %dl
        addw    %ax, %bx                /* the frame */
        movb    $1, composed
        movzbw  character, %si
        shlw    $GLYPH_SLOT_SHIFT, %si
        call    remap_slot
        movw    $FONT_SEGMENT, %ax
        movw    %ax, %fs
        movw    %ax, %es
        rep movsb %fs:(%si), %es:(%di)
        subw    %si, %bx                /* BX + SI: the frame's row at the next SI */
        movb    %dl, %cl
        shrb    $2, %cl
4:      lodsl   %fs:(%si), %eax
        orl     -4(%bx,%si), %eax
        stosl
        loop    4b
        jmp     close_font_plane
        ENDFUNC compose_glyph

/* follow_cursor: the clean-up around the tracked position, and tracking,
 * after timer has found that the still cursor needs more than a new frame.
 * Our cursor character carried directly above or below by a scroll gets
 * the covered character back (restore_if_carried: a real one there stays;
 * the tracked cell then no longer counts as drawn), one carried further is
 * looked for when the tracked cell has lost it (lost_cursor), and the
 * tracked cell, if drawn, gets its own character back once the BIOS cursor
 * has left it.
 *
 * In: CX the columns, DX the BIOS cursor, BP the bytes per row, FS the
 * text screen.  Out: DI = the cell to draw.  Clobbers: EAX, BX, SI and
 * the flags. */
        LOCAL_FUNC follow_cursor
        cmpw    $0x0101, drawn          /* and tracking: none drawn, nothing to tidy */
        jne     3f                      /* or give back; DI again, the same where it stayed */
        movw    tracked_cell, %di
        movw    %di, %bx
        subw    %bp, %bx
        call    restore_if_carried      /* the row above */
        leaw    (%bp,%di), %bx
        call    restore_if_carried      /* the row below */
        cmpb    $0, drawn
        je      3f                      /* carried there, and given back */
        cmpw    cursor_pos, %dx
        jne     2f
        cmpw    tracked_row_bytes, %bp
        jne     2f                      /* another row width: another cell */
        movb    %fs:(%di), %al
        cmpb    remap_char, %al
        jne     lost_cursor
        retw
2:      movw    %di, %bx
        call    give_back_tracked       /* the cell the cursor left */
        je      3f                      /* given back */
        call    lost_cursor             /* rewritten since it was drawn */
3:      movw    $0x0100, drawn          /* drawn 0, tracking 1 */
        movw    %dx, cursor_pos
        ENDFUNC follow_cursor           /* into tracked_offset */

/* tracked_offset: DI := the offset of the tracked cell (cursor_row,
 * cursor_col) on a screen of CL columns, as CELL_OFFSET has it: SF set
 * on the way out for an offset of 8000h or above, outside the text
 * window.  In: DS ours.  Clobbers: AX and the other flags. */
        LOCAL_FUNC tracked_offset
        CELL_OFFSET cursor_row, cursor_col, %cl, %di
        retw
        ENDFUNC tracked_offset

/* lost_cursor: the tracked cell DI no longer holds the cursor character
 * drawn there.  It no longer counts as drawn; a program that rewrote it
 * keeping the attribute (a DOS shell echoing a key) leaves it with the
 * cursor colour, which goes if it is the cell the tick last coloured and
 * its foreground still shows the cursor colour, whatever character was
 * written there since; and the cursor character is looked for where a
 * scroll may have carried it: one that a scroll of two rows or more
 * carried away, through the BIOS or around it (a DOS shell writing the
 * screen itself), in its column, over the rows of the screen.  Not
 * found, and the cell's neighbours changed with it (a program drew over
 * it, rather than wrote a key into it): a copy of the screen made right
 * before may hold the cursor character there, so the cell is kept
 * (keep_tracked), after a copy put back just now has had its cells back.
 * In: DI, BP the bytes per row, FS the text screen.  Clobbers: EAX, BX, CH,
 * SI and the flags; CL and DX stay, the columns and the BIOS cursor where
 * the caller has them. */
        LOCAL_FUNC lost_cursor
        cmpw    coloured, %di
        jne     1f
        movb    %fs:1(%di), %al         /* the cursor colour when XOR with it */
        xorb    attr, %al               /* leaves the low nibble 0; XOR with */
        testb   $0x0f, %al              /* the cell's own colour then puts that */
        jnz     1f                      /* in (both 0-15: the background stays) */
        xorb    old_attr, %al
        movb    %al, %fs:1(%di)
1:      movb    %gs:BDA_LAST_ROW, %ch   /* CH = rows on the screen */
        incb    %ch
        movzbw  cursor_col, %bx
        addw    %bx, %bx                /* BX = the column's cell in row 0 */
2:      call    restore_if_carried      /* (nothing past the window) */
        je      3f                      /* found */
        addw    %bp, %bx
        decb    %ch
        jnz     2b
3:      cmpb    $0, drawn
        je      9f                      /* carried away, and given back there */
        movw    %di, %bx
        call    read_marks
        cmpw    drawn_mark, %ax
        je      5f                      /* a character written into it alone (a key echoed) */
        call    give_back_copies        /* a copy put back over it, first */
        call    keep_tracked            /* drawn over: a copy made right before holds it */
5:      shrb    drawn                   /* 1: 0 */
9:      retw
        ENDFUNC lost_cursor

/* draw_cursor: the cursor character into the cell at DI, keeping what it
 * covers; then interrupts are enabled.  Nothing is drawn where the cursor
 * is off the screen (a column at or past the columns, a row past the last:
 * a program hiding it there), as a VGA shows no cursor there.  The colour
 * rule: a background of 8-15 reads as negative after the arithmetic shift,
 * so it never equals `attr` and always takes the cursor colour; a
 * background 0-7 equal to `attr` keeps its foreground.  A cell that holds
 * the cursor character already, not drawn by this tick's predecessors (a
 * screen put back with the cursor in it), is ours if an entry has it
 * between the same neighbours: it covers what it held when that entry was
 * made.
 *
 * Just drawn or taken back: note_drawn.
 *
 * In: DI the cell, BP the bytes per row, CL the columns, DX the BIOS
 * cursor, FS the text screen, interrupts disabled.  Out: interrupts
 * enabled.  Clobbers: EAX, BX, CX, EDX, SI, ES and the flags. */
        LOCAL_FUNC draw_cursor
        cmpb    %cl, %dl
        jae     8f                      /* past the last column */
        cmpb    %gs:BDA_LAST_ROW, %dh
        ja      8f                      /* past the last row */
        testw   %di, %di
        js      3f                      /* outside the window */
        movw    %fs:(%di), %ax          /* AL the character, AH its colours */
        cmpb    remap_char, %al
        je      4f
        movw    %ax, %cx                /* what it covers, for note_drawn: */
        andb    $0x0f, %ch              /* its foreground */
        movb    remap_char, %al
        movb    %al, %fs:(%di)
        movb    attr, %bl
        testb   %bl, %bl
        jz      2f
        movb    %ah, %bh
        sarb    $4, %bh
        cmpb    %bl, %bh
        je      1f
        andb    $0xf0, %ah
        addb    %bl, %ah
        movw    %di, coloured
1:      movb    %ah, %fs:1(%di)
2:      jmp     note_drawn              /* counted as drawn before interrupts come */
3:      sti                             /* nothing new */
9:      retw
8:      sti                             /* off the screen: none drawn, but a copy */
        jmp     give_back_copies        /* put back with it parked there is given back */
4:      cmpb    $0, drawn               /* the cursor character already there: */
        jne     3b                      /* drawn, the still cursor */
        sti                             /* not drawn by us: a screen put back? */
        movw    %di, %bx
        call    read_marks
        call    find_entry
        jne     9b                      /* not one of ours: left as it is */
        orw     $-1, (%si)              /* put back: its entry is free again */
        movw    2(%si), %cx
        ENDFUNC draw_cursor             /* into note_drawn */

/* note_drawn: the tail of draw_cursor for a cell just drawn or taken back
 * (DI), with interrupts enabled once it counts as drawn.  Every other cell
 * of the tables that holds the cursor character again between the same
 * neighbours gets back what it held (give_back_copies).  Where another
 * program runs than the one the cell drawn before is counted to
 * (drawn_psp), that cell is kept (keep_tracked): the program may have
 * copied the screen with it.  Then the new cell becomes the drawn one
 * (tracked_cell and what follows it): what it covers, its neighbours
 * (read_marks), and the program it counts to (drawn_psp: the running one,
 * but where another ran at the drawing before, the one that started the
 * running one, since a program that starts right after the cursor came to
 * a new line finds it drawn there in its parent's screen; unless a program
 * has drawn over the screen since, which makes it that program's).
 * In: DI the cell, CX what it covers (the character, and its foreground
 * as old_attr has it), BP the bytes per row, FS the text screen, drawn 0
 * (follow_cursor leaves it 1 only for a cell holding the cursor character,
 * which draw_cursor leaves alone; hooks only ever lower it).  Out:
 * interrupts enabled.  Clobbers: EAX, BX, CX, DX, SI, ES and the flags. */
        LOCAL_FUNC note_drawn
        incb    drawn                   /* 0 here, as draw_cursor found it: 1 */
        sti
        call    give_back_copies
        call    read_program            /* AX, and ES its PSP */
        movw    last_psp, %dx
        cmpw    drawn_psp, %ax          /* the one the cell drawn before is counted to */
        je      1f
        call    keep_drawn_before       /* for another program */
1:      cmpw    %dx, %ax
        je      2f
        movw    %es:PSP_PARENT, %dx     /* another program drew last: the cell is in */
        movw    %dx, %es                /* the screen of the one that started the */
        addw    %es:PSP_FCB1_NAME, %dx  /* running one */
2:      movw    %ax, last_psp
        movw    %dx, drawn_psp
        movw    %cx, character          /* and old_attr */
        movw    %di, tracked_cell
        movw    %bp, tracked_row_bytes
        movw    %di, %bx
        call    read_marks
        movw    %ax, drawn_mark
        retw
        ENDFUNC note_drawn

/* give_back_copies: every cell of the tables but DI that holds the cursor
 * character again between the neighbours it had (a screen or a region put
 * back from a copy made while it was drawn there) gets what it covered
 * back, and its entry is forgotten.
 * In: DI the drawn cell, BP the bytes per row, FS the text screen.
 * Clobbers: EAX, BX, CX, EDX, SI and the flags. */
        LOCAL_FUNC give_back_copies
        movw    $kept, %si
1:      movw    (%si), %bx
        cmpw    %di, %bx
        je      3f
        testw   %bx, %bx
        js      3f                      /* an entry not used */
        movb    %fs:(%bx), %al
        cmpb    remap_char, %al
        jne     3f
        pushw   %si
        call    read_marks
        popw    %si
        cmpw    4(%si), %ax
        jne     3f
        orw     $-1, (%si)              /* put back: its entry is free again */
        movw    2(%si), %ax
        call    put_cell
3:      addw    $ENTRY, %si
        cmpw    $entries_end, %si
        jb      1b
        retw
        ENDFUNC give_back_copies

/* keep_tracked: the drawn cell kept for a copy of the screen that may hold
 * its cursor character (another program's drawing covered it, or the
 * program hid the cursor): held, when the program running now is the one
 * the cell counts to (a pop-up of its own), unless held has that cell
 * already, whose copy is older; else, only where the program
 * the cell counts to started the running one (is_ancestor: a cell of a
 * program that has ended is worth nothing), in the first kept entry that
 * is free or counted to the same program (a sibling's, which has ended),
 * the last one when none is, the copies nesting outwards from the oldest;
 * the screen then counts as the running program's (last_psp).
 * keep_drawn_before: the cell drawn before, when another program runs than
 * the one it counts to (note_drawn): kept as above, but only in a free
 * entry, where there is one, and the screen's program left as it is.
 * In: DS ours.  Out: every register as it came; the flags change. */
        LOCAL_FUNC keep_drawn_before
        pushal
        xorb    %dl, %dl                /* DL 0: a free entry only, no sibling's */
        jmp     1f
        ENDFUNC keep_drawn_before

        FUNC    keep_tracked
        pushal
        movb    $1, %dl
1:      pushw   %es
        call    read_program            /* AX the running program, ES its PSP */
        movw    %ax, %di
        movw    $held, %si
        movw    drawn_psp, %bx
        cmpw    %bx, %ax
        jne     2f
        movw    tracked_cell, %ax       /* its own screen: held, unless held has this */
        cmpw    %ax, (%si)              /* cell already (a pop-up drawn over it, the */
        jne     .Lkeep_store            /* cursor drawn over the pop-up, that drawn */
        jmp     9f                      /* over again: the first one is the copy's) */
2:      call    is_ancestor             /* another's: worth it where that one started the */
        jne     9f                      /* running one, not where it has ended */
        testb   %dl, %dl
        jz      4f
        movw    %di, last_psp           /* the screen is the new program's from here */
4:      movw    $kept, %si
        movw    $KEPT_CELLS, %cx
5:      cmpw    $-1, (%si)
        je      .Lkeep_store
        testb   %dl, %dl
        jz      6f
        cmpw    %bx, 6(%si)             /* a sibling's, which has ended */
        je      .Lkeep_store
6:      addw    $ENTRY, %si
        loop    5b
        testb   %dl, %dl
        jz      9f                      /* the cell drawn before is no reason to push one out; */
        subw    $ENTRY, %si             /* a drawing over it is: the last */
.Lkeep_store:
        pushw   %ds
        popw    %es
        movw    %si, %di
        movw    $tracked_cell, %si      /* the drawn cell's entry, copied whole */
        cld
        movsl
        movsl
9:      popw    %es
        popal
        retw
        ENDFUNC keep_tracked

/* read_program: AX := the program running now as the tables count it: its
 * PSP, from DOS's swappable data area, plus the first two characters of
 * its first command-line word (the name of its first FCB, which nothing
 * writes over), so that two programs started one after the other at the
 * same place count as two.  Out: AX, ES the PSP.  Clobbers: SI and the
 * flags. */
        FUNC    read_program
        lesw    current_psp_at, %si
        movw    %es:(%si), %ax
        movw    %ax, %es
        addw    %es:PSP_FCB1_NAME, %ax
        retw
        ENDFUNC read_program

/* is_ancestor: ZF set where the program BX (as read_program counts it)
 * started the one whose PSP is ES, up to four levels up (each PSP names
 * its parent).  Clobbers: AX, CX, ES and the other flags. */
        LOCAL_FUNC is_ancestor
        movw    $4, %cx
1:      movw    %es:PSP_PARENT, %ax
        movw    %ax, %es
        addw    %es:PSP_FCB1_NAME, %ax
        cmpw    %bx, %ax
        je      9f
        loop    1b                      /* (ZF clear from the compare) */
9:      retw
        ENDFUNC is_ancestor

/* read_marks: the neighbours a cell is known by, as one word, the mark:
 * the cell to its left, the one above it and the one right of that.  A
 * line that starts as another does (a prompt, a banner at the screen's
 * left edge) differs above to the right; the cell to the right is no part
 * of it: the cursor is often drawn in the middle of a line that is still
 * being written, whose rest then lands to its right.  Above row 0 the
 * offsets wrap to the end of the segment, which is read, never written:
 * the same bytes give the same mark.
 * In: FS:BX the cell, BP the bytes per row.  Out: AX the mark.  Clobbers:
 * SI and the flags. */
        FUNC    read_marks
        movw    %bx, %si
        subw    %bp, %si
        movw    %fs:(%si), %ax          /* above */
        rolw    $5, %ax                 /* rotated: cells that swap places differ */
        addw    %fs:2(%si), %ax         /* above to the right */
        rolw    $5, %ax
        addw    %fs:-2(%bx), %ax        /* to the left */
        retw
        ENDFUNC read_marks

/* find_entry: the entry of the cell BX with the mark AX, in any table.
 * Out: ZF set and SI the entry when there is one.  Clobbers: CX and the
 * flags. */
        FUNC    find_entry
        movw    $tracked_cell, %si      /* the drawn cell's, then the tables' */
        movw    $KEPT_CELLS + 2, %cx
1:      cmpw    %bx, (%si)
        jne     2f
        cmpw    %ax, 4(%si)
        je      9f
2:      addw    $ENTRY, %si             /* never 0: ZF clear when none matched */
        loop    1b
9:      retw
        ENDFUNC find_entry

/* restore_if_carried: the cell at FS:BX gets its own character and colour
 * back if it holds the cursor character between the neighbours the tracked
 * cell had when it was drawn: to its left, above and above to the right
 * (a line that starts as another does, a prompt or a banner at the
 * screen's left edge, differs there): our own cursor character, carried
 * there by a scroll, which moves rows whole.  The cell to its right is no
 * part of that: the cursor is often drawn in the middle of a line that is
 * still being written, whose rest then lands to its right.  A cursor
 * character that a program wrote itself (a hard space, FFh in code page
 * 437) has other neighbours and stays, and so does one while no cursor
 * counts as drawn (given back before a program wrote its own there, which
 * a scroll then carried as it would ours).  Found, it means the tracked
 * cell no longer holds the one drawn there: drawn is cleared.
 *
 * In: FS:BX the cell, BP the bytes per row.  Out: ZF set when the cell was
 * given back, or when nothing is to be looked for (no cursor drawn).
 * Clobbers: EAX, SI and the flags.  Goes on into restore_cell. */
        LOCAL_FUNC restore_if_carried
        movb    %fs:(%bx), %al          /* (a read, anywhere in the segment) */
        cmpb    remap_char, %al
        jne     9f
        testw   %bx, %bx
        js      9f                      /* outside the window: ZF clear */
        call    read_marks
        cmpw    drawn_mark, %ax
        jne     9f
        shrb    drawn                   /* the tracked cell holds something else now (drawn */
        jnc     9f                      /* 0 or 1), unless none was drawn: a program's own (ZF set) */
        ENDFUNC restore_if_carried      /* into restore_cell; its returns: put_cell's */

/* restore_cell: the cell at FS:BX, which holds the cursor character,
 * gets the covered character back, and with a cursor colour set its own
 * foreground too (put_cell).  In: FS:BX a cell in the window, any DS.
 * Out: ZF set.  Clobbers: AX and the flags.  Goes on into put_cell. */
        FUNC    restore_cell
        movw    %cs:character, %ax      /* and old_attr */
        ENDFUNC restore_cell            /* into put_cell */

/* put_cell: AL into the cell at FS:BX, and with a cursor colour set the
 * foreground AH too.  In: FS:BX a cell in the window, any DS.  Out: ZF
 * set.  Clobbers: AL and the flags. */
        FUNC    put_cell
        movb    %al, %fs:(%bx)
        cmpb    $0, %cs:attr
        je      1f
        movb    %fs:1(%bx), %al
        andb    $0xf0, %al
        orb     %ah, %al
        movb    %al, %fs:1(%bx)
        cmpb    %al, %al
1:
9:      retw
        ENDFUNC put_cell

/* remap_slot: DI := the offset of the cursor character's glyph slot in
 * plane 2.  In: DS ours.  Clobbers: the flags. */
        LOCAL_FUNC remap_slot
        movzbw  remap_char, %di
        shlw    $GLYPH_SLOT_SHIFT, %di
9:      retw
        ENDFUNC remap_slot

/* put_back_own_glyph: the cursor character's own glyph back into the
 * font, if the tick has composed over it since it was taken (composed 0:
 * the slot holds it, and composed_frame is GLYPH_STALE since copy_glyph).
 * For the multiplex hook.  In: DS ours.  Clobbers: AX, BX, CX, DX, SI, DI
 * and the flags. */
        FUNC    put_back_own_glyph
        shrb    composed                /* 0 or 1: 0, CF what it was */
        jnc     9b                      /* (remap_slot's return) */
        movb    $1, %bl                 /* into the font */
        ENDFUNC put_back_own_glyph      /* into copy_glyph */

/* copy_glyph: the 32 bytes of the cursor character's glyph slot in plane 2
 * and own_glyph: BL = 0 copies out of the font, anything else back into
 * it; BX stays.  Either way the slot no longer holds a composition that
 * composed_key names: composed_frame := GLYPH_STALE.  In: DS ours, any ES
 * and GS.  Clobbers: AX, CX, DX, SI, DI and the flags. */
        LOCAL_FUNC copy_glyph
        movb    $GLYPH_STALE, composed_frame
        cld
        call    open_font_plane
        pushw   %ds
        pushw   %es
        call    remap_slot
        movw    $own_glyph, %si
        pushw   $FONT_SEGMENT
        popw    %es                     /* ES:DI the slot, DS:SI ours: into the font */
        testb   %bl, %bl
        jnz     1f
        xchgw   %si, %di                /* out of it: the other way round */
        pushw   %ds
        pushw   %es
        popw    %ds
        popw    %es
1:      movw    $GLYPH_SLOT_BYTES / 4, %cx
        rep movsl
        popw    %es
        popw    %ds
        jmp     close_font_plane
        ENDFUNC copy_glyph

        .section .resident.data,"aw",@progbits
        .balign 2
tick_sp:        .word   0
tick_ss:        .word   0
        .globl  tick_busy
tick_busy:      .byte   0xff          /* 0 while a tick runs */

        .section .resident.bss,"aw",@nobits
        .balign 2
/* The bytes per row that the drawn cell's offset (tracked_cell) was worked
 * out with, as note_drawn kept it: valid while drawn is 1, as the cursor's
 * moves clear it. */
        .globl  tracked_row_bytes
tracked_row_bytes:  .skip 2

        .section .resident.data,"aw",@progbits

/* The frame (its alias) and covered character that the glyph slot was last
 * composed from (read as one word), and the ticks left until it is composed again
 * anyway. */
        .globl  composed_key, composed_frame
composed_key:
composed_frame: .byte   GLYPH_STALE
composed_char:  .byte   0
recompose_in:   .byte   RECOMPOSE_TICKS
