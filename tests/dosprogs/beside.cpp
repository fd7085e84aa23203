// BESIDE.COM: the kinds of screen work that real programs do beside a drawn
// cursor, one per word, each ending with the cursor where a program would
// leave it.  Every wait is in timer ticks, so that a resident cursor gets
// to draw in between.
//   BESIDE ED      waits, saves the whole screen, hides the cursor, draws a
//                  screen of its own, then puts the saved screen, cursor
//                  position and shape back (an editor started and left)
//   BESIDE POPUP   "ABCDEF" with the cursor on the B; a pop-up saves the
//                  rows under it, types 123 into its field, steps back onto
//                  the 2, puts the rows back and the cursor on the B again
//   BESIDE READ    "ABC" with the cursor on the B, then writes what
//                  INT 10h AH=08h read there, as hex: " 42 07"
//   BESIDE FF      a line with FFh above and below the cursor's cell
//   BESIDE TALL    43/50 lines (INT 10h AX=1112h)
//   BESIDE ECHO    types "echo" as a DOS shell that writes display memory
//                  itself echoes it: each character into the cursor's cell,
//                  keeping the cell's attribute, then the cursor one on
//   BESIDE PAGE1   shows page 1, writes on it and waits, blanks it again,
//                  then shows page 0 and writes whether page 1 had a
//                  visible cursor
// Exit status 2 for any other word.
#include "dos/bda.h"
#include "dos/biosregs.h"
#include "dos/farmem.h"
#include "dos/services.h"

static const uint16_t TEXT = 0xB800;

static bool same(const char *a, const char *b)
{
    for (; *a || *b; a++, b++)
        if ((*a | 0x20) != (*b | 0x20))
            return false;
    return true;
}

static void wait_ticks(uint16_t n)
{
    uint16_t start = peek16(BDA_SEGMENT, BDA_TICKS);
    while ((uint16_t)(peek16(BDA_SEGMENT, BDA_TICKS) - start) < n)
        asm volatile("sti\n\thlt" : : : "memory");
}

static biosregs video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0)
{
    biosregs r = {};
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    intcall(0x10, &r, &r);
    return r;
}

static void print(const char *s)
{
    uint16_t n = 0;
    while (s[n])
        n++;
    dos_write(1, s, n);
}

static uint16_t cursor() { return bios_get_cursor(0).pos; }           // DH row, DL column
static void move_to(uint16_t pos) { video(0x0200, 0, 0, pos); }

static uint16_t screen_bytes()
{
    return (uint16_t)((peek8(BDA_SEGMENT, BDA_LAST_ROW) + 1) * peek16(BDA_SEGMENT, BDA_COLUMNS) * 2);
}

static uint8_t saved[8000];

static void save_cells(uint16_t off, uint16_t n, uint8_t *to)
{
    for (uint16_t i = 0; i < n; i++)
        to[i] = peek8(TEXT, (uint16_t)(off + i));
}

static void put_cells(uint16_t off, uint16_t n, const uint8_t *from)
{
    for (uint16_t i = 0; i < n; i++)
        poke8(TEXT, (uint16_t)(off + i), from[i]);
}

static void editor()
{
    wait_ticks(3);
    uint16_t n = screen_bytes();
    if (n > sizeof saved)
        n = sizeof saved;
    save_cells(0, n, saved);
    struct cursor_info was = bios_get_cursor(0);
    bios_set_cursor_shape(0x2000);
    for (uint16_t i = 0; i < n; i += 2)
        poke16(TEXT, i, 0x1745);                                       // 'E', white on blue
    move_to(0x0000);
    wait_ticks(3);
    put_cells(0, n, saved);
    move_to(was.pos);
    bios_set_cursor_shape(was.shape);
}

static void popup()
{
    print("ABCDEF");
    uint16_t at = cursor(), on_b = (uint16_t)(at - 5);
    move_to(on_b);
    wait_ticks(3);
    uint16_t columns = peek16(BDA_SEGMENT, BDA_COLUMNS), row = (uint16_t)(at >> 8);
    uint16_t top = row > 0 ? (uint16_t)(row - 1) : 0, off = (uint16_t)(top * columns * 2);
    uint16_t n = (uint16_t)(3 * columns * 2);                          // the rows above, at and below
    save_cells(off, n, saved);
    for (uint16_t i = 0; i < 24; i += 2)
        poke16(TEXT, (uint16_t)(off + columns * 2 + i), 0x1e23);       // '#', yellow on blue
    move_to((uint16_t)((row << 8) + 2));
    for (const char *s = "123"; *s; s++) {
        video((uint16_t)(0x0e00 | (uint8_t)*s));
        wait_ticks(1);
    }
    move_to((uint16_t)((row << 8) + 3));                               // onto the 2
    wait_ticks(3);
    put_cells(off, n, saved);
    move_to(on_b);
    wait_ticks(3);
    move_to(at);
    print("\r\n");
}

static const char hex_digits[] = "0123456789ABCDEF";

static void read_cell()
{
    print("ABC");
    uint16_t at = cursor();
    move_to((uint16_t)(at - 2));
    wait_ticks(3);
    uint16_t ax = video(0x0800).ax;
    move_to(at);
    char out[] = " cc aa\r\n";
    out[1] = hex_digits[(ax >> 4) & 15];
    out[2] = hex_digits[ax & 15];
    out[4] = hex_digits[(ax >> 12) & 15];
    out[5] = hex_digits[(ax >> 8) & 15];
    print(out);
}

static void hard_spaces()
{
    print("\r\na\xff" "b\r\ncd\r\ne\xff" "f");
    uint16_t at = cursor();
    move_to((uint16_t)(at - 0x0102));                                  // onto the d
    wait_ticks(3);
    move_to(at);
    print("\r\n");
}

static void shell_echo()
{
    for (const char *s = "echo"; *s; s++) {
        wait_ticks(2);
        uint16_t at = cursor();
        uint16_t off = (uint16_t)(((at >> 8) * peek16(BDA_SEGMENT, BDA_COLUMNS) + (at & 0xff)) * 2);
        poke8(TEXT, off, (uint8_t)*s);
        move_to((uint16_t)(at + 1));
    }
    wait_ticks(2);
    print("\r\n");
}

static void tall()
{
    video(0x1112);
    wait_ticks(3);
}

static void page1()
{
    video(0x0501);
    uint16_t at = bios_get_cursor(1).pos;
    print("page 1");
    wait_ticks(3);
    uint16_t shape = peek16(BDA_SEGMENT, BDA_CURSOR_END);
    bool shown = !(shape & 0x2000) && (shape >> 8) <= (shape & 0x1f);
    wait_ticks(1);
    video(0x0200, 0x0100, 0, at);                                      // page 1 blank again
    video(0x0a20, 0x0100, 6);
    video(0x0500);
    print(shown ? "page 1 cursor shown\r\n" : "page 1 cursor hidden\r\n");
}

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const char *w = argv[1];
    if (same(w, "ed")) editor();
    else if (same(w, "popup")) popup();
    else if (same(w, "read")) read_cell();
    else if (same(w, "ff")) hard_spaces();
    else if (same(w, "echo")) shell_echo();
    else if (same(w, "tall")) tall();
    else if (same(w, "page1")) page1();
    else return 2;
    return 0;
}
