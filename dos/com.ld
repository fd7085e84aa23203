/* Flat DOS .COM image: one segment, linked to run at offset 60h.
 *
 * DOS loads a .COM at offset 100h after the PSP; the start-up code moves the
 * image down to 60h, over the PSP's two FCBs and its command tail (it keeps
 * a copy of the tail first), so that a TSR keeps 160 bytes less.  The PSP
 * fields below 60h (memory top, saved vectors, environment segment) stay.
 *
 * The resident part comes first so that a TSR can keep just [0, _resident_end)
 * and hand the rest back to DOS: the 3-byte jump to the start-up code, then
 * everything that its source places in ".resident*" sections: the private
 * interrupt stack right above the jump, the variables (word-aligned ones
 * first, the code after them, so that no fill comes between), interrupt
 * entry stubs, handler bodies and their constants (dos/resident.h has the
 * markers for C++), the table of hooks last.  Then what a program keeps
 * only on request.  First, up to _hotkey_end, ".resident.hotkey*" sections
 * (the row of the extra hook first, right after the table of hooks, which
 * a walk reaches when its end is moved past it).  Then, up to
 * _resident_optional_end, ".resident_optional" sections.  A TSR keeps
 * [0, _resident_end) without either, up to _hotkey_end with the first,
 * and up to _resident_optional_end with the second, the first's bytes
 * then kept too whether it is used or not: the two parts are not
 * position-independent, and the first must follow the table.  The jump is
 * dead once the program runs, so a program may count it, and the fill
 * that aligns the stack above it, as its stack's lowest bytes.  Code and
 * data used only
 * while the program runs in the foreground follow.  .bss is not in the
 * file; the start-up code zeroes it.  The stack follows .bss:
 * __stack_size bytes (2 KB unless a program links with another value) up to
 * __stack_top, and the start-up code asks DOS for just that much memory.
 */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
    . = 0x60;
    _image_base = .;
    .text : {
        KEEP(*(.entry))
        _resident_start = .;
        *(.resident.stack)
        *(.resident.data .resident.data.*)
        *(.resident.bss .resident.bss.*)
        _resident_code = .;
        *(.resident.text .resident.text.*)
        *(.resident.rodata .resident.rodata.*)
        *(.resident.hooks)
        _resident_end = .;
        *(.resident.hotkey.hook)
        *(.resident.hotkey .resident.hotkey.*)
        _hotkey_end = .;
        KEEP(*(.resident_optional .resident_optional.*))
        _resident_optional_end = .;
        *(.text .text.*)
        *(.rodata .rodata.* .rodata1)
        *(.data .data.* .data1)
        . = ALIGN(2);
    }
    _image_end = .;
    _image_size = _image_end - _image_base;
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(2);
        __bss_end = .;
    }
    _end = .;

    /DISCARD/ : {
        *(.comment) *(.note*) *(.eh_frame*) *(.gnu*) *(.fini_array*) *(.dtors*)
    }
    .init_array : { *(.init_array* .ctors*) }
    ASSERT(SIZEOF(.init_array) == 0, "global constructors are not supported: initialise statically")
    PROVIDE(__stack_size = 0x800);
    __stack_top = ABSOLUTE(ALIGN(_end, 16) + __stack_size);
    __stack_paragraphs = __stack_top / 16;
    ASSERT(__stack_size % 16 == 0, "the stack size must be whole paragraphs")
    ASSERT(__stack_top <= 0xFFF0, "program too big: code, data, bss and stack must fit in 64 KB")
    ASSERT(_image_base == 0x60, "crt0.S moves the image from 100h to 60h")
}
