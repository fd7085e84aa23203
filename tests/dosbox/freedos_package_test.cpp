// The FreeDOS package installed on FreeDOS: FreeDOS's own UNZIP unpacks
// VORTEL.ZIP into C:\FDOS, AUTOEXEC.BAT puts its BIN on PATH, and in
// another folder the lines its README.TXT gives start VORTEL from PATH and
// load the spinner by the path README.TXT names, so from what UNZIP wrote;
// the cursor's glyph is read back twice and must be the spinner's frames,
// one a tick.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/dosbox/freedos_machine.h"
#include "tests/dosbox/probe_dump.h"

namespace vk::freedos {
namespace {

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The shell waits at `prompt` with nothing typed after it.
bool at(const Screen& s, const std::string& prompt)
{
    const std::string row = s.text(s.cursor_row) + std::string(s.columns, ' ');
    return s.cursor_col == prompt.size() && row.compare(0, prompt.size(), prompt) == 0 &&
           row.find_first_not_of(std::string(" \0", 2), prompt.size() + 1) == std::string::npos;
}

// Types `command` at the prompt `prompt`, then Enter, and waits for `next`.
bool run_at(Machine& m, const std::string& prompt, const std::string& command, const std::string& next,
            double timeout_seconds = 30)
{
    m.type(command);
    // Left of the cursor (whose cell VORTEL draws in) the whole line is echoed.
    const std::string line = prompt + command;
    auto echoed = [&](const Screen& s) {
        return s.cursor_col == line.size() && s.text(s.cursor_row).compare(0, line.size(), line) == 0;
    };
    if (!m.wait_until(echoed, "typed " + command, timeout_seconds))
        return false;
    const Screen before = m.screen();
    m.key("ret");
    return m.wait_until([&](const Screen& s) { return !(s == before) && at(s, next); }, "ran " + command,
                        timeout_seconds);
}

// The 16-line frames of a cursor file (the VGA text mode's font is 16 lines high).
std::vector<dosbox::Frame16> frames16_of(const std::string& cur)
{
    std::vector<dosbox::Frame16> frames(cur.empty() ? 0 : uint8_t(cur[0]));
    for (size_t f = 0; f < frames.size(); f++)
        for (size_t r = 0; r < 16; r++)
            frames[f][r] = uint8_t(cur.at(1 + f * 16 + r));
    return frames;
}

TEST(FreeDosPackage, UnzippedIntoFdosVortelFromPathDrawsTheSpinnerInAnotherFolder)
{
    if (std::string(FREEDOS_ZIP).empty())
        GTEST_SKIP() << "no VORTEL.ZIP: the build is not in a git checkout";
    const std::string zip = slurp(FREEDOS_ZIP);
    ASSERT_FALSE(zip.empty()) << FREEDOS_ZIP;
    // Two lines of VORTEL.ZIP's README.TXT (package_tests checks that it gives them).
    const std::string readme_unzip = "UNZIP VORTEL.ZIP -d C:\\FDOS";
    const std::string readme_vortel = "VORTEL C:\\FDOS\\BIN\\CURSORS\\SPINNER.CUR";

    Machine m("package");
    m.add_file("VORTEL.ZIP", zip);
    m.add_program("PROBE");
    m.set_config_sys("FILES=20\nBUFFERS=20\nLASTDRIVE=H\nSHELL=A:\\COMMAND.COM A:\\ /E:1024 /P\n");
    m.set_autoexec_bat("@ECHO OFF\nPATH=A:\\FREEDOS\\BIN;C:\\\nSET PATH=%PATH%;C:\\FDOS\\BIN\nC:\n");
    ASSERT_TRUE(m.boot()) << "no prompt after booting\n" << m.screen().dump();

    ASSERT_TRUE(m.run(readme_unzip, 90)) << m.screen().dump();
    ASSERT_TRUE(m.run("MD WORK")) << m.screen().dump();
    ASSERT_TRUE(run_at(m, "C:\\>", "CD WORK", "C:\\WORK>")) << m.screen().dump();
    ASSERT_TRUE(run_at(m, "C:\\WORK>", "VORTEL", "C:\\WORK>")) << m.screen().dump();
    ASSERT_TRUE(run_at(m, "C:\\WORK>", readme_vortel, "C:\\WORK>")) << m.screen().dump();
    EXPECT_FALSE(m.screen().contains("Cannot open")) << m.screen().dump();
    ASSERT_TRUE(run_at(m, "C:\\WORK>", "C:\\PROBE C:\\S1.TXT 255 32", "C:\\WORK>")) << m.screen().dump();
    ASSERT_TRUE(run_at(m, "C:\\WORK>", "C:\\PROBE C:\\S2.TXT 255 32", "C:\\WORK>")) << m.screen().dump();
    m.quit();

    const auto spinner = frames16_of(slurp(PRESET_DIR "/SPINNER.CUR"));
    ASSERT_EQ(spinner.size(), 8u);
    const dosbox::ProbeDump d1 = dosbox::parse_probe_dump(m.file("S1.TXT"));
    const dosbox::ProbeDump d2 = dosbox::parse_probe_dump(m.file("S2.TXT"));
    EXPECT_EQ(d2.blocks_named("VORTEL").size(), 1u) << "one resident copy";
    EXPECT_TRUE(d2.live().hardware_cursor_hidden());
    const int f1 = dosbox::frame_shown(d1.live().glyph(0xFF), d1.live().glyph(' '), spinner);
    const int f2 = dosbox::frame_shown(d2.live().glyph(0xFF), d2.live().glyph(' '), spinner);
    ASSERT_GE(f1, 0) << "after " << readme_vortel << " the cursor glyph is not a spinner frame";
    ASSERT_GE(f2, 0);
    EXPECT_EQ((f2 - f1 + 8) % 8, int(uint16_t(d2.live().ticks - d1.live().ticks) % 8)) << "one frame a tick";
}

}  // namespace
}  // namespace vk::freedos
