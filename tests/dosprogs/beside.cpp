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
//
// The words below are the same kinds of work at the scale of real sessions.
// Numbers and letters after the word: the first number is the count of
// moves (or typed characters), the second the moves between two waits for
// a tick (0: no waits, the ticks land where they fall); NL leaves the cursor
// at the start of the line below the one it is put back to, as a program
// that ends and lets DOS print its next prompt does; W writes into the cells
// passed; /K keeps a checkpoint of page 0 (cursor and every cell) in
// BESIDE.SCR at each step named below, two ticks after the cursor last
// moved.  Each starts where DOS leaves the cursor after the command's line
// end, at the start of the line below it; the ones that copy the screen
// wait three ticks first, so that VORTEL has drawn there.
//   BESIDE EDM [n [k]]  an editor's session: copies page 0 into its memory,
//                  draws a screen of its own over all of it, then n cursor
//                  moves (10000; a tick after every k, 4), four in five to
//                  a random cell, one in five a typed character (written
//                  into the cursor's cell, the cursor one on), the screen
//                  redrawn every 20 moves (500 times), a checkpoint every
//                  tenth of the way ("edit"); then puts page 0 and the
//                  cursor back ("back")
//   BESIDE EDV ...  the same with the copy at B800:5000, beyond the page
//   BESIDE EDP ...  the same with the copy on display page 1 (not shown)
//   BESIDE WALK     copies page 0, moves the cursor through the 7 cells to
//                  its right with a tick in each, puts page 0 and the
//                  cursor back ("back")
//   BESIDE POPUPS [n] POPUP's pop-up typing n characters (500) into its
//                  field, which it clears when full ("back": region and
//                  cursor back on the B)
//   BESIDE NEST [n [k]]  three copies in one another: an editor (level 1,
//                  n moves, 2000) with a shell escape that prints a prompt
//                  and a command ("shell"); a program started there copies
//                  and draws (level 2, n/2 moves); a pop-up over it copies
//                  its rows ("pop-up"); put back in turn ("3 back", the
//                  cursor a row down, "3 left", level 2 moving on, "2 back",
//                  the shell's next prompt and its exit, "exit", level 1
//                  redrawing and moving on, "1 back").  The shell and the
//                  program started there each run as a process of their
//                  own, as DOS's EXEC makes them: a PSP of theirs (a copy of
//                  ours, its parent ours or the shell's) is DOS's current one
//                  from their start to their end (INT 21h AH=50h)
//   BESIDE ZERO     copies page 0 with the cursor over a blank, draws its
//                  own screen with a '0' under the cursor and waits ("own"),
//                  puts page 0 back with the cursor where it was ("back")
//   BESIDE PARK [40]  parks the cursor at row 100, column 100, as games hide
//                  it ("parked"), then brings it back ("back"); with 40 in
//                  40 columns (mode 1), back to mode 3 at the end
//   BESIDE SNAP     copies page 0 at once, as a program just started does,
//                  and keeps that copy ("copy")
//   BESIDE BRIGHT   rows of bright backgrounds (70h, F8h, 8Fh ...) written
//                  straight into memory, the cursor on an F8h cell ("on
//                  F8h"), then 50 lines ("50 lines"), then the cursor moved
//                  to another cell ("moved")
// A checkpoint in BESIDE.SCR: 'K', rows, columns, cursor row and column (one
// byte each), the step's name in 8 bytes padded with blanks, a 16-bit count
// (the moves so far, or 0), then page 0's rows x columns cells as display
// memory holds them.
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

// ---- sessions at scale --------------------------------------------------

static uint16_t numbers[2], number_count;
static bool next_line, write_cells;
static int keep_file = -1;

static uint16_t number_or(uint16_t i, uint16_t otherwise) { return i < number_count ? numbers[i] : otherwise; }

static uint16_t columns_now() { return peek16(BDA_SEGMENT, BDA_COLUMNS); }
static uint16_t rows_now() { return (uint16_t)(peek8(BDA_SEGMENT, BDA_LAST_ROW) + 1); }
static uint16_t cursor_now() { return peek16(BDA_SEGMENT, BDA_CUR_CURSOR_COL); }  // DH row, DL column
static uint16_t cell_of(uint16_t pos) { return (uint16_t)(((pos >> 8) * columns_now() + (pos & 0xff)) * 2); }

// Where a copy of cells is kept: in the program's memory or in display memory.
struct Place {
    uint16_t seg, off;
};
static Place shown(uint16_t off = 0) { return {TEXT, off}; }
static Place in_memory(uint8_t *buf) { return {get_cs(), (uint16_t)(uint32_t)buf}; }

