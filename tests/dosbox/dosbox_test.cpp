// VORTEL and KESTLAN end to end in DOSBox's own DOS and VGA.  The same cases
// build twice: dosbox_tests on the native DOSBox, dosboxx_tests on DOSBox-X
// (the WebAssembly build under node; VK_DOSBOX_X set).  Each test is
// one headless DOSBox session: a batch of commands in [autoexec], and where
// a behaviour needs typing at the real DOS prompt, the resident typist
// (KEYS.COM) types a script and takes snapshots between the keys.  PROBE.COM
// writes what the checks read: the screen, glyphs of plane 2, the BIOS
// cursor, the CRTC cursor registers, the five vectors and the memory chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/builtin_frames.h"
#include "tests/dosbox/dosbox_session.h"
#include "tests/dosbox/probe_dump.h"
#include "tests/dosbox/symbols.h"
#include "tests/support/vortel_texts.h"

namespace vk::dosbox {
namespace {

#if VK_DOSBOX_X
constexpr Backend BACKEND = Backend::dosbox_x;
#else
constexpr Backend BACKEND = Backend::dosbox;
#endif

// The built-in animation as it shows with 16-line characters (DOSBox's VGA
// text mode): the 8-row frames from row BUILTIN_FRAME16_TOP on.
std::vector<Frame16> builtin_frames16()
{
    const uint8_t rows8[BUILTIN_FRAME_COUNT][8] = {BUILTIN_FRAMES(BUILTIN_ROWS8_BRACED)};
    std::vector<Frame16> frames(BUILTIN_FRAME_COUNT);
    for (int f = 0; f < BUILTIN_FRAME_COUNT; f++) {
        frames[f].fill(0);
        for (int r = 0; r < 8; r++)
            frames[f][BUILTIN_FRAME16_TOP + r] = rows8[f][r];
    }
    return frames;
}

// Whether the program's symbol list (NAME.sym, written by the build) has
// every one of `names`, plain or as a mangled C++ function name.
bool symbols_present(const std::string& program, const std::vector<std::string>& names)
{
    std::ifstream sym(std::string(DOS_OUTPUT_DIR) + "/" + program + ".sym");
    std::vector<std::string> symbols;
    std::string addr, name;
    while (sym >> addr >> name)
        symbols.push_back(name);
    for (const auto& n : names) {
        const std::string mangled = std::to_string(n.size()) + n;
        bool found = false;
        for (const auto& s : symbols)
            found = found || s == n || (s.rfind("_Z", 0) == 0 && s.find(mangled) != std::string::npos);
        if (!found)
            return false;
    }
    return true;
}

// The blocks below 640 KB, as segment, owner and size.
std::vector<std::array<unsigned, 3>> conventional_blocks(const ProbeDump& d)
{
    std::vector<std::array<unsigned, 3>> out;
    for (const auto& b : d.memory)
        if (b.segment < 0xA000)
            out.push_back({b.segment, b.owner, b.paragraphs});
    return out;
}

// Both chains, neighbouring free blocks taken as one: DOSBox's DOS, like
// others, joins them only at its next allocation.
std::vector<std::array<unsigned, 3>> all_blocks(const ProbeDump& d)
{
    std::vector<std::array<unsigned, 3>> out;
    for (const auto& b : d.memory) {
        if (b.owner == 0 && !out.empty() && out.back()[1] == 0 && out.back()[0] + out.back()[2] + 1 == b.segment)
            out.back()[2] += b.paragraphs + 1;
        else
            out.push_back({b.segment, b.owner, b.paragraphs});
    }
    return out;
}

// The blocks in use that carry `name` (a freed block keeps its name).
std::vector<MemoryBlock> owned_blocks_named(const ProbeDump& d, const std::string& name)
{
    std::vector<MemoryBlock> out;
    for (const auto& b : d.blocks_named(name))
        if (b.owner != 0)
            out.push_back(b);
    return out;
}

class DosboxTest : public ::testing::Test {
 protected:
    void SetUp() override
    {
        if (!backend_installed(BACKEND))
            GTEST_SKIP() << (BACKEND == Backend::dosbox
                                 ? "dosbox is not installed (scripts/setup.sh installs it)"
                                 : "node or the npm package emulators is missing (scripts/setup.sh)");
        if (!symbols_present("VORTEL", {"entry_10", "entry_16", "entry_1c", "entry_29", "entry_2f"}))
            GTEST_SKIP() << "VORTEL.COM has no hooks built in yet";
        session_ = std::make_unique<Session>(
            ::testing::UnitTest::GetInstance()->current_test_info()->name(), BACKEND);
        for (const char* p : {"VORTEL", "KESTLAN", "PROBE", "KEYS", "TICKS", "WINSIM", "GUEST", "BESIDE"})
            session_->add_program(p);
    }

    // Runs the session; a DOSBox that has to be killed fails the test.
    void run(const std::vector<std::string>& commands, bool typed_exit = false)
    {
        auto r = session_->run(commands, 30, !typed_exit);
        ASSERT_TRUE(r.exited) << "DOSBox did not finish within the bound; its log:\n" << session_->log();
    }

    // Writes `lines` as the batch file `name` (CR LF) and runs it with CALL.
    void run_batch(const std::string& name, const std::vector<std::string>& lines)
    {
        std::string text;
        for (const auto& line : lines)
            text += line + "\r\n";
        session_->add_file(name, text);
        run({"CALL " + name});
    }

