// The DOS packages as a user unpacks them. The plain ZIP: exactly the
// programs, the presets and the text files at its root. VORTEL.ZIP: the same
// in FreeDOS's package folders, with its LSM and the sources, which build
// the same programs again. Both: the bytes of the build, 8.3 upper-case
// names, text files a DOS editor and a download site take as they are, and a
// README.TXT that gives the paths of its own layout.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// What a command prints, and whether it succeeded.
bool run(const std::string& cmd, std::string* out = nullptr) {
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return false;
  std::string text;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
  if (out) *out = text;
  return pclose(p) == 0;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

std::vector<std::string> preset_names() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(PRESET_DIR))
    if (e.path().extension() == ".CUR") names.push_back(e.path().filename().string());
  return names;
}

// A ZIP unpacked into a folder of its own.
class Unpacked {
 public:
  explicit Unpacked(const fs::path& zip) : zip_(zip) {
    char tmpl[] = "/tmp/vortel-package-XXXXXX";
    dir_ = mkdtemp(tmpl);
    EXPECT_TRUE(run("cd " + quoted(dir_) + " && '" CMAKE_COMMAND "' -E tar xf " + quoted(zip)))
        << zip << " did not unpack";
  }
  ~Unpacked() { fs::remove_all(dir_); }
  Unpacked(const Unpacked&) = delete;
  Unpacked& operator=(const Unpacked&) = delete;

  const fs::path& dir() const { return dir_; }
  // The member names as the ZIP stores them.
  std::vector<std::string> stored_names() const {
    std::string listing;
    EXPECT_TRUE(run("'" CMAKE_COMMAND "' -E tar tf " + quoted(zip_), &listing));
    std::vector<std::string> names;
    std::istringstream lines(listing);
    for (std::string l; std::getline(lines, l);)
      if (!l.empty()) names.push_back(l);
    return names;
  }
  // The files unpacked, as relative paths with '/'.
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir_))
      if (e.is_regular_file()) names.insert(e.path().lexically_relative(dir_).generic_string());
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

  // A text file: CR LF, plain characters, at most `columns` wide and `most` lines.
  void expect_dos_text(const std::string& name, size_t columns = 78, size_t most = 10000) const {
    std::vector<std::string> lines = dos_lines(name);
    EXPECT_FALSE(lines.empty()) << name;
    EXPECT_LE(lines.size(), most) << name;
    for (size_t i = 0; i < lines.size(); i++) {
      EXPECT_LE(lines[i].size(), columns) << name << " line " << i + 1 << ": " << lines[i];
      for (unsigned char c : lines[i])
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << name << " line " << i + 1 << ": byte " << int(c)
                                           << " reads differently in code page 437";
    }
  }

 private:
  fs::path zip_, dir_;
};

// A name DOS takes as it is: 1 to 8 upper-case characters, a dot and at most
// 3 more for a file; no dot for a folder.
bool dos_name(const std::string& part, bool folder) {
  static const std::regex file_name("[A-Z0-9_-]{1,8}(\\.[A-Z0-9_-]{1,3})?");
  static const std::regex folder_name("[A-Z0-9_-]{1,8}");
  return std::regex_match(part, folder ? folder_name : file_name);
}

TEST(PackageNames, EveryMemberOfBothZipsIsAnUpperCase83PathInItsFolders) {
  struct Case {
    const char* zip;
    std::set<std::string> folders;  // the top-level folders allowed; empty: none
  } cases[] = {{PLAIN_ZIP, {}}, {FREEDOS_ZIP, {"APPINFO", "BIN", "DOC", "SOURCE"}}};
  for (const Case& c : cases) {
    if (!*c.zip) continue;  // no VORTEL.ZIP outside a git checkout
    Unpacked z(c.zip);
    const auto names = z.stored_names();
    EXPECT_FALSE(names.empty()) << c.zip;
    for (const std::string& name : names) {
      std::vector<std::string> parts;
      std::stringstream path(name);
      for (std::string part; std::getline(path, part, '/');) parts.push_back(part);
      const bool folder_entry = name.back() == '/';
      for (size_t i = 0; i < parts.size(); i++)
        EXPECT_TRUE(dos_name(parts[i], folder_entry || i + 1 < parts.size())) << c.zip << ": " << name;
      if (c.folders.empty())
        EXPECT_EQ(parts.size(), 1u) << c.zip << ": " << name << " is not at the root";
      else
        EXPECT_TRUE(parts.size() > 1 && c.folders.count(parts[0])) << c.zip << ": " << name << " is outside "
                                                                   << "APPINFO, BIN, DOC and SOURCE";
    }
  }
}

