/* asleep: VORTEL asleep while a named program runs (/X).  All of it lies
 * in the part that installation keeps only with /X (".resident_optional",
 * laid after the rest of the resident part and the hotkey's part, which
 * /X then keeps too: dos/com.ld says why): the names, the program the
 * tick last saw, the tick's check and the multiplex entry that takes a
 * later start's names in.  Installation with /X points the tick's call of timer at
 * asleep_tick and the INT 2Fh vector at asleep_2f; without /X nothing of
 * this is kept, and no hook runs an instruction of it.
 *
 * Asleep is bit ASLEEP of `win`, the low byte of chain_only: the tick and
 * the video hook then only pass on, as while Windows runs, so that the
 * program's own shape requests reach the BIOS as it makes them.  The
 * status request's product leaves the bit out of its flags (int2f.S:
 * 40h times 4 is 100h).  Windows' broadcasts store `win` whole, which
 * wakes VORTEL; the next program with one of the names puts it to sleep
 * again.
 */
#include "vortel/resident.inc"

        .section .resident_optional,"awx",@progbits
        .code16

/* The names, each as DOS keeps it in the memory block of a running
 * program (DOS 4 and later: offset 8 of the block's MCB, the file name
 * without its extension, in capitals, NUL after it when shorter than 8
 * characters, anything after that NUL): MUX_NAMES_MAX entries of
 * MUX_NAME_CHARS bytes, NUL-padded; an entry not used starts with a dot,
 * which no such name holds.  Then the program the tick saw last (as
 * read_program counts it), which a later start sets to 0 with the names so
 * that the next tick compares again.  vortel/multiplex.h has the layout;
 * a start writes the names in upper case. */
        .if     MUX_NAMES_BYTES != MUX_NAMES_MAX * MUX_NAME_CHARS + 2
        .error  "MUX_NAMES copies the names and asleep_seen"
        .endif
        .if     MCB_NAME != MUX_NAME_CHARS
        .error  "asleep_tick counts a name's characters with the MCB's offset of it"
        .endif
        .globl  asleep_names, asleep_seen
asleep_names:
        .rept   MUX_NAMES_MAX
        .byte   '.'
        .fill   MUX_NAME_CHARS - 1, 1, 0
        .endr
asleep_seen:    .word   0

/* asleep_2f: the INT 2Fh entry with /X, the outermost: MUX_NAMES copies
 * the caller's table at DS:SI over the names and asleep_seen
 * (vortel/multiplex.h says what comes back changed); every other request
 * goes on as it came, to entry_2f, or with /K to the hotkey's front
 * (entry_2f_hotkey), to which installation points the jump that ends at
 * asleep_2f_pass_end. */
        FUNC    asleep_2f
        cmpw    $MUX_NAMES, %ax
        je      1f
        .byte   0xe9                    /* jmp near, its operand patched */
        .word   entry_2f - (. + 2)
        .globl  asleep_2f_pass_end
asleep_2f_pass_end:
1:      pushw   %cs
        popw    %es
        movw    $asleep_names, %di
        movw    $MUX_NAMES_BYTES, %cx
        cld
        rep movsb
        iretw
        ENDFUNC asleep_2f

/* asleep_tick: the tick with /X.  timer first; then, only where another
 * program runs than at the last tick, whether it or one of the three
 * programs above it (each PSP names its parent) has one of the names:
 * then asleep (the video hook and the tick pass on, the cursor cell and
 * the glyph are given back and the hardware cursor shown, which
 * give_back_screen does through INT 10h, now passed straight to the
 * BIOS), else awake again, so that the next tick draws as after a mode
 * set (the hardware cursor it finds shown has it take the glyph and hide
 * it).  A name compares byte by byte up to its NUL, which must meet the
 * NUL after the program's name (or 8 characters): a name that begins
 * another does not match it.  The comparison runs with interrupts
 * enabled.
 * In: DS ours.  Clobbers: what timer does. */
        FUNC    asleep_tick
        call    timer
        call    read_program            /* AX, and ES its PSP */
        cmpw    %ax, asleep_seen
        je      9f
        movw    %ax, asleep_seen
        sti
        cld                             /* the interrupted program's direction flag */
        movw    %es, %ax
        movb    $4, %dl                 /* the program and three above it */
1:      decw    %ax
        movw    %ax, %es                /* its MCB */
        movw    $asleep_names, %si
2:      movw    $MCB_NAME, %di
        movw    %di, %cx                /* as many characters: MUX_NAME_CHARS */
3:      lodsb
        scasb
        jne     4f
        testb   %al, %al                /* the name's NUL, met: the end */
        loopnz  3b
        btsw    $ASLEEP_BIT, chain_only /* asleep already (a program the named */
        jc      9f                      /* one started, or that one back): as it is */
        jmp     give_back_screen
4:      addw    %cx, %si                /* SI past the entry */
        decw    %si
        cmpw    $asleep_seen, %si
        jb      2b
        movw    %es:MCB_PSP_PARENT, %ax
        decb    %dl
        jnz     1b
        andb    $~ASLEEP, win
9:      retw
        ENDFUNC asleep_tick
