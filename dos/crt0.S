/* Start-up code of every .COM program: processor and DOS checks, the move
 * of the image to the offset it is linked at, stack, .bss, argc/argv from
 * the command tail, then main() and exit.
 *
 * Everything up to the 386 check is plain 8086 code, so that an older
 * processor gets a readable message instead of an invalid-opcode hang.
 * Until the move, the image runs LOAD_SHIFT bytes above its link address:
 * only relative jumps, and data addresses with LOAD_SHIFT added.
 */
        LOAD_SHIFT = 0x100 - 0x60       /* com.ld links the image at 60h */
        /* Scratch for the move, in the stack's room at the top of the block
         * (inside what DOS gave us once the memory check has passed, and
         * above the image before and after the move). */
        TAIL_SAVE  = __stack_top - 0x100
        MOVER      = __stack_top - 0x80
        .code16
        .section .entry, "ax", @progbits
        .globl  _com_entry
_com_entry:
        jmp     _start                  /* at offset 100h; the resident part follows */

        .section .resident.data, "aw", @progbits
        .balign 2
        .globl  dos_self_seg
dos_self_seg:                           /* our segment, for the interrupt entry code */
        .word   0

        .text
        .globl  _start
_start:
        cld
        /* 8086/80186: FLAGS bits 12-15 cannot be cleared. */
        pushf
        pop     %ax
        mov     %ax, %cx                /* original flags */
        and     $0x0fff, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        and     $0xf000, %ax
        cmp     $0xf000, %ax
        je      .Lno386
        /* 80286 in real mode: bits 12-14 cannot be set. */
        mov     %cx, %ax
        or      $0x7000, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        test    $0x7000, %ax
        jz      .Lno386
        push    %cx
        popf

        mov     $0x3000, %ax            /* DOS version: AL major */
        int     $0x21
        cmp     $3, %al
        jb      .Lolddos

        /* Memory: the image, .bss and the stack, up to __stack_top (the
         * linker script), must fit in the block DOS gave us (memory top at
         * PSP:2).  The stack moves there first, inside the block, and then
         * the block is cut to that size, so that the program holds what it
         * uses and no more, and a block smaller than 64 KB will do. */
        mov     %cs, %bx
        mov     0x02, %ax
        sub     %bx, %ax
        cmp     $__stack_paragraphs, %ax
        jb      .Lnomem

        /* Down to the link address, over the FCBs and the command tail (a
         * copy of the tail is kept).  The move runs from two instructions
         * written above the image, so that none of its own bytes change
         * under it, and jumps on to where the code now is. */
        mov     $0x80, %si
        mov     $TAIL_SAVE, %di
        mov     $128, %cx
        rep     movsb
        movw    $0xa4f3, MOVER          /* rep movsb */
        movw    $0xe0ff, MOVER + 2      /* jmp *%ax */
        mov     $0x100, %si
        mov     $_image_base, %di
        mov     $_image_size, %cx
        mov     $.Lmoved, %ax
        mov     $MOVER, %bx
        jmp     *%bx
.Lmoved:

        /* From here on a 386 is known to be present. */
        mov     %cs, %ax
        cli
        mov     %ax, %ss
        mov     $__stack_top, %sp
        sti
        movzwl  %sp, %esp
        mov     $0x4a00, %ax            /* ES = PSP: resize our block */
        mov     $__stack_paragraphs, %bx
        int     $0x21
        mov     %cs, %ax
        mov     %ax, %ds
        mov     %ax, %es
        mov     %ax, dos_self_seg

        /* Zero .bss (not in the file). */
        mov     $__bss_start, %di
        mov     $__bss_end, %cx
        sub     %di, %cx
        xor     %al, %al
        rep     stosb

        /* The command tail back from its copy; DOS's default DTA (PSP:80h)
         * is our code now, so the DTA goes to a buffer of its own. */
        mov     $TAIL_SAVE, %si
        mov     $tail_buf, %di
        mov     $128, %cx
        rep     movsb
        mov     $0x1a, %ah
        mov     $dta_buf, %dx
        int     $0x21

        /* argv[0]: the program path behind the environment's strings. */
        mov     $argv0_buf, %di
        movb    $0, (%di)
        mov     0x2c, %ax
        test    %ax, %ax
        jz      .Largv0_done
        push    %ds
        mov     %ax, %ds
        xor     %si, %si
