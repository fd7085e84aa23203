// The DOS package as a user unpacks it: exactly the programs, the presets
// and the three text files, the same bytes as the build, and text files a
// DOS editor and a download site take as they are.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The ZIP unpacked into a folder of its own.
class Unpacked : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vortel-package-XXXXXX";
    dir_ = mkdtemp(tmpl);
    const std::string cmd = "cd '" + dir_.string() + "' && '" CMAKE_COMMAND "' -E tar xf '" PACKAGE_ZIP "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << PACKAGE_ZIP " did not unpack";
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::set<std::string> members() const {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir_))
      names.insert(e.path().lexically_relative(dir_).string());
    return names;
  }
  std::string member(const std::string& name) const { return slurp(dir_ / name); }

  // The lines of a DOS text file; every line must end in CR LF.
  std::vector<std::string> dos_lines(const std::string& name) const {
    const std::string text = member(name);
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
      size_t lf = text.find('\n', at);
      EXPECT_NE(lf, std::string::npos) << name << ": the last line has no line end";
      if (lf == std::string::npos) break;
      EXPECT_TRUE(lf > at && text[lf - 1] == '\r') << name << " line " << lines.size() + 1 << " ends in LF alone";
      std::string line = text.substr(at, lf - at - (lf > at && text[lf - 1] == '\r'));
      EXPECT_EQ(line.find('\r'), std::string::npos) << name << " line " << lines.size() + 1 << ": a stray CR";
      lines.push_back(line);
      at = lf + 1;
    }
    return lines;
  }

  fs::path dir_;
};

TEST_F(Unpacked, HoldsExactlyTheProgramsThePresetsAndTheTextsAsBuilt) {
  std::set<std::string> want = {"VORTEL.COM", "KESTLAN.COM", "README.TXT", "LICENSE.TXT", "FILE_ID.DIZ"};
  std::vector<std::string> presets;
  for (const auto& e : fs::directory_iterator(PRESET_DIR)) {
    if (e.path().extension() != ".CUR") continue;
    want.insert(e.path().filename().string());
    presets.push_back(e.path().filename().string());
  }
  EXPECT_GE(presets.size(), 11u);
  EXPECT_EQ(members(), want);
  for (const std::string& name : want) {
    const size_t dot = name.find('.');
    EXPECT_TRUE(dot >= 1 && dot <= 8 && name.size() - dot - 1 <= 3) << name << " is not an 8.3 name";
  }
  EXPECT_EQ(member("VORTEL.COM"), slurp(fs::path(DOS_OUTPUT_DIR) / "VORTEL.COM"));
  EXPECT_EQ(member("KESTLAN.COM"), slurp(fs::path(DOS_OUTPUT_DIR) / "KESTLAN.COM"));
  for (const std::string& p : presets) EXPECT_EQ(member(p), slurp(fs::path(PRESET_DIR) / p)) << p;
}

TEST_F(Unpacked, TextsAreCrLfPlainCharactersAndFitTheirWidths) {
  struct Limit {
    const char* name;
    size_t columns, lines;
  } limits[] = {{"README.TXT", 78, 10000}, {"LICENSE.TXT", 78, 10000}, {"FILE_ID.DIZ", 45, 10}};
  for (const Limit& l : limits) {
    std::vector<std::string> lines = dos_lines(l.name);
    EXPECT_LE(lines.size(), l.lines) << l.name;
    EXPECT_FALSE(lines.empty()) << l.name;
    for (size_t i = 0; i < lines.size(); i++) {
      EXPECT_LE(lines[i].size(), l.columns) << l.name << " line " << i + 1 << ": " << lines[i];
      for (unsigned char c : lines[i])
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << l.name << " line " << i + 1 << ": byte " << int(c)
                                           << " reads differently in code page 437";
    }
  }
}

TEST_F(Unpacked, ReadmeNamesTheLicenceTheStartLineAndEveryPreset) {
  const std::string readme = member("README.TXT");
  for (const char* text : {"LICENSE.TXT", "MIT", "  LH C:\\VORTEL\\VORTEL.COM\r\n", "AUTOEXEC.BAT", "KESTLAN < "})
    EXPECT_NE(readme.find(text), std::string::npos) << text;
  for (const auto& e : fs::directory_iterator(PRESET_DIR)) {
    if (e.path().extension() != ".CUR") continue;
    EXPECT_NE(readme.find("\r\n  " + e.path().filename().string() + " "), std::string::npos)
        << e.path().filename() << " is not in the list of presets";
  }
  std::string licence = slurp(fs::path(SOURCE_DIR) / "LICENSE"), crlf;
  for (char c : licence) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(member("LICENSE.TXT"), crlf);
  EXPECT_NE(crlf.find("Copyright (c) the VORTEL developers"), std::string::npos);
}

}  // namespace
