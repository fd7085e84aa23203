// The DOS packages end to end: the plain ZIP unpacked into C:\VORTEL of an
// empty drive, VORTEL.ZIP into C:\FDOS with its BIN on PATH; the commands
// each README.TXT gives typed as they stand, presets loaded, and the
// cursor's glyph read back after each.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/dosbox/dosbox_session.h"
#include "tests/dosbox/probe_dump.h"

namespace vk::dosbox {
namespace {

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The 16-line frames of a cursor file (DOSBox's text mode is 16 lines high).
std::vector<Frame16> frames16_of(const std::string& cur)
{
    std::vector<Frame16> frames(cur.empty() ? 0 : uint8_t(cur[0]));
    for (size_t f = 0; f < frames.size(); f++)
        for (size_t r = 0; r < 16; r++)
            frames[f][r] = uint8_t(cur.at(1 + f * 16 + r));
    return frames;
}

// `zip` unpacked into the new folder C:\FOLDER of the session's drive (its
// host path in *dir), and the probes beside the package, in C:\.
void unpack_package(Session& s, const std::string& folder, const std::string& zip, std::string* dir)
{
    *dir = s.drive() + "/" + folder;
    const std::string unpack =
        "mkdir '" + *dir + "' && cd '" + *dir + "' && '" CMAKE_COMMAND "' -E tar xf '" + zip + "'";
    ASSERT_EQ(std::system(unpack.c_str()), 0) << zip;
    s.add_program("PROBE");
    s.add_program("TICKS");
}

// The lines of `readme` that it gives to type, checked to be there as they stand.
void expect_readme_gives(const std::string& readme, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        ASSERT_NE(readme.find("\r\n  " + line + "\r\n"), std::string::npos) << "README.TXT does not give " << line;
}

// The cursor glyph in two probes, `a` then `b`, is a frame of `spinner`
// each, as many frames on as ticks went by.
void expect_spinning(const ProbeDump& a, const ProbeDump& b, const std::vector<Frame16>& spinner,
                     const std::string& after)
{
    const int f1 = frame_shown(a.live().glyph(0xFF), a.live().glyph(' '), spinner);
    const int f2 = frame_shown(b.live().glyph(0xFF), b.live().glyph(' '), spinner);
    ASSERT_GE(f1, 0) << "after " << after << " the cursor glyph is not a spinner frame";
    ASSERT_GE(f2, 0);
    EXPECT_EQ((f2 - f1 + 8) % 8, int(uint16_t(b.live().ticks - a.live().ticks) % 8)) << "one frame a tick";
}

TEST(DosboxPackage, UnpackedIntoAnEmptyDriveTheReadmeCommandsInstallAndLoadTwoPresets)
{
    if (!dosbox_installed())
        GTEST_SKIP() << "dosbox is not installed (scripts/setup.sh installs it)";
    Session s("PackageUnpacked");
    std::string dir;
    ASSERT_NO_FATAL_FAILURE(unpack_package(s, "VORTEL", PACKAGE_ZIP, &dir));

    // The lines README.TXT tells a user to type, exactly as it gives them.
    const std::vector<std::string> readme_lines = {"LH C:\\VORTEL\\VORTEL.COM", "CD \\VORTEL", "VORTEL SPINNER.CUR",
                                                   "VORTEL HEART.CUR"};
    ASSERT_NO_FATAL_FAILURE(expect_readme_gives(read_file(dir + "/README.TXT"), readme_lines));

    auto run = s.run({readme_lines[0], readme_lines[1], "C:\\TICKS 3",
                      readme_lines[2], "C:\\TICKS 3", "C:\\PROBE C:\\S1.TXT 255 32", "C:\\TICKS 1",
                      "C:\\PROBE C:\\S2.TXT 255 32",
                      readme_lines[3], "C:\\TICKS 3", "C:\\PROBE C:\\H1.TXT 255 32"});
    ASSERT_TRUE(run.exited) << s.log();

    ProbeDump s1 = parse_probe_dump(s.file("S1.TXT")), s2 = parse_probe_dump(s.file("S2.TXT")),
              h1 = parse_probe_dump(s.file("H1.TXT"));
    EXPECT_EQ(h1.blocks_named("VORTEL").size(), 1u) << "one resident copy";
    EXPECT_TRUE(h1.live().hardware_cursor_hidden());

    const auto spinner = frames16_of(read_file(dir + "/SPINNER.CUR"));
    const auto heart = frames16_of(read_file(dir + "/HEART.CUR"));
    ASSERT_EQ(spinner.size(), 8u);
    ASSERT_EQ(heart.size(), 6u);
    ASSERT_NO_FATAL_FAILURE(expect_spinning(s1, s2, spinner, "VORTEL SPINNER.CUR"));
    EXPECT_GE(frame_shown(h1.live().glyph(0xFF), h1.live().glyph(' '), heart), 0)
        << "after VORTEL HEART.CUR the cursor glyph is not a heart frame";
    EXPECT_LT(frame_shown(h1.live().glyph(0xFF), h1.live().glyph(' '), spinner), 0);
}

TEST(DosboxPackage, FreedosPackageUnpackedIntoFdosRunsFromAnotherFolderWithTheReadmesPaths)
{
    if (!dosbox_installed())
        GTEST_SKIP() << "dosbox is not installed (scripts/setup.sh installs it)";
    if (std::string(FREEDOS_ZIP).empty())
        GTEST_SKIP() << "no VORTEL.ZIP: the build is not in a git checkout";
    Session s("PackageFreedos");
    std::string dir;
    ASSERT_NO_FATAL_FAILURE(unpack_package(s, "FDOS", FREEDOS_ZIP, &dir));

    const std::vector<std::string> readme_lines = {"VORTEL", "VORTEL C:\\FDOS\\BIN\\CURSORS\\SPINNER.CUR"};
    ASSERT_NO_FATAL_FAILURE(expect_readme_gives(read_file(dir + "/DOC/VORTEL/README.TXT"), readme_lines));

    // FreeDOS has its BIN on PATH; DOSBox's shell gets it here.
    auto run = s.run({"SET PATH=%PATH%;C:\\FDOS\\BIN", "MD \\WORK", "CD \\WORK", readme_lines[0], "C:\\TICKS 3",
                      readme_lines[1], "C:\\TICKS 3", "C:\\PROBE C:\\S1.TXT 255 32", "C:\\TICKS 1",
                      "C:\\PROBE C:\\S2.TXT 255 32"});
    ASSERT_TRUE(run.exited) << s.log();

    ProbeDump s1 = parse_probe_dump(s.file("S1.TXT")), s2 = parse_probe_dump(s.file("S2.TXT"));
    EXPECT_EQ(s2.blocks_named("VORTEL").size(), 1u) << "one resident copy";
    EXPECT_TRUE(s2.live().hardware_cursor_hidden());
    const auto spinner = frames16_of(read_file(dir + "/BIN/CURSORS/SPINNER.CUR"));
    ASSERT_EQ(spinner.size(), 8u);
    ASSERT_NO_FATAL_FAILURE(expect_spinning(s1, s2, spinner, "the README's VORTEL line"));
}

}  // namespace
}  // namespace vk::dosbox
