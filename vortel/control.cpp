// The options that act on a resident copy and end the run: /OFF, /ON, /U
// and /S.  Each one says what went wrong when the user has to act: no copy
// resident, a removal refused, a switch-on that could not put every hook
// back; and /S tells the resident copy's state.
#include "vortel/foreground.h"
#include "vortel/hooks.h"
#include "vortel/hotkeys.h"
#include "vortel/multiplex.h"
#include "vortel/startup.h"
#include "dos/biosregs.h"
#include "dos/farmem.h"
#include "dos/services.h"

static bool copy_resident(void)
{
    return mux_request(MUX_INSTALL_CHECK) == MUX_INSTALLED;
}

// The status request's answer; AX is MUX_INSTALLED only from a copy that
// knows the request.
static biosregs resident_status(void)
{
    struct biosregs in, st;
    initregs(&in);
    in.ax = MUX_STATUS;
    in.eflags = X86_IF;
    intcall(0x2f, &in, &st);
    return st;
}

// A copy that is on draws again once a start is done with it, whatever
// held the drawing back (a program that switched its cursor off, say).  At
// a console whose output passes the copy's INT 29h hook the start's own
// text did that; redirected, or where DOS writes the console without INT
// 29h, nothing of the text reaches the copy, so the start asks in so many
// words: a switch-on, which for a copy that is on only lets it draw.
void let_resident_draw(void)
{
    biosregs st = resident_status();
    if (st.ax == MUX_INSTALLED && (st.dh & MUX_STATUS_ON))
        mux_request(MUX_ON);
}

// The names of /X into the resident copy: false where no copy answers.
// The answer moves SI past the table only where the copy keeps names.
bool store_resident_names(const uint8_t *table)
{
    if (!copy_resident())
        return false;
    uint8_t copy[MUX_NAMES_BYTES];
    for (uint8_t i = 0; i < MUX_NAMES_BYTES; i++)
        copy[i] = i < MUX_NAMES_MAX * MUX_NAME_CHARS ? table[i] : 0;
    struct biosregs in, out;
    initregs(&in);
    in.ax = MUX_NAMES;
    in.si = (uint16_t)(uint32_t)copy;
    in.eflags = X86_IF;               // and the direction flag clear
    intcall(0x2f, &in, &out);
    if (out.si == in.si)
        print_text("The resident VORTEL was installed without /X and keeps no names.\n");
    return true;
}

// Where the resident copy in segment seg keeps the names of /X, or 0
// where it keeps none: a copy installed with /X has asleep_2f in its table
// of hooks (this build's layout, which the table's entry confirms).
static uint16_t resident_names_at(uint16_t seg)
{
    for (uint16_t row = 0; row < HOOK_COUNT * HOOK_ROW_BYTES; row = (uint16_t)(row + HOOK_ROW_BYTES)) {
        uint16_t at = (uint16_t)((uint16_t)(uint32_t)hook_table + row);
        if (peek8(seg, at) == 0x2f)
            return peek16(seg, (uint16_t)(at + HOOK_ROW_ENTRY)) == (uint16_t)(uint32_t)asleep_2f
                       ? (uint16_t)(uint32_t)asleep_names : 0;
    }
    return 0;
}

static run_status not_resident(void)
{
    print_text("VORTEL is not resident.\n");
    return STATUS_NOT_RESIDENT;
}

// The resident copy's state before a request, for the line that confirms
// it: 1 on, 0 off, -1 not told (a copy that predates the status request).
static int8_t resident_on(void)
{
    biosregs st = resident_status();
    return st.ax != MUX_INSTALLED ? -1 : (st.dh & MUX_STATUS_ON) ? 1 : 0;
}

run_status switch_off_resident(void)
{
    if (!copy_resident())
        return not_resident();
    bool was_off = resident_on() == 0;
    mux_request(MUX_OFF);
    print_text(was_off ? "VORTEL is off already.\n"
                       : "VORTEL switched off; VORTEL /ON brings the animated cursor back.\n");
    return STATUS_DONE;
}

