/* int29: the console output hook, and int16: the keyboard hook.
 *
 * int29 runs for every character DOS writes, so it is a few dozen
 * instructions of assembly: it raises dos_flag, tidies the cell where the
 * tick last drew the cursor (its own colour back whenever the foreground
 * still shows the cursor colour, its own character back before a carriage
 * return takes the cursor away), calls the previous handler with the
 * caller's registers and lets the drawing resume.  It neither disables nor
 * enables interrupts, and returns every register and flag as it came.
 *
 * int16 passes every call on, registers exactly as at entry.
 */
#include "dos/bda.h"
#include "vortel/asm-consts.h"

        .section .resident.text,"ax",@progbits
        .code16
        .globl  entry_16
entry_16:
        ljmpw   *%cs:oldint16

        .globl  entry_29
entry_29:
        cmpb    $0, %cs:switched_off    /* switched off under a later hook: */
        jne     .Lc_pass                /* nothing of ours to tidy */
        pushal
        pushw   %ds
        movb    %al, %dl                /* DL = the character */
        addb    $1, %cs:dos_flag        /* raised without wrapping */
        sbbb    $0, %cs:dos_flag
        cmpb    $0, %cs:tracking        /* no position tracked yet: no cell */
        je      .Lc_out
        movb    %cs:cursor_row, %al
        movw    $BDA_SEGMENT, %bx
        movw    %bx, %ds
        mulb    BDA_COLUMNS  /* AX = row x columns */
        movzbw  %cs:cursor_col, %bx
        addw    %ax, %bx
        addw    %bx, %bx                /* the cell offset, in 16 bits */
        js      .Lc_out                 /* past B800:7FFF: not display memory */
        movw    $TEXT_SEGMENT, %ax
        movw    %ax, %ds
        cmpb    $0x0d, %dl
        jne     1f                      /* only before a carriage return: */
        movb    (%bx), %al              /* the covered character back, and the */
        cmpb    %cs:remap_char, %al     /* cell no longer counts as drawn */
        jne     1f
        movb    %cs:character, %al
        movb    %al, (%bx)
        movb    $0, %cs:drawn
1:      movb    %cs:attr, %ah
        testb   %ah, %ah
        jz      .Lc_out
        movb    1(%bx), %al
        movb    %al, %cl
        andb    $0x0f, %cl
        cmpb    %ah, %cl
        jne     .Lc_out
        andb    $0xf0, %al
        addb    %cs:old_attr, %al
        movb    %al, 1(%bx)
.Lc_out:
        popw    %ds
        popal                           /* the caller's registers for the call, */
        pushal                          /* and again for the way back */
        pushfw
        lcallw  *%cs:oldint29
        popal
        movb    $0, %cs:dos_flag
        iretw
.Lc_pass:                               /* chained with the flags as at entry */
        pushw   %bp
        movw    %sp, %bp
        pushw   6(%bp)                  /* the caller's, from its interrupt frame, */
        andw    $0xfcff, -2(%bp)        /* with IF and TF clear as the INT left them */
        popfw
        popw    %bp
        ljmpw   *%cs:oldint29