// Without a git checkout there is no VORTEL.ZIP (its sources come from git archive).
class FreedosPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(FREEDOS_ZIP).empty()) GTEST_SKIP() << "no VORTEL.ZIP: the build is not in a git checkout";
  }
};

TEST(PlainPackage, HoldsExactlyTheProgramsThePresetsAndTheTextsAsBuilt) {
  Unpacked z(PLAIN_ZIP);
  std::set<std::string> want = {"VORTEL.COM", "KESTLAN.COM", "README.TXT", "KEYS.TXT", "LICENSE.TXT", "FILE_ID.DIZ"};
  const auto presets = preset_names();
  EXPECT_GE(presets.size(), 11u);
  want.insert(presets.begin(), presets.end());
  EXPECT_EQ(z.files(), want);
  EXPECT_EQ(z.member("VORTEL.COM"), slurp(fs::path(DOS_OUTPUT_DIR) / "VORTEL.COM"));
  EXPECT_EQ(z.member("KESTLAN.COM"), slurp(fs::path(DOS_OUTPUT_DIR) / "KESTLAN.COM"));
  for (const std::string& p : presets) EXPECT_EQ(z.member(p), slurp(fs::path(PRESET_DIR) / p)) << p;
}

TEST(PlainPackage, TextsAreCrLfPlainCharactersAndFitTheirWidths) {
  Unpacked z(PLAIN_ZIP);
  for (const char* name : {"README.TXT", "KEYS.TXT", "LICENSE.TXT"}) z.expect_dos_text(name);
  z.expect_dos_text("FILE_ID.DIZ", 45, 10);
}

TEST(PlainPackage, ReadmeNamesTheLicenceTheStartAndPathLinesAndEveryPreset) {
  Unpacked z(PLAIN_ZIP);
  const std::string readme = z.member("README.TXT");
  for (const char* text : {"LICENSE.TXT", "MIT", "  LH C:\\VORTEL\\VORTEL.COM\r\n", "  SET PATH=%PATH%;C:\\VORTEL\r\n",
                           "AUTOEXEC.BAT", "KESTLAN < ", "KEYS.TXT", "  VORTEL C:\\VORTEL\\HEART.CUR\r\n"})
    EXPECT_NE(readme.find(text), std::string::npos) << text;
  EXPECT_EQ(readme.find("BIN\\"), std::string::npos) << "the FreeDOS layout's paths in the plain README.TXT";
  for (const std::string& p : preset_names())
    EXPECT_NE(readme.find("\r\n  " + p + " "), std::string::npos) << p << " is not in the list of presets";
  EXPECT_EQ(z.member("LICENSE.TXT"), crlf(slurp(fs::path(SOURCE_DIR) / "LICENSE")));
  EXPECT_NE(z.member("LICENSE.TXT").find("Copyright (c) the VORTEL developers"), std::string::npos);
}