static void copy_cells(Place from, Place to, uint16_t n)
{
    for (uint16_t i = 0; i < n; i++)
        poke8(to.seg, (uint16_t)(to.off + i), peek8(from.seg, (uint16_t)(from.off + i)));
}

static uint8_t chunk[512];

// A checkpoint of page 0 as it stands (or of a copy of it) in BESIDE.SCR.
static void keep(const char *step, uint16_t count = 0, Place from = shown())
{
    if (keep_file < 0)
        return;
    uint16_t pos = cursor_now();
    uint8_t head[15] = {'K', (uint8_t)rows_now(), (uint8_t)columns_now(), (uint8_t)(pos >> 8), (uint8_t)pos};
    for (uint16_t i = 0; i < 8; i++)
        head[5 + i] = *step ? (uint8_t)*step++ : ' ';
    head[13] = (uint8_t)count;
    head[14] = (uint8_t)(count >> 8);
    dos_write((uint16_t)keep_file, head, sizeof head);
    uint16_t n = screen_bytes();
    for (uint16_t at = 0; at < n; at += sizeof chunk) {
        uint16_t part = (uint16_t)(n - at) < sizeof chunk ? (uint16_t)(n - at) : (uint16_t)sizeof chunk;
        copy_cells({from.seg, (uint16_t)(from.off + at)}, in_memory(chunk), part);
        dos_write((uint16_t)keep_file, chunk, part);
    }
}

// The cursor back where a program found it, or with NL at the start of the
// line below.
static void put_cursor_back(uint16_t was) { move_to(next_line ? (uint16_t)((was & 0xff00) + 0x100) : was); }

// An editor's screen, redraw k: a title row, rows of text, a status row,
// written straight into display memory over every cell.
static void draw_own_screen(uint16_t k, uint8_t text_attr)
{
    uint16_t rows = rows_now(), cols = columns_now(), off = 0;
    set_fs(TEXT);
    for (uint16_t r = 0; r < rows; r++) {
        bool text = r > 0 && r < rows - 1;
        uint16_t attr = (uint16_t)((text ? text_attr : r ? 0x30 : 0x70) << 8);
        uint16_t end = text ? (uint16_t)(20 + (r * 13 + k) % 50) : 0, letter = (uint16_t)((r * 7 + k) % 26);
        for (uint16_t c = 0; c < cols; c++, off += 2) {
            wrfs16(off, (uint16_t)(attr | (c < end ? 'a' + letter : ' ')));
            if (++letter == 26)
                letter = 0;
        }
    }
}

static uint32_t seed = 1;

// `moves` cursor moves over the program's own screen, as in EDM above,
// the screen drawn anew every 20 moves from redraw k on.
static void edit(uint16_t moves, uint16_t every, uint8_t attr, uint16_t k, const char *step)
{
    uint16_t rows = rows_now(), cols = columns_now(), pos = cursor_now();
    for (uint16_t i = 1; i <= moves; i++) {
        if (i % 5 == 0) {                                              // a typed character
            poke16(TEXT, cell_of(pos), (uint16_t)(('a' + i % 26) | attr << 8));
            pos = (pos & 0xff) + 1 < cols ? (uint16_t)(pos + 1) : (uint16_t)((pos & 0xff00) + 0x100);
            if ((pos >> 8) >= rows - 1)
                pos = 0x0100;
        } else {
            seed = seed * 1103515245u + 12345u;
            uint16_t r = (uint16_t)(1 + (seed >> 16) % (rows - 2)), c = (uint16_t)((seed >> 8) % cols);
            pos = (uint16_t)(r << 8 | c);
        }
        move_to(pos);
        if (every && i % every == 0)
            wait_ticks(1);
        if (i % 20 == 0)
            draw_own_screen((uint16_t)(k + i / 20), attr);
        if (moves >= 10 && i % (moves / 10) == 0) {
            wait_ticks(2);
            keep(step, i);
        }
    }
}

static uint8_t copy1[8000], copy2[8000], copy3[3 * 80 * 2];

static void editor_at_scale(Place copy)
{
    wait_ticks(3);
    keep("start");
    uint16_t was = cursor_now(), n = screen_bytes();
    copy_cells(shown(), copy, n);
    draw_own_screen(0, 0x17);
    edit(number_or(0, 10000), number_or(1, 4), 0x17, 0, "edit");
    wait_ticks(2);
    copy_cells(copy, shown(), n);
    put_cursor_back(was);
    wait_ticks(2);
    keep("back");
}

