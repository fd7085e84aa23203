/* Sizes shared by the generic interrupt entry (irq.S) and the lean entries
 * written in C++ files' assembly: how far below a frame in use an entry
 * from a foreign stack starts, and the private stack's size.  Plain
 * #defines, so that assembly and C++ can both include this file. */
#pragma once

#define IRQ_CALLEE_RESERVE 96
#ifndef IRQ_STACK_SIZE
#define IRQ_STACK_SIZE 384
#endif

/* For use inside assembly strings: "leal -" IRQ_STR(IRQ_CALLEE_RESERVE) ... */
#define IRQ_STR_(x) #x
#define IRQ_STR(x) IRQ_STR_(x)
