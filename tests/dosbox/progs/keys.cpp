// KEYS.COM [code ...] SCRIPT: a resident typist.  It types SCRIPT into the
// BIOS keyboard buffer (INT 16h AH=05h) one key a tick, each key only once
// whoever reads the keyboard (the DOS prompt, mostly) has taken the one
// before.  A snapshot waits one tick longer, so that a resident driver's
// tick has seen the echo of the last key.  Script notation:
//   _ blank    ^M Enter   ^H Backspace   ^L Left   ^R Right   ^[ Esc
//   #  snapshot (screen, BDA, vectors, glyphs of the codes) for PROBE
//   ~  one more pause
// Any other character is typed as it stands.
#include "tests/dosbox/progs/snapshot.h"
#include "tests/dosbox/progs/typist.h"
#include "dos/bda.h"
#include "dos/irq.h"
#include "dos/farmem.h"
#include "dos/services.h"

enum { IDLE_TICKS_PER_KEY = 1, IDLE_TICKS_PER_SNAPSHOT = 2, MAX_SCRIPT = 128 };

extern "C" {
extern char _end[];     // end of .bss, from the linker script
void entry_1c(void);
void entry_2f(void);
}

static char script[MAX_SCRIPT];
static uint8_t script_len, script_pos;
static uint8_t idle_ticks;
static uint8_t codes[SNAP_MAX_GLYPHS];
static uint8_t code_count;
static farptr_t old_1c, old_2f;
static struct typist_snapshots shots;

static bool keyboard_buffer_empty(void)
{
    return peek16(BDA_SEGMENT, BDA_KBD_HEAD) == peek16(BDA_SEGMENT, BDA_KBD_TAIL);
}

static void type_key(uint16_t scan_ascii)
{
    asm volatile("int $0x16" : : "a"(0x0500), "c"(scan_ascii) : "memory", "cc");
}

static uint16_t control_key(char c)
{
    switch (c) {
    case 'M': return 0x1c0d;
    case 'H': return 0x0e08;
    case 'L': return 0x4b00;
    case 'R': return 0x4d00;
    case '[': return 0x011b;
    default:  return (uint16_t)(uint8_t)c;
    }
}

static void step(void)
{
    char c = script[script_pos++];
    if (c == '#') {
        if (shots.count < TYPIST_MAX_SNAPSHOTS)
            take_snapshot(&shots.snaps[shots.count++], codes, code_count);
    } else if (c == '~') {
        // a pause: nothing this step
    } else if (c == '^' && script_pos < script_len) {
        type_key(control_key(script[script_pos++]));
    } else {
        type_key(c == '_' ? (uint16_t)' ' : (uint16_t)(uint8_t)c);
    }
}

extern "C" farptr_t body_1c(struct biosregs *)
{
    if (script_pos < script_len) {
        if (!keyboard_buffer_empty())
            idle_ticks = 0;
        else if (++idle_ticks >= (script[script_pos] == '#' ? IDLE_TICKS_PER_SNAPSHOT
                                                            : IDLE_TICKS_PER_KEY)) {
            idle_ticks = 0;
            step();
        }
    }
    return old_1c;
}

extern "C" farptr_t body_2f(struct biosregs *f)
{
    if (f->ax != TYPIST_MUX_QUERY)
        return old_2f;
    f->ax = TYPIST_MUX_ANSWER;
    f->es = dos_self_seg;
    f->bx = (uint16_t)(uint32_t)&shots;
    return IRQ_RETURN;
}

IRQ_STUB(entry_1c, body_1c);
IRQ_STUB(entry_2f, body_2f);

static bool all_digits(const char *s)
{
    if (!*s)
        return false;
    for (; *s; s++)
        if (*s < '0' || *s > '9')
            return false;
    return true;
}

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        const char *w = argv[i];
        if (all_digits(w)) {
            uint16_t v = 0;
            for (; *w; w++)
                v = (uint16_t)(v * 10 + (*w - '0'));
            if (code_count < SNAP_MAX_GLYPHS)
                codes[code_count++] = (uint8_t)v;
        } else {
            for (; *w && script_len < MAX_SCRIPT; w++)
                script[script_len++] = *w;
        }
    }
    hook_vector(0x2f, entry_2f, &old_2f);
    hook_vector(0x1c, entry_1c, &old_1c);
    // Everything stays: code, script and snapshots (the .bss up to _end).
    dos_keep((uint16_t)(((uint32_t)_end + 15) >> 4), 0);
}