static void walk()
{
    wait_ticks(3);
    uint16_t was = cursor_now(), n = screen_bytes();
    copy_cells(shown(), in_memory(copy1), n);
    for (uint16_t k = 1; k <= 7; k++) {
        move_to((uint16_t)(was + k));
        wait_ticks(1);
        if (write_cells)
            poke16(TEXT, cell_of((uint16_t)(was + k)), (uint16_t)(0x1e30 + k));
    }
    wait_ticks(1);
    copy_cells(in_memory(copy1), shown(), n);
    put_cursor_back(was);
    wait_ticks(2);
    keep("back");
}

// A pop-up's field: 12 '#' from column `col` of row `row`.
static void field(uint16_t row, uint16_t col)
{
    for (uint16_t i = 0; i < 12; i++)
        poke16(TEXT, cell_of((uint16_t)(row << 8 | (col + i))), 0x1e23);
}

static void popup_at_scale()
{
    print("ABCDEF");
    uint16_t at = cursor_now(), on_b = (uint16_t)(at - 5), row = (uint16_t)(at >> 8);
    move_to(on_b);
    wait_ticks(3);
    Place region = shown(cell_of((uint16_t)((row > 0 ? row - 1 : 0) << 8)));
    uint16_t n = (uint16_t)(3 * columns_now() * 2);
    copy_cells(region, in_memory(copy3), n);
    field(row, 0);
    for (uint16_t i = 0, typed = number_or(0, 500); i < typed; i++) {
        if (i && i % 10 == 0)
            field(row, 0);                                            // full: cleared, typed from its start
        move_to((uint16_t)(row << 8 | (2 + i % 10)));
        video((uint16_t)(0x0e00 | ('a' + i % 26)));
        wait_ticks(1);
    }
    move_to((uint16_t)(row << 8 | 3));
    wait_ticks(3);
    copy_cells(in_memory(copy3), region, n);
    move_to(on_b);
    wait_ticks(3);
    keep("back");
    move_to(at);
    print("\r\n");
}

// A process of its own for a level of NEST: a copy of the running PSP,
// whose parent that is, made DOS's current PSP; ended, the parent is
// current again.  Out: the new PSP, 0 where DOS has no memory for it.
static uint16_t start_process()
{
    uint16_t parent, child = 0x4800, paragraphs = 0x10;
    asm volatile("int $0x21" : "=b"(parent) : "a"(0x6200) : "memory", "cc");
    uint8_t cf;
    asm volatile("int $0x21\n\tsetc %1" : "+a"(child), "=qm"(cf) : "b"(paragraphs) : "memory", "cc");
    if (cf)
        return 0;
    for (uint16_t i = 0; i < 0x100; i += 2)
        poke16(child, i, peek16(parent, i));
    poke16(child, 0x16, parent);                                       // its parent
    asm volatile("int $0x21" : : "a"(0x5000), "b"(child) : "memory", "cc");
    return child;
}

static void end_process(uint16_t child)
{
    if (!child)
        return;
    uint16_t parent = peek16(child, 0x16);
    asm volatile("int $0x21" : : "a"(0x5000), "b"(parent) : "memory", "cc");
    dos_free(child);
}

static void nested()
{
    uint16_t moves = number_or(0, 2000), every = number_or(1, 4), n = screen_bytes();
    wait_ticks(3);
    uint16_t was1 = cursor_now();
    copy_cells(shown(), in_memory(copy1), n);                           // level 1: an editor
    draw_own_screen(0, 0x17);
    edit(moves, every, 0x17, 0, "level 1");
    uint16_t shell = start_process();                                  // its shell escape
    move_to(0x0a00);
    print("C:\\WORK>BESIDE\r\n");
    wait_ticks(3);
    keep("shell");
    uint16_t program = start_process();
    uint16_t was2 = cursor_now();
    copy_cells(shown(), in_memory(copy2), n);                           // level 2: a program started there
    draw_own_screen(7, 0x1f);
    edit((uint16_t)(moves / 2), every, 0x1f, 7, "level 2");
    move_to(0x0c0a);                                                   // level 3: a pop-up over it
    wait_ticks(3);
    uint16_t was3 = cursor_now(), rows3 = (uint16_t)(3 * columns_now() * 2);
    Place region = shown(cell_of(0x0b00));
    copy_cells(region, in_memory(copy3), rows3);
    field(0x0b, 5);
    field(0x0c, 5);
    field(0x0d, 5);
    for (uint16_t i = 0; i < 40; i++) {
        uint16_t pos = (uint16_t)(0x0c00 | (6 + i % 10));
        move_to(pos);
        wait_ticks(1);
        poke16(TEXT, cell_of(pos), (uint16_t)(0x1e00 | ('a' + i % 26)));
    }
    wait_ticks(2);
    keep("pop-up");
    copy_cells(in_memory(copy3), region, rows3);
    move_to(was3);
    wait_ticks(2);
    keep("3 back");
    move_to((uint16_t)(was3 + 0x100));                                 // on before level 2 redraws
    wait_ticks(2);
    keep("3 left");
    edit((uint16_t)(moves / 4), every, 0x1f, 100, "level 2");
    copy_cells(in_memory(copy2), shown(), n);
    move_to(was2);
    wait_ticks(2);
    keep("2 back");
    end_process(program);
    print("\r\nC:\\WORK>exit\r\n");                                      // the shell's next prompt, its exit
    wait_ticks(2);
    end_process(shell);
    keep("exit");
    draw_own_screen(200, 0x17);
    edit((uint16_t)(moves / 4), every, 0x17, 200, "level 1");
    copy_cells(in_memory(copy1), shown(), n);
    put_cursor_back(was1);
    wait_ticks(2);
    keep("1 back");
}

