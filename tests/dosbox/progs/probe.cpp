// PROBE.COM FILE [code ...]: writes what the end-to-end tests check to FILE
// on the current drive, as text: the snapshots the typist took (if it is
// resident), then a snapshot of this moment with the glyphs of the given
// character codes, then DOS's chain of memory control blocks and the memory
// that a program could have (free conventional blocks and our own, headers
// included).
#include "tests/dosbox/progs/snapshot.h"
#include "tests/dosbox/progs/textout.h"
#include "tests/dosbox/progs/typist.h"
#include "dos/biosregs.h"
#include "dos/farmem.h"
#include "dos/services.h"

static struct snapshot snap;

static uint8_t parse_code(const char *s)
{
    uint16_t v = 0;
    while (*s >= '0' && *s <= '9')
        v = (uint16_t)(v * 10 + (*s++ - '0'));
    return (uint8_t)v;
}

static void write_snapshot(const char *label, const struct snapshot *s)
{
    out_str("SNAP ");
    out_str(label);
    out_str("\r\nTICKS ");
    out_dec(s->ticks);
    out_str("\r\nBDA ");
    out_hex(s->video_mode, 2);
    out_char(' ');
    out_dec(s->columns);
    out_char(' ');
    out_dec(s->cursor_row);
    out_char(' ');
    out_dec(s->cursor_col);
    out_char(' ');
    out_dec(s->char_height);
    out_char(' ');
    out_hex(s->bda_cursor_shape, 4);
    out_str("\r\nCRTC ");
    out_hex(s->crtc_cursor_start, 2);
    out_char(' ');
    out_hex(s->crtc_cursor_end, 2);
    out_str("\r\n");
    for (uint8_t i = 0; i < SNAP_VECTORS; i++) {
        out_str("VEC ");
        out_hex(snap_vector_numbers[i], 2);
        out_char(' ');
        out_hex(farptr_seg(s->vectors[i]), 4);
        out_char(':');
        out_hex(farptr_off(s->vectors[i]), 4);
        out_str("\r\n");
    }
    for (uint8_t i = 0; i < s->glyph_count && i < SNAP_MAX_GLYPHS; i++) {
        out_str("GLYPH ");
        out_hex(s->glyph_codes[i], 2);
        out_char(' ');
        for (uint8_t r = 0; r < 32; r++)
            out_hex(s->glyphs[i][r], 2);
        out_str("\r\n");
    }
    for (uint8_t row = 0; row < SNAP_ROWS; row++) {
        out_str("ROW ");
        out_dec(row);
        out_char(' ');
        const uint8_t *cell = &s->screen[row * SNAP_COLUMNS * 2];
        for (uint8_t i = 0; i < SNAP_COLUMNS * 2; i++)
            out_hex(cell[i], 2);
        out_str("\r\n");
    }
    out_str("END\r\n");
}

// Snapshots the typist took at interrupt time, copied out of its segment.
static void write_typist_snapshots(void)
{
    struct biosregs in, out;
    initregs(&in);
    in.ax = TYPIST_MUX_QUERY;
    intcall(0x2f, &in, &out);
    if (out.ax != TYPIST_MUX_ANSWER)
        return;
    uint16_t seg = out.es, off = out.bx;
    uint8_t count = peek8(seg, off);
    for (uint8_t k = 0; k < count && k < TYPIST_MAX_SNAPSHOTS; k++) {
        uint16_t base = (uint16_t)(off + __builtin_offsetof(struct typist_snapshots, snaps) +
                                   k * sizeof(struct snapshot));
        uint8_t *dst = (uint8_t *)&snap;
        set_fs(seg);
        for (uint16_t i = 0; i < sizeof(snap); i++)
            dst[i] = rdfs8((uint16_t)(base + i));
        char label[3] = {'K', (char)('1' + k), 0};
        write_snapshot(label, &snap);
    }
}

// INT 21h AX=5802h/5803h: whether upper memory blocks are linked into the
// chain, and linking them (a DOS without them refuses).
static uint8_t umb_link_state(void)
{
    uint16_t ax = 0x5802;
    asm volatile("int $0x21" : "+a"(ax) : : "memory", "cc");
    return (uint8_t)ax;
}
static void set_umb_link(uint8_t on)
{
    asm volatile("int $0x21" : : "a"(0x5803), "b"((uint16_t)on) : "memory", "cc");
}

// DOS's memory control blocks, from the first one (the word before the list
// of lists) to the one marked 'Z', upper memory blocks included: the link is
// set for the walk and put back after it.  MEM rounds to kilobytes; this
// does not.  What a program could have counts conventional memory only.
static void write_memory(void)
{
    uint8_t linked = umb_link_state();
    set_umb_link(1);
    uint16_t lol_seg, lol_off;
    asm volatile("pushw %%es\n\tmovb $0x52, %%ah\n\tint $0x21\n\tmovw %%es, %0\n\tpopw %%es"
                 : "=r"(lol_seg), "=b"(lol_off) : : "eax", "memory", "cc");
    uint16_t mcb = peek16(lol_seg, (uint16_t)(lol_off - 2));
    uint16_t psp = dos_get_psp();
    uint32_t available = 0;
    for (uint16_t n = 0; n < 1000; n++) {
        uint8_t kind = peek8(mcb, 0);
        uint16_t owner = peek16(mcb, 1);
        uint16_t paras = peek16(mcb, 3);
        out_str("MCB ");
        out_hex(mcb, 4);
        out_char(' ');
        out_char((char)kind);
        out_char(' ');
        out_hex(owner, 4);
        out_char(' ');
        out_hex(paras, 4);
        out_char(' ');
        for (uint8_t i = 0; i < 8; i++) {
            char c = (char)peek8(mcb, (uint16_t)(8 + i));
            if (c <= ' ' || c > '~')
                break;
            out_char(c);
        }
        out_str("\r\n");
        if ((owner == 0 || owner == psp) && mcb < 0xa000)
            available += paras + 1u;
        if (kind != 'M')
            break;
        mcb = (uint16_t)(mcb + paras + 1);
    }
    set_umb_link(linked);
    out_str("PSP ");
    out_hex(psp, 4);
    out_str("\r\nAVAILABLE ");
    out_hex(available, 8);
    out_str("\r\n");
}

int main(int argc, char **argv)
{
    uint8_t codes[SNAP_MAX_GLYPHS];
    uint8_t count = 0;
    for (int i = 2; i < argc && count < SNAP_MAX_GLYPHS; i++)
        codes[count++] = parse_code(argv[i]);
    take_snapshot(&snap, codes, count);     // first, before anything moves

    if (argc < 2)
        return 2;
    int handle = dos_create(argv[1]);
    if (handle < 0)
        return 1;
    out_open((uint16_t)handle);
    write_snapshot("LIVE", &snap);
    write_typist_snapshots();
    write_memory();
    out_flush();
    dos_close((uint16_t)handle);
    return 0;
}
