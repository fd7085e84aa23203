/* Where things lie in the ROM BIOS segment (F000h): shared by rom.S, which the C preprocessor runs
   through, and by the host code that traps, flags and enters those places. Plain #defines only. */
#ifndef PCSIM_ROM_LAYOUT_H
#define PCSIM_ROM_LAYOUT_H

#define ROM_SEG 0xF000
#define ROM_DEFAULT_HANDLERS 0x0000  /* one default handler per vector, ROM_DEFAULT_STRIDE bytes apart */
#define ROM_DEFAULT_STRIDE 8
#define ROM_HOST_INT 0x0800          /* "int n; hlt" at ROM_HOST_INT + ROM_HOST_INT_STRIDE * n */
#define ROM_HOST_INT_STRIDE 4
#define ROM_IDLE 0x0C00              /* sti; hlt; jmp */
#define ROM_IDLE_RESUME 0x0C02       /* IP after the idle hlt */
#define ROM_WAIT16 0x0C10            /* set by the INT 16h service when it must wait for a key */
#define ROM_OUT_PENDING 0x0C11       /* set by the INT 21h service when it has characters for INT 29h */
#define ROM_OUT_HAVE 0x0C12          /* set by the console output trap while a character is in AL */
#define ROM_ENTRY_TABLE 0x0C20       /* words: int08, int10, int16, int21, int29, int09 */
#define ROM_HANDLERS 0x0D00          /* the handlers that are more than a trap */

/* Trap kinds: the fifth byte of a trap instruction */
#define TRAP_SERVICE 0               /* serve the vector's function (frame at SS:SP) */
#define TRAP_TRACE 1                 /* record the call only */
#define TRAP_OUT_NEXT 2              /* DOS console output: AL := next character, OUT_HAVE := 1 if there is one */
#define TRAP_OUT_DONE 3              /* DOS console output finished: set the function's results */
#define TRAP_KEY_STROKE 4            /* keyboard: the scan code in AL goes into the shift state and the buffer */

/* The BIOS data area's segment, and its tick count there, as the IRQ0 handler addresses them */
#define BDA_SEG 0x40
#define BDA_TIMER_COUNTER_OFF 0x6C

#endif
