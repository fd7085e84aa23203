/* hotkey: the key that switches the drawn cursor off and on, kept and
 * hooked only when VORTEL is installed with /K.  Everything here lies in
 * the part of the block after the table of hooks (dos/com.ld), the last
 * of the image, which installation keeps only then.
 *
 * It listens on the BIOS's keyboard intercept, INT 15h AH=4Fh, which an AT
 * BIOS's keyboard interrupt calls with every scan code before it reads
 * it (AL the code, carry set): a handler that comes back with carry clear
 * makes the BIOS drop the code.  The key's make code with exactly its
 * shift flags switches and is dropped; while the key is held, its repeats
 * and then its break code are dropped too, whatever the shift flags are
 * by then.  Every other call goes on to the previous handler as it came.
 *
 * Switching runs inside the keyboard interrupt, so it calls no DOS: off is
 * what FD03h does less taking the hooks out of their vectors (which needs
 * DOS), stop_drawing with a routine for no hook: the cell and the glyph
 * given back, switched_off, the hardware cursor shown through INT 10h.
 * The hooks stay where they are and only chain while switched off.  On is
 * switched_off cleared: the next tick finds the hardware cursor shown and
 * hides it again, as after FD04h.  A key while a tick runs (one that a
 * BIOS let in after acknowledging the timer) is dropped without switching,
 * and so is one while FD03h has taken hooks out: VORTEL /ON brings those
 * back.
 */
#include "vortel/resident.inc"

        .section .resident.hotkey,"awx",@progbits
        .code16

/* The key as MUX_HOTKEY carries it, one word: the make code, then the
 * shift flags held with it (MUX_HOTKEY_SILENT set: not listening); and the
 * make code while the key that switched is held, 0 once it is let go. */
        .globl  hotkey_key
hotkey_key:     .byte   0, MUX_HOTKEY_SILENT
hotkey_down:    .byte   0

/* entry_2f_hotkey: the multiplex vector's entry with /K (installation
 * puts it into the table's row for INT 2Fh too): MUX_HOTKEY exchanges CX
 * with the key; every other call goes to entry_2f as it came. */
        FUNC    entry_2f_hotkey
        cmpw    $MUX_HOTKEY, %ax
        jne     entry_2f
        xchgw   %cx, %cs:hotkey_key
        iretw
        ENDFUNC entry_2f_hotkey

/* entry_15: the vector's entry.  The caller's registers are kept on its
 * stack while DS is ours; AL the scan code, AH the shift flags. */
        FUNC    entry_15
        cmpb    $0x4f, %ah
        jne     .Lpass
        pushw   %ds
        pushaw
        pushw   $BDA_SEGMENT
        popw    %ds
        movb    BDA_SHIFT_FLAGS, %ah
        pushw   %cs
        popw    %ds
        andb    $0x0f, %ah              /* Shift, Ctrl and Alt; not the locks */
        cmpb    %al, hotkey_down        /* the key held: a repeat */
        je      .Lswallow
        cmpw    hotkey_key, %ax
        je      .Lswitch
        xorb    $0x80, %al              /* a break code: its key's make code */
        xorb    %al, hotkey_down
        jz      .Lswallow               /* the key let go: 0 */
        xorb    %al, hotkey_down        /* another key's: as it was */
.Lout:  popaw
        popw    %ds
.Lpass: ljmpw   *%cs:oldint15

.Lswitch:
        movb    %al, hotkey_down
        cmpb    $0xff, tick_busy        /* a tick runs, interrupted */
        jne     .Lswallow
        cmpb    $0, unhooked            /* FD03h took hooks out */
        jne     .Lswallow
        xorb    $1, switched_off
        jz      .Lswallow               /* on again */
        pushw   %es
        movw    $hook_none, %di
        call    stop_drawing            /* off, the hooks left in place */
        popw    %es
.Lswallow:
        popaw
        popw    %ds
        clc                             /* the BIOS drops the code */
        lretw   $2
        ENDFUNC entry_15
