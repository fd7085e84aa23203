/* int10: the video BIOS hook.  In the colour text modes every cursor-shape
 * request reaches the BIOS as a hidden cursor and is read as a command to
 * the drawn cursor (off, on, tall = inverted frames); shape reads are
 * answered with the shape last asked for; character writes hold the
 * drawing back while the BIOS works.  Everything else passes through.
 */
#include "dos/bda.h"
#include "vortel/asm-consts.h"
#include "dos/irq.inc"

/* Cursor-off requests raise dos_flag only this far (see shape_request). */
#define DOS_FLAG_MOST_OFF 0xf0

/* The entry sorts the calls before any register is touched.  Pass-through
 * calls chain with everything as it came (the flags pushed here are put
 * back first); character writes and scrolls are bracketed by raising and
 * lowering dos_flag around a call of the previous handler, and return with
 * every register as the caller had it.  A scroll first gives the tracked
 * cell its own character back, so that the scroll cannot carry the cursor
 * character away from where the tick looks for it.  Shape requests in the
 * text modes have a lean path of their own: registers saved on the caller's
 * stack, our stack, shape_request, then the BIOS asked for a hidden cursor.
 * A shape read calls the previous handler with the caller's registers and
 * gives back its row and column with the shape last asked for.
 */
        .section .resident.text,"ax",@progbits
        .code16
        .globl  entry_10
entry_10:
        cli
        pushfw
        cmpw    $0, %cs:chain_only      /* Windows runs, or switched off */
        jne     .Lv_chain
        cmpb    $0x0e, %ah
        je      .Lv_write
        cmpb    $0x01, %ah
        je      .Lv_text
        cmpb    $0x03, %ah
        je      .Lv_text
        cmpb    $0x09, %ah
        je      .Lv_write
        cmpb    $0x0a, %ah
        je      .Lv_write
        cmpb    $0x06, %ah
        je      .Lv_scroll
        cmpb    $0x07, %ah
        je      .Lv_scroll
.Lv_chain:
        popfw
        ljmpw   *%cs:oldint10
.Lv_text:                               /* shape request or read: text modes only */
        pushw   %ds
        pushw   $BDA_SEGMENT
        popw    %ds
        cmpb    $3, BDA_VIDEO_MODE  /* mode, signed: above 3 passes through */
        popw    %ds
        jg      .Lv_chain
        popfw
        cmpb    $0x01, %ah
        je      .Lv_shape
        /* AH=03h: the BIOS's position, our shape */
        pushal
        pushw   %ds
        pushw   %es
        pushfw
        lcallw  *%cs:oldint10           /* the caller's registers; BH names the page */
        movw    %sp, %bx                /* DX as the BIOS gave it, CX the shape last */
        movw    %dx, %ss:4 + REGS_EDX(%bx)  /* asked for, into the saved EDX and ECX */
        movw    %cs:old_shape, %cx      /* (above ES, DS and PUSHAL's block) */
        movw    %cx, %ss:4 + REGS_ECX(%bx)
        popw    %es
        popw    %ds
        popal
        iretw
.Lv_shape:
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movw    %ss, %bx                /* the caller's SS:SP, kept on our stack */
        movw    %sp, %si
        IRQ_SWITCH_STACK_16
        pushw   %bx
        pushw   %si
        movw    %ax, %ds
        movw    %ax, %es
        IRQ_CLAIM_STACK %dx
        cld
        call    shape_request           /* CX as the caller passed it */
        movw    $0x0100, %ax            /* the BIOS always gets a hidden cursor */
        movw    $0x2000, %cx
        pushfw
        lcallw  *%cs:oldint10
        cli
        popw    irq_stack_ptr
        popw    %si
        popw    %bx
        movw    %bx, %ss
        movw    %si, %sp
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        iretw
.Lv_scroll:                             /* the cursor character must not ride along */
        popfw
        callw   restore_tracked_near
        jmp     .Lv_bracket
.Lv_write:
        popfw
.Lv_bracket:
        addb    $1, %cs:dos_flag        /* raised and lowered without wrapping: */
        sbbb    $0, %cs:dos_flag        /* a tick inside the call may have cleared it */
        pushal
        pushw   %ds
        pushw   %es
        pushfw
        lcallw  *%cs:oldint10
        popw    %es
        popw    %ds
        popal
        subb    $1, %cs:dos_flag
        adcb    $0, %cs:dos_flag
        iretw

/* The tracked cell gets its own character back if it holds the cursor
 * character, and with a cursor colour set its own foreground too; it then
 * no longer counts as drawn.  Any DS; every register but the flags as it
 * came.  A near call, from the video hook's entry and the multiplex hook. */
        .globl  restore_tracked_near
restore_tracked_near:
        cmpb    $0, %cs:tracking
        je      2f
        pushw   %ax
        pushw   %bx
        pushw   %fs
        pushw   $BDA_SEGMENT
        popw    %fs
        movb    %cs:cursor_row, %al
        mulb    %fs:BDA_COLUMNS  /* AX = row x columns */
        movzbw  %cs:cursor_col, %bx
        addw    %ax, %bx
        addw    %bx, %bx                /* the cell offset, in 16 bits */
        pushw   $TEXT_SEGMENT
        popw    %fs
        call    restore_cell_near
        jne     1f
        movb    $0, %cs:drawn
1:      popw    %fs
        popw    %bx
        popw    %ax
2:      retw

/* A shape request in a text mode, CX as passed (CH start line, CL end
 * line), DS ours: kept as the shape to report.  An off shape (bit 5 of the
 * start line, or a start line with no end line) holds the drawing back,
 * raising dos_flag only as far as F0h, so that no run of them can wrap it
 * to 0 and switch the drawing back on (the headroom above is for the
 * character writes that raise it for their own duration), and gives the
 * tracked cell its own character back.  Any other shape switches the
 * drawing on; with inversion allowed, a tall one (end line 7 or more below
 * the start line) has the frames inverted, any other not.  AX, BX, CX and
 * the flags change. */
        .globl  shape_request
shape_request:
        movw    %cx, old_shape
        testb   $0x20, %ch
        jnz     .Lshape_off
        testb   %ch, %ch
        jz      1f
        testb   %cl, %cl
        jz      .Lshape_off
1:      cmpb    $0, invert_ok
        je      .Lshape_on
        subb    %ch, %cl
        cmpb    $7, %cl
        setge   %al
        cmpb    inverted, %al
        je      .Lshape_on
        movb    %al, inverted
        movw    $cursor1, %bx           /* every byte of both tables, all ten frames: */
        movw    $FRAMES * (ROWS16 + ROWS8) / 4, %cx  /* cursor2 follows cursor1 */
2:      notl    (%bx)
        addw    $4, %bx
        loop    2b
.Lshape_on:
        movb    $0, dos_flag
        retw
.Lshape_off:
        cmpb    $DOS_FLAG_MOST_OFF, dos_flag
        jae     1f
        incb    dos_flag
1:      jmp     restore_tracked_near
