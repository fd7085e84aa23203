/* The two fixed register sequences that switch the VGA between text access
 * (planes 0/1 at B800h) and direct access to the font in plane 2 at A000h.
 *
 * The same five registers are written in both directions, each as one
 * word out: the index to the index port and the value to the data port
 * above it.  First the sequencer's map mask (02h) and memory mode (04h),
 * then the graphics controller's read map select (04h), mode (05h) and
 * miscellaneous (06h) registers.  Only the values differ:
 *
 *                     open (font)                     close (text)
 *   map mask          04h  CPU writes reach plane 2   03h  planes 0 and 1
 *   memory mode       07h  sequential, odd/even off   03h  odd/even back
 *   read map select   02h  plane 2                    00h  plane 0
 *   mode              00h  odd/even off               10h  odd/even on
 *   misc              04h  A000h-AFFFh, no chaining   0Eh  B800h-BFFFh, chaining
 *
 * open_font_plane and close_font_plane are near routines for assembly
 * callers; the C++ functions of the same names (fontplane.cpp) call them.
 */
#include "dos/asm.inc"

        .section .resident.rodata,"a",@progbits
open_values:    .word   0x0402, 0x0704, 0x0204, 0x0005, 0x0406
close_values:   .word   0x0302, 0x0304, 0x0004, 0x1005, 0x0e06

        .section .resident.text,"ax",@progbits
        .code16

/* open_font_plane: plane 2 at A000h for the CPU, the font.
 * Clobbers: AX, DX, SI and the flags. */
        FUNC    open_font_plane
        movw    $open_values, %si
        jmp     write_font_regs
        ENDFUNC open_font_plane

/* close_font_plane: colour text access at B800h again.  Clobbers: AX, DX,
 * SI and the flags.  Goes on into write_font_regs. */
        FUNC    close_font_plane
        movw    $close_values, %si
        ENDFUNC close_font_plane

/* write_font_regs: the five registers from the words at SI.  Clobbers: AX,
 * DX, SI and the flags. */
        LOCAL_FUNC write_font_regs
        movw    $0x3c4, %dx             /* the sequencer */
        lodsw
        outw    %ax, %dx
        lodsw
        outw    %ax, %dx
        movb    $0xce, %dl              /* the graphics controller, 3CEh */
        lodsw
        outw    %ax, %dx
        lodsw
        outw    %ax, %dx
        lodsw
        outw    %ax, %dx
        retw
        ENDFUNC write_font_regs
