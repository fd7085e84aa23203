/* The free end of the private interrupt stack, shared by every entry that
 * switches to it: the generic entry (irq.S) and a program's own lean
 * entries.  An entry from a foreign stack starts here, and every frame and
 * every call-out moves it below what is in use (dos/irq.inc).  The
 * stack itself is the program's (irq_stack_base to irq_stack_top), or the
 * generic entry's default one.
 */
        .section .resident.data, "aw", @progbits
        .balign 2
        .globl  irq_stack_ptr
irq_stack_ptr:  .word   irq_stack_top