    // The typed keys that end a session at the prompt.  DOSBox-X's shell
    // drops the key typed while it is still busy with the command before
    // (a program, or DIR on a loaded machine): blanks first, which the prompt
    // takes or loses alike.  The scripts put one blank before each command
    // that follows another for the same reason.
    static std::string typed_exit()
    {
        return BACKEND == Backend::dosbox ? "EXIT^M" : "~~__ECHO_" + std::string(END_MARKER) + "^M";
    }

    ProbeDump probe(const std::string& dos_name)
    {
        if (!session_->has_file(dos_name))
            throw std::runtime_error(dos_name + " was not written; DOSBox log:\n" + session_->log());
        return parse_probe_dump(session_->file(dos_name));
    }

    // The segment of the one resident VORTEL, from the memory chain: its
    // block of its own holds the image from _image_base on, so its hooks'
    // segment lies that many paragraphs below the block.
    static uint16_t vortel_segment(const ProbeDump& d)
    {
        auto blocks = d.blocks_named("VORTEL");
        EXPECT_EQ(blocks.size(), 1u) << "resident copies of VORTEL";
        const unsigned base = symbol_value("VORTEL", "_image_base");
        return blocks.empty() ? 0 : uint16_t(blocks[0].owner - base / 16);
    }

    // Cells holding FFh, the drawn cursor's code, leaving out VORTEL's banner
    // lines (the banner shows the remap character beside the name).
    static std::vector<unsigned> cursor_cells(const Snapshot& s)
    {
        std::vector<unsigned> cells;
        for (unsigned cell : s.cells_holding(0xFF))
            if (s.text(cell / 80).find(kNameAndVersion) == std::string::npos)
                cells.push_back(cell);
        return cells;
    }

    static void expect_hooked(const Snapshot& s, uint16_t seg, std::vector<unsigned> vectors)
    {
        for (unsigned v : vectors)
            EXPECT_EQ(s.vector_segment(v), seg) << "INT " << std::hex << v << "h in " << s.label;
    }