// The switch-on that reports whether drawing resumed; a copy that predates
// it gives its AX back and gets the plain switch-on instead.
run_status switch_on_resident(void)
{
    if (!copy_resident())
        return not_resident();
    bool was_on = resident_on() == 1;
    uint16_t outcome = mux_request(MUX_ON_REPORTED);
    if (outcome == MUX_ON_REPORTED)
        mux_request(MUX_ON);
    else if (outcome == MUX_ON_HARDWARE_CURSOR) {
        print_text("VORTEL switched on, but a later program holds a hook: the normal cursor stays.\n");
        return STATUS_HOOKS_NOT_BACK;
    }
    print_text(was_on ? "VORTEL is on already.\n" : "VORTEL switched on: the animated cursor is back.\n");
    return STATUS_DONE;
}

// The memory control block of the resident block: for a copy that stayed
// with its PSP (loaded high by DOS) the handlers' segment is the PSP, with
// the block's MCB right below it; in a block of its own, upper or
// conventional, the handlers run 6 paragraphs below the block (the image is
// linked at 60h), so its MCB is 5 paragraphs above their segment.  Both
// blocks own themselves.
static uint16_t resident_mcb(uint16_t seg)
{
    const uint16_t candidates[2] = {(uint16_t)(seg - 1), (uint16_t)(seg + 5)};
    for (uint16_t mcb : candidates) {
        uint8_t kind = peek8(mcb, 0);
        if ((kind == 'M' || kind == 'Z') && peek16(mcb, 1) == (uint16_t)(mcb + 1))
            return mcb;
    }
    return 0;
}

// Switching on first puts back the hooks that /OFF takes out, so that the
// removal's test that all five are still ours can pass.  A copy that still
// answers afterwards refused.
run_status remove_resident(void)
{
    if (!copy_resident())
        return not_resident();
    biosregs st = resident_status();
    uint16_t mcb = st.ax == MUX_INSTALLED ? resident_mcb(st.bx) : 0;
    uint32_t bytes = mcb ? (uint32_t)peek16(mcb, 3) * 16 : 0;
    mux_request(MUX_ON);
    mux_request(MUX_REMOVE);
    if (copy_resident()) {
        print_text("Not removed: a program loaded after VORTEL holds its hooks; remove that first.\n");
        return STATUS_NOT_REMOVED;
    }
    if (!bytes) {
        print_text("VORTEL removed.\n");
        return STATUS_DONE;
    }
    print_text("VORTEL removed; ");
    print_bytes(bytes);
    print_text(st.bx >= 0xa000 ? " bytes of upper memory free again.\n"
                               : " bytes of conventional memory free again.\n");
    return STATUS_DONE;
}

// ---- the hotkey -------------------------------------------------------------

// MUX_HOTKEY: the key given for the one the copy listened for.
static uint16_t exchange_hotkey(uint16_t key)
{
    struct biosregs in, out;
    initregs(&in);
    in.ax = MUX_HOTKEY;
    in.cx = key;
    in.eflags = X86_IF;
    intcall(0x2f, &in, &out);
    return out.cx;
}

// The resident copy's key, left as it was (asked, then given back), or
// MUX_HOTKEY_NONE from a copy without one.
static uint16_t resident_hotkey(void)
{
    uint16_t key = exchange_hotkey(MUX_HOTKEY_NONE);
    if (key != MUX_HOTKEY_NONE)
        exchange_hotkey(key);
    return key;
}

static bool hotkey_listens(uint16_t key) { return !((key >> 8) & MUX_HOTKEY_SILENT); }

// The key in words: its label among HOTKEYS, or its make code and shift
// flags where another version chose it.
static void print_hotkey(uint16_t key)
{
    key = (uint16_t)(key & ~(MUX_HOTKEY_SILENT << 8));
    for (const hotkey_choice &k : HOTKEYS)
        if (hotkey_word(k) == key) {
            print_text(k.label);
            return;
        }
    print_text("the key ");
    print_hex((uint8_t)key, 2);
    print_text("h (shifts ");
    print_hex((uint8_t)(key >> 8), 2);
    print_text("h)");
}

