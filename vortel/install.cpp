// Installation of the starting copy as the resident driver, in a block of
// its own without the PSP: in upper memory when DOS offers a block that
// fits, otherwise at the top of conventional memory.
#include "vortel/hooks.h"
#include "vortel/startup.h"
#include "vortel/state.h"
#include "dos/bda.h"
#include "dos/farmem.h"
#include "dos/resident.h"
#include "dos/services.h"

bool load_low;
bool with_hotkey;
bool keep_names;

// Everything the hooks use (their code, the resident variables, the private
// interrupt stack) lies below _resident_end, counted from the PSP; with /K
// the hotkey's part follows, up to _hotkey_end, and with /X the names and
// their code (asleep.S) after that, up to _resident_optional_end, so that
// /X keeps the hotkey's bytes too, unused without /K (dos/com.ld says why).
// Start-up code and data, .bss and the stack lie above and are given back.
static uint32_t kept_end(void)
{
    return (uint32_t)(keep_names ? _resident_optional_end : with_hotkey ? _hotkey_end : _resident_end);
}

uint16_t resident_paragraphs(void)
{
    return (uint16_t)((kept_end() + 15) >> 4);
}

// In a block of its own the resident part is copied without the PSP fields
// in front of it: the block starts at the image's first offset (a
// paragraph boundary) of the segment it runs in.
static uint16_t image_paragraph(void)
{
    return (uint16_t)((uint32_t)_image_base >> 4);
}

static uint16_t block_paragraphs(void)
{
    return (uint16_t)((kept_end() - (uint32_t)_image_base + 15) >> 4);
}

enum {
    PSP_ENV_SEGMENT = 0x2c,
    UPPER_MEMORY = 0xa000,        // segments from here up are above 640 KB
    MCB_OWNER = 1,                // offsets in a memory control block
    MCB_NAME = 8,
    STRATEGY_BEST_FIT_UPPER_ONLY = 0x41,
    STRATEGY_LAST_FIT = 0x02,
};

// INT 21h AH=58h: AL selects get/set strategy (00h/01h), get/set the
// link of the upper memory blocks into the chain (02h/03h).
static uint16_t dos_memory_setting(uint8_t al, uint16_t bx = 0)
{
    uint16_t ax = (uint16_t)(0x5800 | al);
    asm volatile("int $0x21" : "+a"(ax) : "b"(bx) : "memory", "cc");
    return ax;
}

// AX=5803h: links the upper memory blocks into the chain (or unlinks them);
// false where DOS has none to link.
static bool dos_link_umbs(uint8_t on)
{
    uint16_t ax = 0x5803;
    uint8_t cf;
    asm volatile("int $0x21\n\tsetc %1" : "+a"(ax), "=qm"(cf) : "b"((uint16_t)on) : "memory", "cc");
    return !cf;
}

static uint16_t dos_alloc(uint16_t paragraphs)                    // AH=48h
{
    uint16_t ax = 0x4800;
    uint8_t cf;
    asm volatile("int $0x21\n\tsetc %1" : "+a"(ax), "=qm"(cf) : "b"(paragraphs) : "memory", "cc");
    return cf ? 0 : ax;
}

// An upper memory block of the given size, or 0.  The strategy and link
// state are the user's: both are put back as they were.  A DOS that cannot
// link upper memory into its chain has none we could take; one that falls
// back to conventional memory hands out a block below A000h: given back.
static uint16_t upper_block(uint16_t paragraphs)
{
    uint16_t strategy = dos_memory_setting(0x00);
    uint8_t linked = (uint8_t)dos_memory_setting(0x02);
    if (!dos_link_umbs(1))
        return 0;
    dos_memory_setting(0x01, STRATEGY_BEST_FIT_UPPER_ONLY);
    uint16_t seg = dos_alloc(paragraphs);
    dos_memory_setting(0x01, strategy);
    dos_link_umbs(linked);
    if (seg && seg < UPPER_MEMORY) {
        dos_free(seg);
        seg = 0;
    }
    return seg;
}

