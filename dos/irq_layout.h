/* Sizes shared by the generic interrupt entry (irq.S) and the lean entries
 * written in C++ files' assembly: how far below a frame in use an entry
 * from a foreign stack starts, and the private stack's size.  Plain
 * #defines, so that assembly and C++ can both include this file. */
#pragma once

#define IRQ_CALLEE_RESERVE 96
/* The deepest use over every run of the test suite is 180 bytes (a tick
 * nested inside int2f on this stack; scripts/bench.sh measures it).  On top
 * of that a real machine needs room that the simulated one does not show: a
 * VGA BIOS's own pushes inside the INT 10h calls made on this stack (64) and
 * another driver's hardware interrupt handler nested there before it
 * switches stacks (64).  Entries from a foreign stack are inside the
 * measured depth. */
#ifndef IRQ_STACK_SIZE
#define IRQ_STACK_SIZE 320
#endif

/* For use inside assembly strings: "leal -" IRQ_STR(IRQ_CALLEE_RESERVE) ... */
#define IRQ_STR_(x) #x
#define IRQ_STR(x) IRQ_STR_(x)
