// IRQTEST.COM: exercises the resident interrupt entry from the host.
// It hooks test vectors and stays resident (whole segment), so that a
// test can issue the interrupts with chosen registers:
//   INT 60h  chains to the register recorder (INT 61h's handler)
//   INT 62h  nests: its body issues INT 64h, then checks its own frame
//   INT 65h  calls the recorder as an interrupt through irq_call_prev and
//            returns what came back
//   INT 66h  nests from a foreign stack: its body calls a routine that
//            switches SS to another segment (inside our block) and issues INT 64h there
// The recorder (INT 61h) stores every register at entry in `record` and
// returns with AX=6161h, BX=BBBBh, CF set.
#include "dos/irq.h"
#include "dos/services.h"

extern "C" {
void entry_60(void);
void entry_62(void);
void entry_64(void);
void entry_65(void);
void entry_66(void);
void recorder(void);
void foreign_int64(void);

// What the recorder saw: EDI..EAX (PUSHAL order), DS, ES, FS, GS, SS, SP, FLAGS.
struct record_t {
    uint32_t edi, esi, ebp, esp, ebx, edx, ecx, eax;
    uint16_t ds, es, fs, gs, ss, sp, flags;
} __attribute__((packed));
struct record_t record;
uint16_t inner_calls;
uint16_t frame_ok;
struct biosregs out65;

farptr_t body_60(struct biosregs *) { return own_handler(recorder); }

farptr_t body_64(struct biosregs *f)
{
    inner_calls++;
    f->ax = 0x6464;
    return IRQ_RETURN;
}

static bool same(const struct biosregs *a, const struct biosregs *b)
{
    const uint8_t *p = (const uint8_t *)a, *q = (const uint8_t *)b;
    for (unsigned i = 0; i < sizeof(*a); i++)
        if (p[i] != q[i])
            return false;
    return true;
}

farptr_t body_62(struct biosregs *f)
{
    struct biosregs copy = *f;
    uint16_t ax = 0x0000;
    asm volatile("int $0x64" : "+a"(ax) : : "memory", "cc");
    frame_ok = same(&copy, f) && ax == 0x6464;
    f->ax = frame_ok ? 1 : 0;
    return IRQ_RETURN;
}

farptr_t body_65(struct biosregs *f)
{
    irq_call_prev(f, &out65, own_handler(recorder));
    f->ax = out65.ax;
    f->bx = out65.bx;
    f->flags = (f->flags & ~X86_CF) | (out65.flags & X86_CF);
    return IRQ_RETURN;
}

farptr_t body_66(struct biosregs *f)
{
    struct biosregs copy = *f;
    irq_call_prev(f, NULL, own_handler(foreign_int64));
    frame_ok = same(&copy, f);
    f->ax = frame_ok ? 1 : 0;
    return IRQ_RETURN;
}
}

IRQ_STUB(entry_60, body_60);
IRQ_STUB(entry_62, body_62);
IRQ_STUB(entry_64, body_64);
IRQ_STUB(entry_65, body_65);
IRQ_STUB(entry_66, body_66);

asm(".code16\n"
    ".globl recorder\n"
    "recorder:\n"
    "  movl %edi, %cs:record+0\n"
    "  movl %esi, %cs:record+4\n"
    "  movl %ebp, %cs:record+8\n"
    "  movl %esp, %cs:record+12\n"
    "  movl %ebx, %cs:record+16\n"
    "  movl %edx, %cs:record+20\n"
    "  movl %ecx, %cs:record+24\n"
    "  movl %eax, %cs:record+28\n"
    "  movw %ds, %cs:record+32\n"
    "  movw %es, %cs:record+34\n"
    "  movw %fs, %cs:record+36\n"
    "  movw %gs, %cs:record+38\n"
    "  movw %ss, %cs:record+40\n"
    "  movw %sp, %cs:record+42\n"
    "  pushfw\n"
    "  popw %cs:record+44\n"
    "  movw $0x6161, %ax\n"
    "  movw $0xbbbb, %bx\n"
    "  pushw %bp\n"
    "  movw %sp, %bp\n"
    "  orw $1, 6(%bp)\n"          // CF set in the caller's flags
    "  popw %bp\n"
    "  iretw\n"
    // Switches to a stack at offset F800h of our block through another segment (SS != ours) and issues
    // INT 64h there, as a foreign handler with a stack of its own would.
    ".globl foreign_int64\n"
    "foreign_int64:\n"
    "  pushw %ax\n"
    "  movw %ss, %cs:saved_ss\n"
    "  movw %sp, %cs:saved_sp\n"
    "  movw %cs, %ax\n"
    "  addw $0x0f00, %ax\n"
    "  movw %ax, %ss\n"
    "  movw $0x0800, %sp\n"
    "  int $0x64\n"
    "  movw %cs:saved_ss, %ss\n"
    "  movw %cs:saved_sp, %sp\n"
    "  popw %ax\n"
    "  iretw\n"
    "saved_ss: .word 0\n"
    "saved_sp: .word 0\n"
    ".code16gcc\n");

int main(int, char **)
{
    hook_vector(0x60, entry_60, NULL);
    dos_set_vector(0x61, own_handler(recorder));
    hook_vector(0x62, entry_62, NULL);
    hook_vector(0x64, entry_64, NULL);
    hook_vector(0x65, entry_65, NULL);
    hook_vector(0x66, entry_66, NULL);
    dos_keep(0x1000, 0);
}