TEST_F(FreedosPackage, HoldsTheProgramsPresetsDocsLsmAndSourcesInFreedosFolders) {
  Unpacked z(FREEDOS_ZIP);
  std::set<std::string> want = {"APPINFO/VORTEL.LSM",     "BIN/VORTEL.COM",        "BIN/KESTLAN.COM",
                                "DOC/VORTEL/README.TXT",  "DOC/VORTEL/KEYS.TXT",   "DOC/VORTEL/CURTEXT.TXT",
                                "DOC/VORTEL/LICENSE.TXT", "SOURCE/VORTEL/SOURCES.ZIP"};
  for (const std::string& p : preset_names()) want.insert("BIN/CURSORS/" + p);
  EXPECT_EQ(z.files(), want);
  EXPECT_EQ(z.member("BIN/VORTEL.COM"), slurp(fs::path(DOS_OUTPUT_DIR) / "VORTEL.COM"));
  EXPECT_EQ(z.member("BIN/KESTLAN.COM"), slurp(fs::path(DOS_OUTPUT_DIR) / "KESTLAN.COM"));
  for (const std::string& p : preset_names())
    EXPECT_EQ(z.member("BIN/CURSORS/" + p), slurp(fs::path(PRESET_DIR) / p)) << p;
  EXPECT_EQ(z.member("DOC/VORTEL/LICENSE.TXT"), crlf(slurp(fs::path(SOURCE_DIR) / "LICENSE")));
  Unpacked plain(PLAIN_ZIP);
  EXPECT_EQ(z.member("DOC/VORTEL/KEYS.TXT"), plain.member("KEYS.TXT"));
}

TEST_F(FreedosPackage, TextsAndTheLsmAreCrLfPlainCharactersAndFit78Columns) {
  Unpacked z(FREEDOS_ZIP);
  for (const char* name : {"APPINFO/VORTEL.LSM", "DOC/VORTEL/README.TXT", "DOC/VORTEL/KEYS.TXT",
                           "DOC/VORTEL/CURTEXT.TXT", "DOC/VORTEL/LICENSE.TXT"})
    z.expect_dos_text(name);
}

// The LSM: Begin3, the fields FreeDOS's own LSM files carry, each once, End.
TEST_F(FreedosPackage, LsmHasEveryFieldOnceWithItsValue) {
  Unpacked z(FREEDOS_ZIP);
  const std::vector<std::string> lines = z.dos_lines("APPINFO/VORTEL.LSM");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front(), "Begin3");
  EXPECT_EQ(lines.back(), "End");
  std::map<std::string, std::vector<std::string>> fields;
  for (size_t i = 1; i + 1 < lines.size(); i++) {
    const size_t colon = lines[i].find(':');
    ASSERT_NE(colon, std::string::npos) << "not a field: " << lines[i];
    const size_t value = lines[i].find_first_not_of(' ', colon + 1);
    fields[lines[i].substr(0, colon)].push_back(value == std::string::npos ? "" : lines[i].substr(value));
  }
  const struct {
    const char* field;
    const char* value;  // a regular expression the whole value matches
  } want[] = {
      {"Title", "VORTEL"},
      {"Version", VORTEL_VERSION},
      {"Entered-date", "20[0-9]{2}-[01][0-9]-[0-3][0-9]"},
      {"Description", ".*animated text cursor.*KESTLAN.*"},
      {"Keywords", ".*cursor.*"},
      {"Author", ".+"},
      {"Maintained-by", ".+"},
      {"Primary-site", ".+"},
      {"Platforms", "DOS.*"},
      {"Copying-policy", "MIT"},
  };
  for (const auto& w : want) {
    ASSERT_EQ(fields[w.field].size(), 1u) << w.field << " is not there exactly once";
    EXPECT_TRUE(std::regex_match(fields[w.field][0], std::regex(w.value, std::regex::icase)))
        << w.field << ": " << fields[w.field][0];
  }
  EXPECT_EQ(fields.size(), std::size(want)) << "a field that is not in the table";
}

