// int10: the video BIOS hook.  In the colour text modes every cursor-shape
// request reaches the BIOS as a hidden cursor and is read as a command to
// the drawn cursor (off, on, tall = inverted frames); shape reads are
// answered with the shape last asked for; character writes hold the
// drawing back while the BIOS works.  Everything else passes through.
#include "vortel/cell.h"
#include "vortel/hooks.h"
#include "vortel/state.h"
#include "dos/bda.h"
#include "dos/irq_layout.h"
#include "dos/farmem.h"

// Cursor-off requests raise dos_flag only this far, so that no run of them
// can wrap it to 0 and switch the drawing back on; the headroom above is
// for the character writes that raise it for their own duration.
enum { DOS_FLAG_MOST_OFF = 0xf0 };

// The entry sorts the calls before any register is touched.  Pass-through
// calls chain with everything as it came (the flags pushed here are put
// back first); character writes and scrolls are bracketed by raising and
// lowering dos_flag around a call of the previous handler, and return with
// every register as the caller had it.  A scroll first gives the tracked
// cell its own character back, so that the scroll cannot carry the cursor
// character away from where the tick looks for it.  Shape requests in the text modes have a
// lean path of their own: registers saved on the caller's stack, our stack,
// shape_request, then the BIOS asked for a hidden cursor.  A shape read
// calls the previous handler with the caller's registers and gives back its
// row and column with the shape last asked for.
asm(R"(
        .pushsection .resident.text,"ax",@progbits
        .code16
        .globl  entry_10
entry_10:
        movb    %ch, %cs:gch
        movb    %cl, %cs:gcl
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
        pushw   $)" BDA_STR(BDA_SEGMENT) R"(
        popw    %ds
        cmpb    $3, )" BDA_STR(BDA_VIDEO_MODE) R"(  /* mode, signed: above 3 passes through */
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
        movw    %dx, %ss:)" IRQ_STR(4 + REGS_EDX) R"((%bx)  /* asked for, into the saved EDX and ECX */
        movb    %cs:old_cur_top, %ch    /* (above ES, DS and PUSHAL's block) */
        movb    %cs:old_cur_bottom, %cl
        movw    %cx, %ss:)" IRQ_STR(4 + REGS_ECX) R"((%bx)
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
        )" IRQ_STR(IRQ_SWITCH_STACK) R"(
        pushw   %bx
        pushw   %si
        )" IRQ_STR(IRQ_CLAIM_STACK(%ecx, %cx)) R"(
        movw    %ax, %ds
        movw    %ax, %es
        cld
        calll   shape_request
        movw    $0x0100, %ax            /* the BIOS always gets a hidden cursor */
        movw    $0x2000, %cx
        pushfw
        lcallw  *%cs:oldint10
        cli
        popw    %cs:irq_stack_ptr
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
 * character, and with a cursor colour set its own foreground too.  Any DS;
 * every register but the flags as it came.  A near call, from the video
 * hook's entry and from C++ (restore_tracked_cell, cell.h). */
        .globl  restore_tracked_near
restore_tracked_near:
        cmpb    $0, %cs:tracking
        je      2f
        pushw   %ax
        pushw   %bx
        pushw   %ds
        movw    $)" BDA_STR(BDA_SEGMENT) R"(, %bx
        movw    %bx, %ds
        movb    %cs:cursor_row, %al
        mulb    )" BDA_STR(BDA_COLUMNS) R"(  /* AX = row x columns */
        movzbw  %cs:cursor_col, %bx
        addw    %ax, %bx
        addw    %bx, %bx                /* the cell offset, in 16 bits */
        js      1f                      /* past B800:7FFF: not display memory */
        movw    $0xb800, %ax
        movw    %ax, %ds
        )" IRQ_STR(PUT_BACK_CHARACTER_AT_BX) R"(
        movb    %cs:attr, %ah
        testb   %ah, %ah
        jz      1f
        movb    1(%bx), %al
        andb    $0xf0, %al
        addb    %cs:old_attr, %al
        movb    %al, 1(%bx)
1:      popw    %ds
        popw    %bx
        popw    %ax
2:      retw
        .code16gcc
        .popsection
)");

// Every byte of both frame tables, all ten frames each, flipped.
static void invert(void)
{
    uint32_t *p = (uint32_t *)cursor1;
    for (uint8_t i = 0; i < sizeof(cursor1) / 4; i++)
        p[i] ^= 0xffffffffu;
    p = (uint32_t *)cursor2;
    for (uint8_t i = 0; i < sizeof(cursor2) / 4; i++)
        p[i] ^= 0xffffffffu;
}

// A shape whose end line is 7 or more below its start line.
static inline bool tall_shape(uint8_t top, uint8_t bottom)
{
    return (int8_t)(uint8_t)(bottom - top) >= 7;
}

extern "C" void shape_request(void)
{
    old_cur_top = gch;
    old_cur_bottom = gcl;
    if (cursor_off_shape(gch, gcl)) {
        if (dos_flag < DOS_FLAG_MOST_OFF)
            dos_flag++;
        restore_tracked_cell();
        return;
    }
    if (invert_ok) {
        bool tall = tall_shape(gch, gcl);
        if (tall && !inverted) {
            invert();
            inverted = 1;
        } else if (!tall && inverted) {
            invert();
            inverted = 0;
        }
    }
    dos_flag = 0;
}