// A block of the given size at the top of conventional memory, or 0: last
// fit with the upper blocks unlinked, so that the free memory this run
// gives back when it ends joins what lies below the block, in one piece.
// The strategy and link state are put back as they were.
static uint16_t top_block(uint16_t paragraphs)
{
    uint16_t strategy = dos_memory_setting(0x00);
    uint8_t linked = (uint8_t)dos_memory_setting(0x02);
    dos_link_umbs(0);
    dos_memory_setting(0x01, STRATEGY_LAST_FIT);
    uint16_t seg = dos_alloc(paragraphs);
    dos_memory_setting(0x01, strategy);
    if (linked == 1)
        dos_link_umbs(1);
    return seg;
}

// The resident variables of the copy that runs in segment `cs` (our own
// segment when staying where we were loaded).
static void set_resident16(uint16_t cs, const void *var, uint16_t v)
{
    poke16(cs, (uint16_t)(uint32_t)var, v);
}

static void set_resident32(uint16_t cs, const void *var, uint32_t v)
{
    set_fs(cs);
    wrfs32((uint16_t)(uint32_t)var, v);
}

enum {
    SDA_CURRENT_PSP = 0x10,       // in DOS's swappable data area
    ROM_WORD = 0xfff3,            // F000:FFF3, the reset jump's segment: F000h, never changing
};

// Where DOS keeps the current PSP, for the tick to read without calling
// DOS: INT 21h AX=5D06h gives the swappable data area (DOS 3 and later).
// A DOS that does not know the call leaves DS:SI as they were: then the
// tick reads a ROM word that holds F000h, and sees one program all along.
static farptr_t current_psp_word(void)
{
    uint16_t ax = 0x5d06, seg = 0xf000, off = (uint16_t)(ROM_WORD - SDA_CURRENT_PSP);
    asm volatile("pushw %%ds\n\t"
                 "movw %w1, %%ds\n\t"
                 "int $0x21\n\t"
                 "movw %%ds, %w1\n\t"
                 "popw %%ds"
                 : "+a"(ax), "+r"(seg), "+S"(off) : : "cx", "dx", "memory", "cc");
    return make_farptr(seg, (uint16_t)(off + SDA_CURRENT_PSP));
}

enum {
    PSP_PARENT = 0x16,            // the PSP of the program that started this one
    PSP_FCB1_NAME = 0x5d,         // the first two characters of its first command-line word
};

// The program that started us (the shell, as a rule), as the tick counts
// programs (read_program in timer.S): its PSP plus the first two characters
// of its first FCB's name.  The screen VORTEL first draws on is its.
static uint16_t starter(void)
{
    uint16_t parent = peek16(dos_get_psp(), PSP_PARENT);
    return (uint16_t)(parent + peek16(parent, PSP_FCB1_NAME));
}

// The multiplex vector's entry, the outermost of the fronts that each
// answer their request and pass the rest on: asleep_2f (MUX_NAMES, with
// /X), then entry_2f_hotkey (MUX_HOTKEY, with /K), then entry_2f.  It goes
// into the vector and into the multiplex hook's row in the table of hooks
// (its entry word follows the saved handler, HOOK_ENTRY there), which
// removal and switching on compare the vector with, and which /S reads to
// find the names.
static void (*multiplex_entry(void))(void)
{
    return keep_names ? asleep_2f : with_hotkey ? entry_2f_hotkey : entry_2f;
}

// With /K the table's walks (int2f.S) take the hotkey's row too, which
// lies right after the others.
static void prepare_hotkey(uint16_t cs)
{
    if (with_hotkey)
        set_resident16(cs, hook_walk_end, (uint16_t)(uint32_t)hotkey_hooks_end);
}

// A near call's or jump's operand, the instruction ending at `end`: to `to`.
static void aim_near(uint16_t cs, const char *end, void (*to)(void))
{
    uint16_t e = (uint16_t)(uint32_t)end;
    poke16(cs, (uint16_t)(e - 2), (uint16_t)((uint16_t)(uint32_t)to - e));
}

// With /X, the tick's call of timer goes to asleep_tick (which calls it
// first), and asleep_2f passes what it does not answer on to the next
// front: entry_2f_hotkey with /K.  Before any vector is hooked.
static void wake_names(uint16_t cs)
{
    aim_near(cs, tick_call_end, asleep_tick);
    if (with_hotkey)
        aim_near(cs, asleep_2f_pass_end, entry_2f_hotkey);
}