// Every path README.TXT's list of files gives is in the ZIP, and the lines
// it gives to type name this layout's places.
TEST_F(FreedosPackage, ReadmeGivesThePathsOfItsOwnLayout) {
  Unpacked z(FREEDOS_ZIP);
  const std::set<std::string> files = z.files();
  const std::string readme = z.member("DOC/VORTEL/README.TXT");
  std::istringstream lines(readme);
  size_t listed = 0;
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, std::regex("^  ((APPINFO|BIN|DOC|SOURCE)\\\\[A-Z0-9_\\\\.*-]+) "))) continue;
    std::string path = std::regex_replace(m[1].str(), std::regex("\\\\"), "/");
    listed++;
    if (path.size() > 5 && path.compare(path.size() - 5, 5, "*.CUR") == 0) {
      const std::string folder = path.substr(0, path.size() - 5);
      EXPECT_TRUE(files.count(folder + "SPINNER.CUR")) << m[1];
    } else {
      EXPECT_TRUE(files.count(path)) << m[1] << " is not in VORTEL.ZIP";
    }
  }
  EXPECT_EQ(listed, 9u) << "README.TXT's list of the package's files";
  for (const char* text : {"  UNZIP VORTEL.ZIP -d C:\\FDOS\r\n", "  LH C:\\FDOS\\BIN\\VORTEL.COM\r\n",
                           "  VORTEL C:\\FDOS\\BIN\\CURSORS\\SPINNER.CUR\r\n", "C:\\FDOS\\DOC\\VORTEL\\KEYS.TXT",
                           "%DOSDIR%", "AUTOEXEC.BAT", "SOURCES.ZIP"})
    EXPECT_NE(readme.find(text), std::string::npos) << text;
  for (const char* text : {"C:\\VORTEL", "CD \\VORTEL", "FILE_ID.DIZ"})
    EXPECT_EQ(readme.find(text), std::string::npos) << "the plain layout's " << text;
  for (const std::string& p : preset_names())
    EXPECT_NE(readme.find("\r\n  " + p + " "), std::string::npos) << p << " is not in the list of presets";
}

// The key table comes from docs/kestlan.md: every key of its table is there.
TEST_F(FreedosPackage, KeyTableHoldsEveryKeyOfTheEditorsDocumentation) {
  Unpacked z(FREEDOS_ZIP);
  const std::string keys = z.member("DOC/VORTEL/KEYS.TXT");
  std::istringstream doc(slurp(fs::path(SOURCE_DIR) / "docs/kestlan.md"));
  bool in_table = false;
  size_t rows = 0;
  for (std::string line; std::getline(doc, line);) {
    if (line == "Keys:") in_table = true;
    if (!in_table || line.rfind("| ", 0) != 0) {
      if (in_table && rows > 0 && line.empty()) break;
      continue;
    }
    std::string key = line.substr(2, line.find(" |", 2) - 2);
    if (key == "key") continue;
    key = std::regex_replace(key, std::regex("`"), "");
    rows++;
    EXPECT_TRUE(keys.find("\r\n  " + key + " ") != std::string::npos ||
                keys.find("\r\n  " + key + "\r\n") != std::string::npos)
        << key;
  }
  EXPECT_GE(rows, 15u) << "the key table of docs/kestlan.md";
}

// SOURCE\VORTEL\SOURCES.ZIP is the tree the package's programs were built
// from, uncommitted edits and all, without the build or git's own files, and
// it builds the same two programs again with the DOS preset.
TEST_F(FreedosPackage, SourcesBuildTheSameProgramsAgain) {
  Unpacked z(FREEDOS_ZIP);
  Unpacked tree(z.dir() / "SOURCE/VORTEL/SOURCES.ZIP");
  ASSERT_TRUE(fs::exists(tree.dir() / "CMakePresets.json"));
  for (const std::string& f : tree.files())
    EXPECT_FALSE(std::regex_search(f, std::regex("^(\\.git|build[^/]*)(/|$)"))) << f << " is not a source";
  std::string log;
  const std::string in = "cd " + quoted(tree.dir()) + " && ";
  ASSERT_TRUE(run(in + "'" CMAKE_COMMAND "' --preset dos 2>&1", &log)) << log;
  ASSERT_TRUE(run(in + "'" CMAKE_COMMAND "' --build --preset dos 2>&1", &log)) << log;
  for (const char* program : {"VORTEL.COM", "KESTLAN.COM"}) {
    const std::string built = slurp(tree.dir() / "build-dos/dos" / program);
    ASSERT_FALSE(built.empty()) << program << " was not built from SOURCES.ZIP";
    EXPECT_TRUE(built == z.member(std::string("BIN/") + program))
        << program << " built from SOURCES.ZIP differs from the package's: SOURCES.ZIP misses a file "
        << "the build reads, or the build depends on where it runs";
  }
}

}  // namespace
