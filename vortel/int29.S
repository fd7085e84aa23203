/* int29: the console output hook, and int16: the keyboard hook.
 *
 * int29 runs for every character DOS writes, so it is a few dozen
 * instructions of assembly: it raises dos_flag, tidies the cell where the
 * tick drew the cursor (its own colour back whenever the foreground still
 * shows the cursor colour, its own character back before a carriage return
 * or a line feed takes the cursor away, so that a program started right
 * after a command finds the cursor character nowhere but under the
 * cursor, which the next tick draws), calls the previous
 * handler with the caller's registers and lets the drawing resume.  It
 * neither disables nor enables interrupts, and returns every register and
 * flag as it came.
 *
 * int16 passes every call on, registers exactly as at entry.
 */
#include "vortel/resident.inc"

        .section .resident.text,"ax",@progbits
        .code16

/* entry_16: the vector's entry, the whole of int16. */
        FUNC    entry_16
        ljmpw   *%cs:oldint16
        ENDFUNC entry_16

/* entry_29: the vector's entry, the whole of int29: dos_flag raised; the
 * cell where the tick drew the cursor, while it counts as drawn, tidied:
 * before a control character that moves the cursor (08h-0Fh: backspace,
 * tab, line feed, carriage return) the covered character back as
 * restore_tracked gives it, and whenever the foreground still shows the
 * cursor colour its own colour back; the previous handler called with the
 * caller's registers; dos_flag 0.  Switched off there is no cell to tidy
 * (switching off forgets the tracked position) and the call only goes on
 * to the previous handler; dos_flag means nothing then.
 * In: AL the character.  Out: every register and flag as it came. */
        FUNC    entry_29
        pushal
        pushw   %ds
        RAISE_DOS_FLAG
        andb    $0xf8, %al              /* before a carriage return or a line feed, */
        cmpb    $0x08, %al              /* which take the cursor away from the cell */
        jne     3f                      /* (08h-0Fh: backspace and tab too) */
        callw   restore_tracked         /* our own character there back */
3:      cmpb    $0, %cs:drawn           /* (only ever set while tracking) */
        je      2f
        movw    %cs:tracked_cell, %bx
        pushw   $TEXT_SEGMENT
        popw    %ds
        movb    %cs:attr, %ah
        testb   %ah, %ah
        jz      2f
        /* The foreground is the cursor colour when XOR with it leaves the
         * low nibble 0; XOR with the cell's own colour then puts that in
         * (both are 1-15, so the background stays). */
        incw    %bx                     /* the attribute */
        movb    (%bx), %al
        xorb    %ah, %al
        testb   $0x0f, %al
        jnz     2f
        xorb    %cs:old_attr, %al
        movb    %al, (%bx)
2:      popw    %ds
        popal                           /* the caller's registers for the call, */
        pushal                          /* and again for the way back */
        pushfw
        lcallw  *%cs:oldint29
        popal
        movb    $0, %cs:dos_flag
        iretw
        ENDFUNC entry_29