static void hook(uint16_t cs, uint8_t vec, farptr_t *save, void (*entry)(void))
{
    set_resident32(cs, save, dos_get_vector(vec));  // read right before it is replaced
    dos_set_vector(vec, make_farptr(cs, (uint16_t)(uint32_t)entry));
}

// Hooks the vectors for the copy in segment `cs`, which lives in the
// memory block `block`, in the order of vortel/hooks.def: the hotkey's
// only with /K.
static void hook_all(uint16_t cs, uint16_t block)
{
    set_resident16(cs, &ourpsp, block);
    set_resident16(cs, &last_keys, peek16(BDA_SEGMENT, BDA_KBD_TAIL));  // keys typed before now do not hold the first frames
    set_resident32(cs, &current_psp_at, current_psp_word());
    set_resident16(cs, &last_psp, starter());
    set_resident16(cs, &drawn_psp, starter());
    prepare_hotkey(cs);
    if (keep_names)
        wake_names(cs);
    set_resident16(cs, (const char *)&oldint2f + 4, (uint16_t)(uint32_t)multiplex_entry());
#define HOOK(vector, entry, saved, bit, slot)                                           \
    if ((slot) != HOTKEY_SLOT || with_hotkey)                                           \
        hook(cs, vector, &saved, (vector) == 0x2f ? multiplex_entry() : entry);
#include "vortel/hooks.def"
#undef HOOK
    poke8(cs, (uint16_t)(uint32_t)&switched_off, 0);    // the hooks may draw from now on
}

// The resident part goes to the start of the block, addressed from a
// segment that puts it at the offsets it is linked at; the copy's own
// segment variable follows.
static uint16_t copy_segment(uint16_t block)
{
    return (uint16_t)(block - image_paragraph());
}

static void copy_resident_part(uint16_t block)
{
    uint16_t cs = copy_segment(block);
    uint16_t src = (uint16_t)(uint32_t)_image_base, dst = src;
    uint16_t n = (uint16_t)(kept_end() - (uint32_t)_image_base);
    asm volatile("pushw %%es\n\t"
                 "movw %w3, %%es\n\t"
                 "rep movsb\n\t"
                 "popw %%es"
                 : "+S"(src), "+D"(dst), "+c"(n) : "r"(cs) : "memory");
    set_resident16(cs, &dos_self_seg, cs);
}

// The block becomes its own owner (DOS's end of this run gives back what
// the run owns) and carries the program's name for memory listings.
static void claim_block(uint16_t block)
{
    static const char name[8] = {'V', 'O', 'R', 'T', 'E', 'L', 0, 0};
    uint16_t mcb = (uint16_t)(block - 1);
    set_fs(mcb);
    for (uint8_t i = 0; i < 8; i++)
        wrfs8((uint16_t)(MCB_NAME + i), (uint8_t)name[i]);
    wrfs16(MCB_OWNER, block);
}

// The environment block is ours no longer; clear the PSP's pointer to it
// so that nothing follows it into freed memory.
static void release_environment(void)
{
    dos_free(peek16(get_cs(), PSP_ENV_SEGMENT));
    poke16(get_cs(), PSP_ENV_SEGMENT, 0);
}

void install(run_status status)
{
    // A DOS that loaded us into upper memory already gets the plain way, and
    // so does a DOS without a block to spare.
    uint16_t block = 0;
    if (get_cs() < UPPER_MEMORY) {
        if (!load_low)
            block = upper_block(block_paragraphs());
        if (!block)
            block = top_block(block_paragraphs());
    }
    if (!block) {
        hook_all(get_cs(), dos_get_psp());
        release_environment();
        dos_keep(resident_paragraphs(), (uint8_t)status);
    }

    // In upper memory or at the top of conventional memory alike: the copy
    // is complete and hooked before its block changes hands, and
    // nothing of this run stays behind: ending the run (rather than staying
    // resident) gives the whole PSP block back to DOS.
    copy_resident_part(block);
    hook_all(copy_segment(block), block);
    claim_block(block);
    release_environment();
    dos_exit((uint8_t)status);
}