    std::unique_ptr<Session> session_;
};

constexpr unsigned ALL_VECTORS[] = {0x10, 0x16, 0x1c, 0x29, 0x2f};

// LINES.TXT for the cases that fill the screen first: "line 1" to "line 30".
std::string thirty_lines()
{
    std::string lines;
    for (int i = 1; i <= 30; i++)
        lines += "line " + std::to_string(i) + "\r\n";
    return lines;
}

// DIR's lines with their dates and clock times (12-25-2026, 17:05) blanked:
// two sessions a few seconds apart can list them a minute (or a day) apart.
// The files' own times are set alike, but the "." and ".." lines carry the
// folder's, and on DOSBox-X the files reach C: only when the emulator starts.
std::string without_clock_times(std::string line)
{
    auto digit = [&](size_t i) { return i < line.size() && std::isdigit((unsigned char)line[i]); };
    for (size_t i = 1; i + 1 < line.size(); i++) {
        const bool time = line[i] == ':' && digit(i - 1) && digit(i + 1) && digit(i + 2);
        const bool date = (line[i] == '-' || line[i] == '/' || line[i] == '.') && digit(i - 1) && digit(i + 1);
        if (!time && !date)
            continue;
        for (size_t j = i - 1; j != size_t(-1) && digit(j); j--)
            line[j] = '#';
        for (size_t j = i + 1; digit(j); j++)
            line[j] = '#';
    }
    return line;
}

// Typed at the real prompt: "REM XY", Left (snapshots K1, K2 a tick apart),
// Left again (K3), Enter (K4).
TEST_F(DosboxTest, InstallsAndAnimatesOverTypedCharacters)
{
    run({"PROBE B.TXT",
         "KEYS 255 88 89 REM_XY^L#~#^L#^M#_PROBE_T.TXT^M" + typed_exit(),
         "VORTEL",
         "IF ERRORLEVEL 1 ECHO NONZERO> STATUS.TXT"},
        true);
    // (DOSBox creates the redirection's file even when the IF fails.)
    EXPECT_EQ(session_->file("STATUS.TXT"), "") << "installing run ended with a non-zero status";
    ProbeDump d = probe("T.TXT");
    ASSERT_EQ(d.typed_count(), 4u);
    const uint16_t seg = vortel_segment(d);
    const auto frames = builtin_frames16();

    // Left from the end of the line: the cursor stands on the typed Y.
    const Snapshot& k1 = d.typed(1);
    const unsigned row = k1.cursor_row, y_col = k1.cursor_col;
    expect_hooked(k1, seg, {0x10, 0x16, 0x1c, 0x29, 0x2f});
    EXPECT_TRUE(k1.hardware_cursor_hidden());
    EXPECT_EQ(k1.text(row).substr(0, 9), "C:\\>REM X");
    EXPECT_EQ(y_col, 9u);
    EXPECT_EQ(cursor_cells(k1), std::vector<unsigned>{row * 80 + y_col});
    int f1 = frame_shown(k1.glyph(0xFF), k1.glyph('Y'), frames);
    EXPECT_GE(f1, 0) << "glyph FFh is not a built-in frame over Y";

    // A few ticks later, same place: the animation moved on one frame a tick.
    const Snapshot& k2 = d.typed(2);
    int f2 = frame_shown(k2.glyph(0xFF), k2.glyph('Y'), frames);
    ASSERT_GE(f2, 0);
    unsigned elapsed = uint16_t(k2.ticks - k1.ticks);
    EXPECT_GT(elapsed, 0u);
    EXPECT_EQ((f2 - f1 + 6) % 6, int(elapsed % 6)) << "frames " << f1 << " -> " << f2;

    // Left again: Y comes back, the cursor covers X.
    const Snapshot& k3 = d.typed(3);
    EXPECT_EQ(k3.ch(row, y_col), 'Y');
    EXPECT_EQ(cursor_cells(k3), std::vector<unsigned>{row * 80 + y_col - 1});
    EXPECT_GE(frame_shown(k3.glyph(0xFF), k3.glyph('X'), frames), 0);

    // Enter: the line is whole again and the cursor is at the next prompt.
    const Snapshot& k4 = d.typed(4);
    EXPECT_EQ(k4.text(row), "C:\\>REM XY");
    EXPECT_GT(k4.cursor_row, row);
    EXPECT_EQ(cursor_cells(k4), std::vector<unsigned>{k4.cursor_row * 80 + k4.cursor_col});

    // Before VORTEL none of the five vectors was in its segment.
    ProbeDump before = probe("B.TXT");
    for (unsigned v : ALL_VECTORS)
        EXPECT_NE(before.live().vector_segment(v), seg);
}

TEST_F(DosboxTest, OffOnAndRemoveGiveTheMemoryBackExactly)
{
    run({"PROBE M0.TXT 255 32",
         "VORTEL", "TICKS 3", "PROBE M1.TXT 255 32",
         "VORTEL /OFF", "TICKS 2", "PROBE M2.TXT 255 32", "TICKS 3", "PROBE M3.TXT 255 32",
         "VORTEL /ON", "TICKS 3", "PROBE M4.TXT 255 32",
         "VORTEL /U", "PROBE M5.TXT 255 32"});
    ProbeDump m0 = probe("M0.TXT"), m1 = probe("M1.TXT"), m2 = probe("M2.TXT"), m3 = probe("M3.TXT"),
              m4 = probe("M4.TXT"), m5 = probe("M5.TXT");
    const auto frames = builtin_frames16();
    const uint16_t seg = vortel_segment(m1);

    // Installed: hooked, drawing over the blank where the batch left the cursor.
    expect_hooked(m1.live(), seg, {0x10, 0x16, 0x1c, 0x29, 0x2f});
    EXPECT_LT(m1.available, m0.available);
    EXPECT_EQ(m1.live().ch_at_cursor(), 0xFF);
    EXPECT_GE(frame_shown(m1.live().glyph(0xFF), m1.live().glyph(' '), frames), 0);

    // /OFF: video, console and tick hooks out, hardware cursor back, no animation.
    for (unsigned v : {0x10u, 0x1cu, 0x29u})
        EXPECT_EQ(m2.live().vectors.at(v), m0.live().vectors.at(v)) << "INT " << std::hex << v << "h";
    expect_hooked(m2.live(), seg, {0x16, 0x2f});
    EXPECT_FALSE(m2.live().hardware_cursor_hidden());
    EXPECT_GE(uint16_t(m3.live().ticks - m2.live().ticks), 3u);
    EXPECT_EQ(m2.live().glyph(0xFF), m3.live().glyph(0xFF));

    // /ON: hooked again, drawing again, hardware cursor hidden again.
    expect_hooked(m4.live(), seg, {0x10, 0x16, 0x1c, 0x29, 0x2f});
    EXPECT_TRUE(m4.live().hardware_cursor_hidden());
    EXPECT_EQ(m4.live().ch_at_cursor(), 0xFF);
    EXPECT_GE(frame_shown(m4.live().glyph(0xFF), m4.live().glyph(' '), frames), 0);

    // /U: every vector and every paragraph as before installation.
    EXPECT_EQ(m5.live().vectors, m0.live().vectors);
    EXPECT_EQ(m5.available, m0.available) << "paragraphs";
    EXPECT_TRUE(m5.blocks_named("VORTEL").empty());
    EXPECT_FALSE(m5.live().hardware_cursor_hidden());
}

// "/C:" at installation and on a second start.  DOSBox's prompt echoes typed
// characters past the INT 29h and INT 10h vectors and keeps the cell's
// attribute, so there the typed text takes on the cursor colour (on a PC's
// DOS, VORTEL's console hook gives the cell its colour back first).
// DOSBox-X's prompt echoes through the INT 10h vector (teletype, which also
// keeps the attribute) and never through INT 29h: the same colours.
TEST_F(DosboxTest, ColourOptionColoursTheCursorCell)
{
    run({"VORTEL /C:4", "TICKS 3", "PROBE C0.TXT",
         "VORTEL /C:12",
         "KEYS REM_AB#^M_PROBE_C1.TXT^M" + typed_exit()},
        true);
    const Snapshot& installed = probe("C0.TXT").live();
    EXPECT_EQ(installed.ch_at_cursor(), 0xFF);
    EXPECT_EQ(installed.attr(installed.cursor_row, installed.cursor_col), 0x04);

    ProbeDump c1 = probe("C1.TXT");
    ASSERT_EQ(c1.typed_count(), 1u);
    const Snapshot& typed = c1.typed(1);
    const unsigned row = typed.cursor_row, col = typed.cursor_col;
    EXPECT_EQ(typed.ch(row, col), 0xFF);
    EXPECT_EQ(typed.attr(row, col), 0x0C) << "colour of the second start";
    ASSERT_EQ(typed.text(row).substr(0, 10), "C:\\>REM AB");
    // DOSBox's echo keeps the cell's attribute: the cursor colour leaves
    // each cell with the cursor.
    for (unsigned c = 4; c < col; c++)
        EXPECT_EQ(typed.attr(row, c), 0x07) << "column " << c;
}

TEST_F(DosboxTest, SecondStartTakesTheFramesOfAFileKestlanWrote)
{
    if (!symbols_present("KESTLAN", {"remap"}))
        GTEST_SKIP() << "KESTLAN.COM has no editor built in yet";
    // Two frames: a hollow box and a bar, 16 rows then 8 rows each.
    const std::vector<Frame16> frames16 = {
        {0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF},
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3C, 0x3C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
    const std::vector<std::array<uint8_t, 8>> frames8 = {
        {0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF}, {0x00, 0x00, 0x00, 0x3C, 0x3C, 0x00, 0x00, 0x00}};
    std::ostringstream input;
    std::string expected(1, char(2));
    input << "MY.CUR\r\n2\r\n";
    for (const auto& f : frames16)
        for (uint8_t b : f) {
            input << unsigned(b) << "\r\n";
            expected += char(b);
        }
    for (const auto& f : frames8)
        for (uint8_t b : f) {
            input << unsigned(b) << "\r\n";
            expected += char(b);
        }
    session_->add_file("KIN.TXT", input.str());
    session_->add_file("MY.CUR", "an older file, replaced through MY.$$$");

    run({"KESTLAN < KIN.TXT", "VORTEL", "TICKS 3",
         "VORTEL MY.CUR", "TICKS 3", "PROBE K1.TXT 255 32", "TICKS 1", "PROBE K2.TXT 255 32"});
    EXPECT_EQ(session_->file("MY.CUR"), expected) << "cursor file bytes";
    EXPECT_FALSE(session_->has_file("MY.$$$")) << "the temporary file is renamed, not left";

    ProbeDump k1 = probe("K1.TXT"), k2 = probe("K2.TXT");
    vortel_segment(k2);    // still one resident copy
    int f1 = frame_shown(k1.live().glyph(0xFF), k1.live().glyph(' '), frames16);
    int f2 = frame_shown(k2.live().glyph(0xFF), k2.live().glyph(' '), frames16);
    ASSERT_GE(f1, 0) << "glyph FFh is not a frame of the file";
    ASSERT_GE(f2, 0);
    EXPECT_EQ((f2 - f1 + 2) % 2, int(uint16_t(k2.live().ticks - k1.live().ticks) % 2));
}

// A DOS device's name is no cursor file: VORTEL and KESTLAN would read the
// keyboard as its bytes (and wait); both refuse it at once with their
// status, and a batch file goes on.
TEST_F(DosboxTest, DeviceNamesAreRefusedWithoutWaiting)
{
    const std::vector<std::string> batch = {
        "@ECHO OFF",
        "VORTEL CON.CUR",
        "IF ERRORLEVEL 3 GOTO WRONG",
        "IF NOT ERRORLEVEL 2 GOTO WRONG",
        "ECHO VORTEL refused CON.CUR>> OUT.TXT",
        "KESTLAN CON",
        "IF ERRORLEVEL 7 GOTO WRONG",
        "IF NOT ERRORLEVEL 6 GOTO WRONG",
        "ECHO KESTLAN refused CON>> OUT.TXT",
        "GOTO END",
        ":WRONG",
        "ECHO wrong>> OUT.TXT",
        ":END",
    };
    run_batch("DEVICES.BAT", batch);
    EXPECT_EQ(session_->file("OUT.TXT"), "VORTEL refused CON.CUR\r\nKESTLAN refused CON\r\n");
}

TEST_F(DosboxTest, QuestionMarkShowsTheUsageTextAndInstallsNothing)
{
    run({"PROBE U0.TXT", "CLS", "VORTEL /?", "PROBE U1.TXT"});
    ProbeDump u0 = probe("U0.TXT"), u1 = probe("U1.TXT");
    const Snapshot& s = u1.live();
    // From the syntax line on (the text starts with an empty line), as
    // VORTEL.COM prints it on the simulated PC.
    std::vector<std::string> usage = console_lines(usage_as_printed());
    usage.erase(usage.begin());
    unsigned first = 0;
    while (first < 25 && s.text(first) != usage[0])
        first++;
    ASSERT_LT(first + usage.size(), 25u) << "syntax line not on the screen";
    ASSERT_GE(first, 1u);
    EXPECT_EQ(s.text(first - 1), "");
    for (unsigned i = 0; i < usage.size(); i++)
        EXPECT_EQ(s.text(first + i), usage[i]) << "usage line " << i;
    EXPECT_EQ(s.text(1).substr(0, kNameAndVersion.size() + 2), "\xFF" + kNameAndVersion + "\xFF") << "banner";

    EXPECT_EQ(s.vectors, u0.live().vectors);
    EXPECT_EQ(u1.available, u0.available);
}

// A batch file that branches on VORTEL's exit statuses as a user's would:
// nothing resident (5), installed although a named file is missing (2),
// the status query (0), a removal refused while GUEST sits on INT 10h (6).
// Each branch taken leaves one line in OUT.TXT; a wrong status leaves
// "wrong" and stops.
TEST_F(DosboxTest, BatchFileBranchesOnTheExitStatuses)
{
    session_->add_program("GUEST");
    const std::vector<std::string> batch = {
        "@ECHO OFF",
        "VORTEL /S",
        "IF ERRORLEVEL 6 GOTO WRONG",
        "IF ERRORLEVEL 5 GOTO NONE",
        "GOTO WRONG",
        ":NONE",
        "ECHO not resident>> OUT.TXT",
        "VORTEL /OFF",
        "IF NOT ERRORLEVEL 5 GOTO WRONG",
        "VORTEL /U",
        "IF NOT ERRORLEVEL 5 GOTO WRONG",
        "ECHO nothing to switch off or remove>> OUT.TXT",
        "VORTEL NONE.CUR",
        "IF ERRORLEVEL 3 GOTO WRONG",
        "IF NOT ERRORLEVEL 2 GOTO WRONG",
        "ECHO installed without NONE.CUR>> OUT.TXT",
        "VORTEL /S",
        "IF ERRORLEVEL 1 GOTO WRONG",
        "ECHO status shown>> OUT.TXT",
        "GUEST 10",
        "VORTEL /U",
        "IF ERRORLEVEL 7 GOTO WRONG",
        "IF ERRORLEVEL 6 GOTO STAYS",
        "GOTO WRONG",
        ":STAYS",
        "ECHO removal refused>> OUT.TXT",
        "PROBE S.TXT",
        "GOTO END",
        ":WRONG",
        "ECHO wrong>> OUT.TXT",
        ":END",
    };
    run_batch("STATUS.BAT", batch);
    EXPECT_EQ(session_->file("OUT.TXT"),
              "not resident\r\nnothing to switch off or remove\r\ninstalled without NONE.CUR\r\n"
              "status shown\r\nremoval refused\r\n");

    // The refusal's line is on the screen, after the last banner.
    const Snapshot& s = probe("S.TXT").live();
    unsigned row = s.cursor_row;
    ASSERT_GE(row, 1u);
    EXPECT_EQ(s.text(row - 1), "Not removed: a program loaded after VORTEL holds its hooks; remove that first.");
}

TEST_F(DosboxTest, RefusesToRunUnderWindows)
{
    run({"WINSIM", "PROBE W0.TXT", "CLS", "VORTEL", "PROBE W1.TXT"});
    ProbeDump w0 = probe("W0.TXT"), w1 = probe("W1.TXT");
    const Snapshot& s = w1.live();
    EXPECT_EQ(s.text(1).substr(0, kNameAndVersion.size() + 2), "\xFF" + kNameAndVersion + "\xFF") << "banner";
    EXPECT_EQ(s.text(3), "VORTEL does not run under Windows.");
    EXPECT_TRUE(s.hardware_cursor_hidden()) << "the cursor is hidden before the check";
    EXPECT_EQ(s.vectors, w0.live().vectors);
    EXPECT_EQ(w1.available, w0.available);
    EXPECT_TRUE(w1.blocks_named("VORTEL").empty());
}

// `VORTEL > NUL` in AUTOEXEC.BAT: installed without a word on the screen,
// drawing; `VORTEL /S > S.TXT` puts the status into the file and leaves the
// screen alone too; the copy goes on drawing after it.
TEST_F(DosboxTest, RedirectedOutputLeavesTheScreenAndReachesTheFile)
{
    run({"CLS", "ECHO before", "PROBE R0.TXT", "VORTEL > NUL", "TICKS 3", "PROBE R1.TXT 255",
         "VORTEL /S > S.TXT", "TICKS 3", "PROBE R2.TXT 255"});
    ProbeDump r0 = probe("R0.TXT"), r1 = probe("R1.TXT"), r2 = probe("R2.TXT");
    for (const ProbeDump* d : {&r1, &r2}) {
        const Snapshot& s = d->live();
        EXPECT_EQ(s.cursor_row, r0.live().cursor_row);
        EXPECT_EQ(s.cursor_col, r0.live().cursor_col);
        EXPECT_EQ(cursor_cells(s), std::vector<unsigned>{s.cursor_row * 80 + s.cursor_col}) << s.label;
        for (unsigned row = 0; row < 25; row++)
            if (row != s.cursor_row)
                EXPECT_EQ(s.text(row), r0.live().text(row)) << "row " << row;
    }
    EXPECT_EQ(r0.live().text(0), "before");
    const std::string status = session_->file("S.TXT");
    EXPECT_EQ(status.substr(0, kBanner.size()), kBanner);
    EXPECT_NE(status.find("\r\nOn, cell colours kept, block cursor inverts, character 255, 6 frames.\r\n"),
              std::string::npos) << status;
    EXPECT_NE(status.find("All five hooks are on top"), std::string::npos) << status;
}

// DOSBox's CLS is a mode set (INT 10h AX=0003h), which shows the hardware
// cursor again: VORTEL hides it again and draws one cursor.
TEST_F(DosboxTest, ClsLeavesOneCursorAndTheHardwareCursorHidden)
{
    run({"VORTEL", "TICKS 3", "CLS", "TICKS 3", "PROBE C.TXT 255"});
    const ProbeDump d = probe("C.TXT");
    const Snapshot& s = d.live();
    EXPECT_TRUE(s.hardware_cursor_hidden()) << std::hex << "BDA shape " << s.bda_cursor_shape << ", CRTC "
                                            << s.crtc_cursor_start << "/" << s.crtc_cursor_end;
    EXPECT_EQ(cursor_cells(s), std::vector<unsigned>{s.cursor_row * 80 + s.cursor_col});
}

// At the bottom row, quick Enters and a DIR scroll the screen under VORTEL
// (DOSBox's shell writes its line feeds past INT 10h and 29h), often two
// rows or more between ticks.  Afterwards exactly one cell holds FFh, the
// cursor's, and every other cell is what the same session shows without
// VORTEL.
TEST_F(DosboxTest, QuickEntersAndAScrollingDirLeaveOneCursorCharacter)
{
    const std::string lines = thirty_lines();
    // The blank after DIR is typed while DIR runs and taken only by the
    // prompt after it, so the snapshot waits for DIR however long it takes
    // (the emulators' ticks are real time: on a loaded machine DIR outlasted
    // four pauses).  The pauses stay for DOSBox-X, whose shell may drop a key
    // typed while it is busy.
    const std::string keys = "KEYS 255 ^M^M^M^M^M^M^M^M^M^M^M^MDIR^M_~~~~#_PROBE_S.TXT^M" + typed_exit();
    auto session = [&](bool with_vortel) {
        session_->add_file("LINES.TXT", lines);
        // Same times in both sessions, so that DIR lists the same lines.
        for (const auto& f : std::filesystem::directory_iterator(session_->folder() + "/c"))
            std::filesystem::last_write_time(f.path(), std::filesystem::file_time_type{});
        std::vector<std::string> commands = {keys};
        if (with_vortel)
            commands.push_back("VORTEL");
        commands.insert(commands.end(), {"CLS", "TYPE LINES.TXT"});
        run(commands, true);
        ProbeDump d = probe("S.TXT");
        EXPECT_EQ(d.typed_count(), 1u);
        return d.typed_count() ? d.typed(1) : Snapshot{};
    };
    const Snapshot with = session(true);
    session_ = std::make_unique<Session>("QuickEntersWithoutVortel", BACKEND);
    for (const char* p : {"PROBE", "KEYS", "TICKS", "VORTEL", "KESTLAN", "WINSIM", "GUEST", "BESIDE"})
        session_->add_program(p);
    const Snapshot without = session(false);
    ASSERT_FALSE(with.screen.empty());
    ASSERT_FALSE(without.screen.empty());

    const unsigned cursor = with.cursor_row * 80 + with.cursor_col;
    EXPECT_EQ(with.cursor_row, 24u);
    EXPECT_EQ(with.cells_holding(0xFF), std::vector<unsigned>{cursor});
    for (unsigned row = 0; row < 25; row++) {
        std::string a = with.text(row), b = without.text(row);
        if (row == with.cursor_row && with.cursor_col < a.size())
            a[with.cursor_col] = with.cursor_col < b.size() ? b[with.cursor_col] : ' ';
        while (!a.empty() && (a.back() == ' ' || a.back() == '\0'))
            a.pop_back();
        EXPECT_EQ(without_clock_times(a), without_clock_times(b)) << "row " << row;
    }
}

// BESIDE.COM's `commands` (tests/dosprogs/beside.cpp) in DOSBox's own DOS
// and VGA, after a screen full of lines, in a session with VORTEL `options`
// resident and in the same session without it: afterwards the screens agree
// in every cell, character and attribute, but the cursor's, which holds FFh;
// and the hardware cursor is hidden.  Each session ends when DOSBox has run
// the last command, PROBE's snapshot.
struct BesideCase {
  const char* name;
  const char* options;
  std::vector<std::string> commands;
};

void expect_beside_like_without_vortel(const BesideCase& c, double timeout_seconds = 30)
{
    SCOPED_TRACE(testing::Message() << "BESIDE " << c.name << ", VORTEL " << c.options);
    auto session = [&](bool with_vortel) {
        Session s(std::string("Beside") + c.name + (with_vortel ? "With" : "Without"), BACKEND);
        for (const char* p : {"PROBE", "TICKS", "VORTEL", "BESIDE"})
            s.add_program(p);
        s.add_file("LINES.TXT", thirty_lines());
        std::vector<std::string> commands;
        if (with_vortel)
            commands.push_back(std::string("VORTEL ") + c.options);
        commands.insert(commands.end(), {"CLS", "TYPE LINES.TXT", "TICKS 3"});
        commands.insert(commands.end(), c.commands.begin(), c.commands.end());
        commands.insert(commands.end(), {"TICKS 3", "PROBE S.TXT"});
        const auto r = s.run(commands, timeout_seconds);
        EXPECT_TRUE(r.exited) << "DOSBox did not finish within the bound; its log:\n" << s.log();
        if (!s.has_file("S.TXT"))
            throw std::runtime_error("S.TXT was not written; DOSBox log:\n" + s.log());
        return parse_probe_dump(s.file("S.TXT")).live();
    };
    const Snapshot with = session(true), without = session(false);
    ASSERT_EQ(with.cursor_row, without.cursor_row);
    ASSERT_EQ(with.cursor_col, without.cursor_col);
    const unsigned cursor = with.cursor_row * 80 + with.cursor_col;
    std::vector<unsigned> ff = without.cells_holding(0xFF);   // a program's own, and the cursor's
    if (with.cursor_row < 25 && with.cursor_col < 80)          // (none drawn for a cursor off the screen)
        ff.insert(std::upper_bound(ff.begin(), ff.end(), cursor), cursor);
    EXPECT_EQ(with.cells_holding(0xFF), ff);
    EXPECT_TRUE(with.hardware_cursor_hidden()) << "two cursors";
    for (unsigned cell = 0; cell < 25 * 80; cell++)
        if (cell != cursor) {
            const unsigned row = cell / 80, col = cell % 80;
            EXPECT_EQ(with.ch(row, col), without.ch(row, col)) << "row " << row << " col " << col;
            EXPECT_EQ(with.attr(row, col), without.attr(row, col)) << "row " << row << " col " << col;
        }
}

// The screen work of real programs, one word each.
TEST_F(DosboxTest, ProgramsBesideVortelLeaveTheScreenAsWithoutIt)
{
    const BesideCase cases[] = {
        {"ED", "", {"ECHO editor", "BESIDE ED", "ECHO back"}},
        {"POPUP", "", {"BESIDE POPUP"}},
        {"READ", "/C:14", {"BESIDE READ"}},
        {"FF", "", {"BESIDE FF"}},
        {"ECHO", "/C:14", {"BESIDE ECHO"}},
        {"PAGE1", "", {"BESIDE PAGE1"}},
        {"TALL", "", {"TYPE LINES.TXT", "BESIDE TALL"}},
        {"TALL after DIR", "", {"DIR /W", "BESIDE TALL"}},  // (/W: no times, which the sessions differ in)
    };
    for (const BesideCase& c : cases)
        expect_beside_like_without_vortel(c);
}

// Sessions at the scale of real editors: a copy of the screen put back
// after 10,000 cursor moves, with a tick after every 100 (the copied cell
// left by the line end that ECHO. prints, as a shell's next prompt leaves
// it), and three copies in one another put back in turn, the cursor left on
// the line below.  Both start on row 1, under ECHO's line.
TEST_F(DosboxTest, SessionsAtScaleBesideVortelLeaveTheScreenAsWithoutIt)
{
    const BesideCase cases[] = {
        {"EDM 10000 100", "", {"CLS", "ECHO editor", "BESIDE EDM 10000 100", "ECHO."}},
        // No CLS right before: the cell it clears under the cursor takes one of the two entries for copies
        // of other programs (docs/vortel.md, "Beside other programs"), and nesting needs both.
        {"NEST 2000 50 NL", "", {"ECHO nested", "BESIDE NEST 2000 50 NL"}},
    };
    for (const BesideCase& c : cases)
        expect_beside_like_without_vortel(c, 90);
}

// Typed at the prompt: DIR scrolls the bottom rows past the BIOS, then a
// program switches to 50 lines (INT 10h AX=1112h) right away; afterwards
// only the cursor's cell holds FFh.
TEST_F(DosboxTest, FiftyLinesRightAfterDirLeaveNoCursorBehind)
{
    const std::string lines = thirty_lines();
    session_->add_file("LINES.TXT", lines);
    // Each blank is typed while the command before it runs and is taken only
    // by the prompt after it, so that neither BESIDE nor the snapshot comes
    // before the program ahead of it has ended, however loaded the machine
    // (DOSBox-X's shell may drop a key typed while it is busy: the pauses).
    run({"KEYS 255 DIR^M_~~~~BESIDE_TALL^M_~~~~#_PROBE_S.TXT^M" + typed_exit(), "VORTEL", "CLS", "TYPE LINES.TXT"},
        true);
    const ProbeDump d = probe("S.TXT");
    ASSERT_EQ(d.typed_count(), 1u);
    const Snapshot& s = d.typed(1);
    EXPECT_EQ(s.char_height, 8u);
    // The probe reads the first 25 rows; the cursor may stand below them.
    std::vector<unsigned> cursor;
    if (s.cursor_row < 25)
        cursor.push_back(s.cursor_row * 80 + s.cursor_col);
    EXPECT_EQ(cursor_cells(s), cursor);
}

// KESTLAN's editor typed at the prompt on 50 lines, after a TYPE that
// filled them, and left at once with Esc: it gives back the DOS screen it
// kept in the text memory beside the visible page.  The two snapshots,
// before the command and after it, differ by the two rows that the
// command's line end and the next prompt scroll away.
TEST_F(DosboxTest, EditorOnFiftyLinesGivesTheDosScreenBack)
{
    std::string lines;
    for (int i = 1; i <= 60; i++)
        lines += "line " + std::to_string(i) + " " + std::string(size_t(i % 40), char('a' + i % 26)) + "\r\n";
    session_->add_file("L.TXT", lines);
    run({"KEYS 255 BESIDE_TALL^M_~~~~TYPE_L.TXT^M_~~~~#KESTLAN_MY.CUR^M^[_~~~~#_PROBE_S.TXT^M" + typed_exit(),
         "VORTEL", "CLS"},
        true);
    const ProbeDump d = probe("S.TXT");
    ASSERT_EQ(d.typed_count(), 2u);
    const Snapshot &before = d.typed(1), &after = d.typed(2);
    EXPECT_EQ(before.char_height, 8u);
    for (unsigned row = 0; row + 2 < 25; row++) {
        EXPECT_EQ(after.text(row), before.text(row + 2)) << "row " << row;
        for (unsigned col = 0; col < 80; col++)
            EXPECT_EQ(after.attr(row, col), before.attr(row + 2, col)) << "row " << row << " col " << col;
    }
}

// VORTEL /S typed at the prompt on the bottom row of a full screen: its
// lines scroll the screen while the resident copy is asked for its state.
// Afterwards only the cursor's cell holds FFh besides the banner's two
// marks, which stand beside the name as printed.  The blank after the Enter
// holds the snapshot back until the prompt has come.
TEST_F(DosboxTest, StatusAtAFullScreenLeavesOneCursorAndTheBannerWhole)
{
    const std::string lines = thirty_lines();
    session_->add_file("LINES.TXT", lines);
    run({"KEYS 255 VORTEL_/S~~^M_~~~~#_PROBE_S.TXT^M" + typed_exit(), "VORTEL", "CLS", "TYPE LINES.TXT"}, true);
    const ProbeDump d = probe("S.TXT");
    ASSERT_EQ(d.typed_count(), 1u);
    const Snapshot& s = d.typed(1);
    EXPECT_EQ(cursor_cells(s), std::vector<unsigned>{s.cursor_row * 80 + s.cursor_col});
    unsigned banners = 0;
    for (unsigned row = 0; row < 25; row++)
        if (s.text(row).find(kNameAndVersion) != std::string::npos) {
            banners++;
            EXPECT_EQ(s.text(row).substr(0, kNameAndVersion.size() + 2), "\xFF" + kNameAndVersion + "\xFF")
                << "row " << row;
        }
    EXPECT_EQ(banners, 1u);
}

// VORTEL /X:EDITLIKE, then a program of that name typed at the prompt (the
// suite's TICKS.COM under that name, waiting 40 ticks): while it runs no
// cell holds the cursor character and the hardware cursor shows, DOSBox's
// own DOS having named the program's memory block; once it has ended, the
// drawn cursor is back at the prompt, where the blank typed meanwhile
// waited for the prompt to take it.
TEST_F(DosboxTest, AsleepWhileANamedProgramRunsThenDrawnAgainAtThePrompt)
{
    std::ifstream ticks(std::string(DOS_OUTPUT_DIR) + "/TICKS.COM", std::ios::binary);
    session_->add_file("EDITLIKE.COM", std::string(std::istreambuf_iterator<char>(ticks), {}));
    run({"KEYS 255 EDITLIKE_40^M~~~~#_~~~~#_PROBE_S.TXT^M" + typed_exit(), "VORTEL /X:EDITLIKE", "CLS"}, true);
    const ProbeDump d = probe("S.TXT");
    ASSERT_EQ(d.typed_count(), 2u);
    const Snapshot &inside = d.typed(1), &after = d.typed(2);
    EXPECT_EQ(cursor_cells(inside), std::vector<unsigned>{}) << "a cell holds FFh while EDITLIKE runs";
    EXPECT_FALSE(inside.hardware_cursor_hidden()) << std::hex << "BDA shape " << inside.bda_cursor_shape
                                                  << ", CRTC " << inside.crtc_cursor_start << "/"
                                                  << inside.crtc_cursor_end;
    EXPECT_EQ(cursor_cells(after), std::vector<unsigned>{after.cursor_row * 80 + after.cursor_col});
    EXPECT_TRUE(after.hardware_cursor_hidden());
}

// A program loaded after VORTEL hooks INT 10h: /OFF still leaves the user
// the hardware cursor, and no drawn one.
TEST_F(DosboxTest, OffWithAProgramOnTopOfTheVideoHookLeavesTheHardwareCursor)
{
    run({"VORTEL", "TICKS 3", "GUEST 10", "VORTEL /OFF", "TICKS 3", "PROBE O.TXT 255"});
    const ProbeDump d = probe("O.TXT");
    const Snapshot& s = d.live();
    EXPECT_FALSE(s.hardware_cursor_hidden()) << std::hex << "BDA shape " << s.bda_cursor_shape;
    EXPECT_TRUE(cursor_cells(s).empty());
}

// DOSBox's own default configuration has upper memory: VORTEL moves into a
// block there by itself, takes not one paragraph of conventional memory,
// draws from there, and /U gives everything back; /LOW keeps it below 640 KB.
TEST_F(DosboxTest, DefaultConfigurationPutsTheResidentPartIntoUpperMemory)
{
    session_->set_umb(true);
    run({"PROBE H0.TXT 255 32", "VORTEL", "TICKS 3", "PROBE H1.TXT 255 32",
         "VORTEL /U", "PROBE H2.TXT 255 32",
         "VORTEL /LOW", "PROBE H3.TXT 255 32", "VORTEL /U", "PROBE H4.TXT 255 32"});
    ProbeDump h0 = probe("H0.TXT"), h1 = probe("H1.TXT"), h2 = probe("H2.TXT"), h3 = probe("H3.TXT"),
              h4 = probe("H4.TXT");

    auto high = owned_blocks_named(h1, "VORTEL");
    ASSERT_EQ(high.size(), 1u);
    const MemoryBlock& block = high[0];
    EXPECT_GE(block.segment, 0xA000u);
    EXPECT_EQ(block.owner, block.segment + 1) << "the block is its own owner";
    const unsigned base = symbol_value("VORTEL", "_image_base");
    EXPECT_EQ(block.paragraphs, (symbol_value("VORTEL", "_resident_end") - base + 15) / 16);
    expect_hooked(h1.live(), uint16_t(block.owner - base / 16), {0x10, 0x16, 0x1c, 0x29, 0x2f});
    EXPECT_EQ(conventional_blocks(h1), conventional_blocks(h0)) << "conventional chain changed";
    EXPECT_EQ(h1.available, h0.available);
    EXPECT_EQ(h1.live().ch_at_cursor(), 0xFF);
    EXPECT_GE(frame_shown(h1.live().glyph(0xFF), h1.live().glyph(' '), builtin_frames16()), 0);

    EXPECT_EQ(h2.live().vectors, h0.live().vectors);
    EXPECT_EQ(all_blocks(h2), all_blocks(h0)) << "both chains as before installation";
    EXPECT_FALSE(h2.live().hardware_cursor_hidden());

    auto low = owned_blocks_named(h3, "VORTEL");
    ASSERT_EQ(low.size(), 1u);
    EXPECT_LT(low[0].segment, 0xA000u);
    expect_hooked(h3.live(), uint16_t(low[0].owner - base / 16), {0x10, 0x16, 0x1c, 0x29, 0x2f});
    EXPECT_EQ(h4.live().vectors, h0.live().vectors);
    EXPECT_EQ(all_blocks(h4), all_blocks(h0));
}

// Without upper memory the resident block is exactly the part the hooks
// use, without the PSP, and the free memory loses that block and its
// header, no more.
TEST_F(DosboxTest, WithoutUpperMemoryTheResidentPartStaysConventional)
{
    run({"PROBE L0.TXT", "VORTEL", "PROBE L1.TXT"});
    ProbeDump l0 = probe("L0.TXT"), l1 = probe("L1.TXT");
    auto blocks = l1.blocks_named("VORTEL");
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_LT(blocks[0].segment, 0xA000u);
    EXPECT_EQ(blocks[0].owner, blocks[0].segment + 1);
    const unsigned base = symbol_value("VORTEL", "_image_base");
    EXPECT_EQ(blocks[0].paragraphs, (symbol_value("VORTEL", "_resident_end") - base + 15) / 16);
    EXPECT_EQ(l0.available - l1.available, blocks[0].paragraphs + 1u);
}

}  // namespace
}  // namespace vk::dosbox