static void print_hotkey_listens(uint16_t key)
{
    print_hotkey(key);
    print_text(" switches the animated cursor off and on.\n");
}

static void no_hotkey(void)
{
    print_text("VORTEL was installed without /K: it has no hotkey.\n");
}

void hotkey_to_resident(uint16_t key)
{
    if (!copy_resident())
        return;
    if (exchange_hotkey(MUX_HOTKEY_NONE) == MUX_HOTKEY_NONE) {
        no_hotkey();                    // (which answers any other key with that key)
        return;
    }
    exchange_hotkey(key);
    print_hotkey_listens(key);
}

run_status hotkey_listen_resident(bool listen)
{
    if (!copy_resident())
        return not_resident();
    uint16_t key = exchange_hotkey(MUX_HOTKEY_NONE);
    if (key == MUX_HOTKEY_NONE) {
        no_hotkey();
        return STATUS_DONE;
    }
    key = (uint16_t)(listen ? key & ~(MUX_HOTKEY_SILENT << 8) : key | (MUX_HOTKEY_SILENT << 8));
    exchange_hotkey(key);
    if (listen) {
        print_hotkey_listens(key);
    } else {
        print_hotkey(key);
        print_text(" no longer switches VORTEL; VORTEL /K:ON lets it again.\n");
    }
    return STATUS_DONE;
}

// /S's line on the hotkey, for a copy that has one.
static void print_hotkey_state(uint16_t key)
{
    if (key == MUX_HOTKEY_NONE) {
        return;
    } else if (hotkey_listens(key)) {
        print_text("Hotkey: ");
        print_hotkey_listens(key);
    } else {
        print_text("Hotkey ");
        print_hotkey(key);
        print_text(" silenced (VORTEL /K:ON lets it listen).\n");
    }
}

// ---- /S ---------------------------------------------------------------------

// The hooks in the order /S names them, the hotkey's last, which only a
// copy with a hotkey has (and whose multiplex entry is then the one in
// front of entry_2f).  While switched off, the drawing hooks (29h, 10h
// and 1Ch) are handed back on purpose and are not looked at.
struct hook_entry { uint8_t vec; void (*entry)(void); bool kept_while_off; bool hotkey; };
static constexpr hook_entry hooks[] = {
#define HOOK(vector, entry, saved, bit, slot) {vector, entry, !(bit), (slot) == HOTKEY_SLOT},
#include "vortel/hooks.def"
#undef HOOK
};

// The lines of print_hooks name the hooks in words: they hold while
// hooks.def has these.
constexpr bool kept_while_off_are_2f_and_16(void)
{
    unsigned kept = 0;
    for (const hook_entry &h : hooks)
        if (h.kept_while_off)
            kept += h.vec == 0x2f || h.vec == 0x16 ? 1 : h.hotkey ? 0 : 100;
    return kept == 2;
}
static_assert(sizeof hooks / sizeof hooks[0] == 6 && hooks[5].hotkey, "/S says \"All five hooks\", six with the hotkey's");
static_assert(kept_while_off_are_2f_and_16(), "/S says \"Hooks 2Fh and 16h are on top\" while off (15h too with the hotkey)");

static void print_vector_number(uint8_t vec)
{
    print(" ");
    print_hex(vec, 2);
    print("h");
}

static void print_where(uint16_t seg)
{
    print_text("VORTEL is resident at ");
    print_hex4(seg);
    print_text(seg >= 0xa000 ? "h in upper memory" : "h in conventional memory");
    uint16_t mcb = resident_mcb(seg);
    if (mcb) {
        print_text(", ");
        print_bytes((uint32_t)peek16(mcb, 3) * 16);
        print_text(" bytes");
    }
    print_text(".\n");
}