static void own_zero()
{
    wait_ticks(3);
    uint16_t n = screen_bytes();
    copy_cells(shown(), in_memory(copy1), n);
    for (uint16_t i = 0; i < n; i += 2)                                // '0' to '9' along each row
        poke16(TEXT, i, (uint16_t)(0x1f30 + (i / 2) % columns_now() % 10));
    wait_ticks(5);
    keep("own");
    copy_cells(in_memory(copy1), shown(), n);
    wait_ticks(2);
    keep("back");
}

static void park()
{
    bool forty = number_or(0, 80) == 40;
    if (forty) {
        video(0x0001);
        print("forty columns\r\nC:\\>");
    }
    wait_ticks(3);
    uint16_t was = cursor_now();
    move_to(0x6464);
    wait_ticks(4);
    keep("parked");
    move_to(was);
    wait_ticks(3);
    keep("back");
    if (forty)
        video(0x0003);
}

static void snap()
{
    copy_cells(shown(), in_memory(copy1), screen_bytes());
    keep("copy", 0, in_memory(copy1));
}

static void bright()
{
    static const uint8_t attrs[] = {0x70, 0xf8, 0x8f, 0x78, 0xe1, 0x9e};
    uint16_t row = (uint16_t)(cursor_now() >> 8), cols = columns_now();
    for (uint16_t r = 0; r < 6; r++)
        for (uint16_t c = 0; c < cols; c++)
            poke16(TEXT, cell_of((uint16_t)((row + r) << 8 | c)),
                   (uint16_t)(('A' + (r * 3 + c) % 26) | attrs[(r + c / 8) % 6] << 8));
    move_to((uint16_t)((row + 1) << 8 | 3));                             // attrs[1], F8h
    wait_ticks(3);
    keep("on F8h");
    video(0x1112);
    wait_ticks(3);
    keep("50 lines");
    move_to((uint16_t)((row + 2) << 8 | 9));
    wait_ticks(2);
    keep("moved");
}

static void take_arguments(int argc, char **argv)
{
    for (int i = 2; i < argc; i++) {
        const char *a = argv[i];
        if (*a >= '0' && *a <= '9' && number_count < 2) {
            uint16_t v = 0;
            for (; *a >= '0' && *a <= '9'; a++)
                v = (uint16_t)(v * 10 + (*a - '0'));
            numbers[number_count++] = v;
        } else if (same(a, "nl"))
            next_line = true;
        else if (same(a, "w"))
            write_cells = true;
        else if (same(a, "/k"))
            keep_file = dos_create("BESIDE.SCR");
    }
}

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const char *w = argv[1];
    take_arguments(argc, argv);
    if (same(w, "ed")) editor();
    else if (same(w, "popup")) popup();
    else if (same(w, "read")) read_cell();
    else if (same(w, "ff")) hard_spaces();
    else if (same(w, "echo")) shell_echo();
    else if (same(w, "tall")) tall();
    else if (same(w, "page1")) page1();
    else if (same(w, "edm")) editor_at_scale(in_memory(copy1));
    else if (same(w, "edv")) editor_at_scale(shown(0x5000));
    else if (same(w, "edp")) editor_at_scale(shown(peek16(BDA_SEGMENT, 0x4c)));  // the page size
    else if (same(w, "walk")) walk();
    else if (same(w, "popups")) popup_at_scale();
    else if (same(w, "nest")) nested();
    else if (same(w, "zero")) own_zero();
    else if (same(w, "park")) park();
    else if (same(w, "snap")) snap();
    else if (same(w, "bright")) bright();
    else return 2;
    if (keep_file >= 0)
        dos_close((uint16_t)keep_file);
    return 0;
}