.Lenv_scan:                             /* skip NAME=VALUE strings up to the empty one */
        cmp     $0x7f00, %si
        jae     .Lenv_bad
        cmpb    $0, (%si)
        je      .Lenv_end
.Lenv_skip:
        lodsb
        test    %al, %al
        jnz     .Lenv_skip
        jmp     .Lenv_scan
.Lenv_end:
        inc     %si                     /* past the closing NUL */
        lodsw                           /* count of strings that follow */
        test    %ax, %ax
        jz      .Lenv_bad
        mov     $127, %cx
.Lenv_copy:
        lodsb
        stosb
        test    %al, %al
        jz      .Lenv_bad
        loop    .Lenv_copy
        movb    $0, %es:(%di)
.Lenv_bad:
        pop     %ds
.Largv0_done:

        /* Split the tail at 81h into NUL-terminated words, in place. */
        mov     $argv_tab, %bx
        movl    $argv0_buf, (%bx)
        add     $4, %bx
        mov     $1, %dx                 /* argc */
        mov     $tail_buf + 1, %si
        movzbw  tail_buf, %cx
        cmp     $126, %cx               /* the longest tail DOS passes */
        jbe     1f
        mov     $126, %cx
1:      lea     tail_buf + 1(%ecx), %di /* end of the tail */
        movb    $0, (%di)               /* the CR after it (the buffer's last byte at most) */
.Lskip_blanks:
        cmp     %di, %si
        jae     .Ltail_done
        lodsb
        cmp     $0x0d, %al
        je      .Ltail_done
        cmp     $' ', %al
        je      .Lskip_blanks
        cmp     $'\t', %al
        je      .Lskip_blanks
        lea     -1(%si), %ax            /* a word starts */
        movzwl  %ax, %eax
        movl    %eax, (%bx)
        add     $4, %bx
        inc     %dx
.Lin_word:
        cmp     %di, %si
        jae     .Ltail_done
        lodsb
        cmp     $0x0d, %al
        je      .Lword_end
        cmp     $' ', %al
        je      .Lword_end
        cmp     $'\t', %al
        jne     .Lin_word
.Lword_end:
        movb    $0, -1(%si)
        cmp     $0x0d, %al
        jne     .Lskip_blanks
.Ltail_done:
        movl    $0, (%bx)               /* argv[argc] = NULL */

        movzwl  %dx, %eax               /* regparm: argc in EAX, argv in EDX */
        movl    $argv_tab, %edx
        calll   main
        mov     $0x4c, %ah
        int     $0x21

.Lno386:
        mov     $msg_386 + LOAD_SHIFT, %dx
        jmp     .Lfail
.Lolddos:
        mov     $msg_dos + LOAD_SHIFT, %dx
        cmp     $2, %al
        jb      .Lfail_dos1
        jmp     .Lfail
.Lnomem:
        mov     $msg_mem + LOAD_SHIFT, %dx
.Lfail:
        mov     $0x09, %ah
        int     $0x21
        mov     $0x4c04, %ax            /* start-up refused */
        int     $0x21
.Lfail_dos1:                            /* DOS 1.x has no exit status */
        mov     $0x09, %ah
        int     $0x21
        int     $0x20

        .section .rodata
msg_386: .ascii "This program needs a 386 or later processor.\r\n$"
msg_dos: .ascii "This program needs DOS 3.0 or later.\r\n$"
msg_mem: .ascii "Not enough memory.\r\n$"

        .bss
        .balign 4
argv_tab:  .space 4 * 66                /* 126 characters hold at most 63 words */
argv0_buf: .space 128
tail_buf:  .space 128                   /* the command tail as DOS passed it at PSP:80h */
dta_buf:   .space 128