// Two lines at most, each within LINE_COLUMNS_MAX (options.h): the state and the look, then
// the pace when it is not the default.
static void print_settings(const struct biosregs &st)
{
    print_text(st.dh & MUX_STATUS_ON ? "On" : "Off");
    if (st.cl) {
        print_text(", colour ");
        print_decimal(st.cl);
    } else {
        print_text(", cell colours kept");
    }
    print_text(st.dh & MUX_STATUS_INVERT_OK ? ", block cursor inverts" : ", no inversion");
    print_text(", character ");
    print_decimal(st.dl);
    print_text(", ");
    print_decimal((uint8_t)(st.ch + 1));
    print_text(st.ch ? " frames.\n" : " frame.\n");
    uint8_t idle = (uint8_t)st.si, rate = (uint8_t)(st.si >> 8);
    if (rate > 1) {
        print_text("A frame every ");
        print_decimal(rate);
        print_text(idle ? " ticks; still" : " ticks.\n");
    } else if (idle) {
        print_text("Still");
    }
    if (idle) {
        print_text(" while typing, animated ");
        print_decimal(idle);
        print_text(idle == 1 ? " tick after a key.\n" : " ticks after a key.\n");
    }
}

// The names of /X, where the copy keeps them: one line.
static void print_names(uint16_t seg)
{
    uint16_t off = resident_names_at(seg);
    if (!off)
        return;
    print_text("Asleep while a program of these names runs:");
    bool none = true;
    for (uint8_t n = 0; n < MUX_NAMES_MAX; n++, off = (uint16_t)(off + MUX_NAME_CHARS)) {
        if (peek8(seg, off) == '.')
            continue;
        print_text(none ? " " : ", ");
        none = false;
        for (uint8_t i = 0; i < MUX_NAME_CHARS && peek8(seg, (uint16_t)(off + i)); i++) {
            char c = (char)peek8(seg, (uint16_t)(off + i));
            print(&c, 1);
        }
    }
    print_text(none ? " none.\n" : ".\n");
}

// Which hooks are on top, and what that means for /U.
static void print_hooks(const struct biosregs &st, bool hotkey)
{
    const bool on = st.dh & MUX_STATUS_ON;
    bool all_on_top = true;
    for (const hook_entry &h : hooks) {
        if ((!on && !h.kept_while_off) || (h.hotkey && !hotkey))
            continue;
        farptr_t now = dos_get_vector(h.vec);
        void (*entry)(void) = h.vec == 0x2f && hotkey ? entry_2f_hotkey : h.entry;
        if (now == make_farptr(st.bx, (uint16_t)(uint32_t)entry))
            continue;
        if (h.entry == entry_2f && now == make_farptr(st.bx, (uint16_t)(uint32_t)asleep_2f))
            continue;                   // installed with /X, whose front is the outermost
        if (all_on_top)
            print_text("Hooks not on top:");
        all_on_top = false;
        print_vector_number(h.vec);
    }
    if (all_on_top)
        print_text(on ? hotkey ? "All six hooks are on top: VORTEL can be removed with /U.\n"
                               : "All five hooks are on top: VORTEL can be removed with /U.\n"
                      : hotkey ? "Hooks 2Fh, 16h and 15h are on top (the others are out while off): /U can remove it.\n"
                               : "Hooks 2Fh and 16h are on top (the others are out while off): /U can remove it.\n");
    else
        print_text(" (a program loaded later holds them).\n"
                   "VORTEL cannot be removed with /U until that program is gone.\n");
}

run_status show_status(void)
{
    biosregs st = resident_status();
    if (st.ax != MUX_INSTALLED) {
        if (!copy_resident())
            return not_resident();
        print_text("An older VORTEL is resident; it does not report its state.\n");
        return STATUS_DONE;
    }
    print_where(st.bx);
    print_settings(st);
    print_names(st.bx);
    uint16_t key = resident_hotkey();
    print_hotkey_state(key);
    if (st.di == MUX_STATUS_LAYOUT)
        print_hooks(st, key != MUX_HOTKEY_NONE);
    let_resident_draw();
    return STATUS_DONE;
}
