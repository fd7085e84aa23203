// The guides show VORTEL as the program is: the option summary in README.md,
// docs/vortel.md and README.TXT, and every message line the guides quote,
// each produced here by the real VORTEL.COM in the situation the guides
// describe; the defaults and ranges the option tables state, against
// vortel/options.h; the requests of docs/protocol.md, against
// vortel/multiplex.h.  Nothing here keeps a copy of a text: what a guide
// must say comes from the program or its constants, and every failure names
// the file and line of the guide to change.
#include "support/pc.h"
#include "support/vortel_texts.h"
#include "vortel/multiplex.h"
#include "vortel/options.h"

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

namespace vk {
namespace {

// Runs of blanks and line breaks as one blank: a quoted line may wrap.
std::string flowing(const std::string& text) {
  std::string out;
  for (char c : text) {
    bool blank = c == ' ' || c == '\n' || c == '\r';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out.push_back(blank ? ' ' : c);
  }
  return out;
}

size_t common_start(const std::string& a, const std::string& b) {
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) n++;
  return n;
}

// A guide of the source tree, read as lines, and as flowing text that
// knows the line each of its characters came from.
class Guide {
 public:
  explicit Guide(std::string path) : path_(std::move(path)) {
    std::ifstream f(std::string(VK_SOURCE_DIR) + "/" + path_, std::ios::binary);
    EXPECT_TRUE(f) << path_ << " not found";
    std::string line;
    while (std::getline(f, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines_.push_back(line);
    }
    for (size_t i = 0; i < lines_.size(); i++)
      for (char c : lines_[i] + "\n") {
        bool blank = c == ' ' || c == '\n';
        if (blank && (flow_.empty() || flow_.back() == ' ')) continue;
        flow_.push_back(blank ? ' ' : c);
        line_of_.push_back(i);
      }
  }
  const char* path() const { return path_.c_str(); }
  const std::vector<std::string>& lines() const { return lines_; }
  int line_number(size_t index) const { return int(index + 1); }

  bool quotes(const std::string& quote) const { return flow_.find(flowing(quote)) != std::string::npos; }
  // The line where the longest start of `quote` stands (at least a few
  // words of it), or -1.
  int nearest(const std::string& quote) const {
    const std::string q = flowing(quote);
    size_t low = 0, high = q.size();  // the longest start found lies in [low, high]
    while (low < high) {
      size_t mid = (low + high + 1) / 2;
      if (flow_.find(q.substr(0, mid)) != std::string::npos)
        low = mid;
      else
        high = mid - 1;
    }
    if (low < 12) return -1;
    return int(line_of_[flow_.find(q.substr(0, low))]);
  }

 private:
  std::string path_;
  std::vector<std::string> lines_;
  std::string flow_;
  std::vector<size_t> line_of_;
};

// The guide shows `block` (lines as VORTEL prints them) line for line, each
// but an empty one after `indent`, and `after` on the line that follows.
// It starts at the line equal to its first, or failing that at the line
// that comes nearest to it; each line that differs is a failure at its place.
void expect_block(const Guide& g, const std::vector<std::string>& block, const std::string& indent,
                  const std::string& after, const std::string& what) {
  auto shown = [&](const std::string& l) { return l.empty() ? l : indent + l; };
  const std::vector<std::string>& lines = g.lines();
  size_t start = 0, nearest = 0;
  for (size_t i = 0; i < lines.size(); i++) {
    size_t n = common_start(lines[i], shown(block[0]));
    if (n > nearest) start = i, nearest = n;
    if (lines[i] == shown(block[0])) break;
  }
  if (nearest < indent.size() + 8) {
    ADD_FAILURE() << g.path() << " does not show " << what << "; its first line: `" << block[0] << "`";
    return;
  }
  std::vector<std::string> want = block;
  want.push_back(after);
  for (size_t k = 0; k < want.size(); k++) {
    const size_t i = start + k;
    const std::string line = k + 1 < want.size() ? shown(want[k]) : want[k];
    const std::string got = i < lines.size() ? lines[i] : "(the end of the file)";
    if (got != line)
      ADD_FAILURE_AT(g.path(), g.line_number(i))
          << "says  `" << got << "`\n  where " << what << " has `" << line << "`";
  }
}

// The guide quotes `line` (open and close around it, a line break anywhere
// a blank is); a failure names the line that comes nearest.
void expect_quoted(const Guide& g, const std::string& line, const std::string& when, const char* open = "`",
                   const char* close = "`") {
  if (g.quotes(open + line + close)) return;
  const int near = g.nearest(open + line);
  const std::string message = "does not quote `" + line + "`, which VORTEL prints " + when;
  if (near < 0)
    ADD_FAILURE() << g.path() << " " << message;
  else
    ADD_FAILURE_AT(g.path(), g.line_number(size_t(near)))
        << message << "\n  nearest: `" << g.lines()[size_t(near)] << "`";
}

// The lines after the banner.
std::vector<std::string> said(const RunResult& r) {
  EXPECT_EQ(r.console.substr(0, kBanner.size()), kBanner);
  return console_lines(r.console.substr(kBanner.size()));
}

TEST(Guides, ShowTheOptionSummaryAsVortelPrintsIt) {
  std::vector<std::string> lines = console_lines(usage_as_printed());
  ASSERT_FALSE(lines.empty());
  lines.erase(lines.begin());  // the empty line before the syntax line
  const std::string what = "VORTEL /?";
  expect_block(Guide("README.md"), lines, "", "```", what);
  expect_block(Guide("docs/vortel.md"), lines, "", "```", what);
  expect_block(Guide("packaging/README.TXT.in"), lines, "  ", "", what);
}

// A line with the resident block's size as the guides quote it, "N bytes":
// the size moves with the build (build/bench/figures.md), so no guide keeps it.
std::string size_as_n(std::string line) {
  const size_t end = line.find(" bytes");
  if (end == std::string::npos) return line;
  const size_t begin = line.rfind(' ', end - 1) + 1;
  return line.replace(begin, end - begin, "N");
}

// What VORTEL says, and when.
struct Said {
  std::string when, line;
};

// Each situation a guide describes, and what VORTEL says in it.
std::vector<Said> messages() {
  std::vector<Said> out;
  auto add = [&](const std::string& when, const RunResult& r) {
    for (const auto& l : said(r)) out.push_back({when, l});
  };
  {
    Pc s;
    add("for /OFF with no copy resident", s.start("/OFF"));
    s.write_file("SHORT.CUR", [] { Bytes b = cursor_file(3, 2); b.resize(1 + 2 * 16); return b; }());
    Bytes longer = cursor_file(1, 1);
    longer.push_back(7);
    s.write_file("LONG.CUR", longer);
    s.write_file("MANY.CUR", cursor_file(12, 12));
    s.write_file("ZERO.CUR", Bytes{0});
    const std::string words = "SPIN.CUR CON SHORT.CUR LONG.CUR MANY.CUR ZERO.CUR /Q /C:99 /R:20 /I:300 /0 /300";
    add("for VORTEL " + words, s.install(words));
    s.write_file("SPIN.CUR", cursor_file(4, 4));
    add("for /OFF", s.start("/OFF"));
    add("for /OFF while off", s.start("/OFF"));
    add("for /ON", s.start("/ON"));
    add("for /ON while on", s.start("/ON"));
    add("for a cursor file handed to the resident copy", s.start("SPIN.CUR"));
    s.start("/OFF");
    s.run_foreign("10");
    add("for /ON with INT 10h taken since /OFF", s.start("/ON"));
    add("for /U with INT 10h taken", s.start("/U"));
    s.start("/ON");
    add("for /X with a copy installed without it", s.start("/X:EDIT"));
  }
  {
    Pc s;
    add("for VORTEL /X:A,B,C,D,E", s.install("/X:A,B,C,D,E"));
  }
  {
    Pc s;
    add("for /K:NOPE", s.install("/K:NOPE"));
    add("for /K:OFF", s.start("/K:OFF"));
    add("for /K:ON", s.start("/K:ON"));
  }
  {
    Pc s;
    s.install();
    add("for /K:OFF without a hotkey", s.start("/K:OFF"));
  }
  {
    Pc s;
    s.install();
    add("for /U", s.start("/U"));
    out.back().line = size_as_n(out.back().line);
  }
  {
    pcsim::Config cfg;
    cfg.windows = 1;
    cfg.win_160a_cx = 3;
    Pc s(cfg);
    add("under Windows", s.start());
  }
  return out;
}

TEST(Guides, QuoteTheMessagesAsVortelPrintsThem) {
  const Guide vortel_md("docs/vortel.md"), readme("README.md"), readme_txt("packaging/README.TXT.in");
  const std::vector<Said> lines = messages();
  EXPECT_EQ(lines.size(), 28u);
  for (const auto& s : lines) expect_quoted(vortel_md, s.line, s.when);
  // The short guides quote some of them: these (their numbers as VORTEL
  // has them).
  int quoted = 0;
  for (const auto& s : lines)
    for (const char* start : {"VORTEL switched off;", "SPIN.CUR loaded", "VORTEL is not resident.",
                              "Cannot open the cursor file SPIN.CUR", "Unknown switch /Q", "/R:20 is out of range",
                              "VORTEL removed;"})
      if (s.line.rfind(start, 0) == 0) {
        quoted++;
        expect_quoted(readme, s.line, s.when);
        expect_quoted(readme_txt, s.line, s.when, "\"", "\"");
      }
  EXPECT_EQ(quoted, 7);
}

// The /S example in docs/vortel.md, but for the segment, which depends on
// the DOS; and the lines for a copy switched off and one under a later
// program.
TEST(Guides, ShowTheStatusAsVortelPrintsIt) {
  Pc s;
  s.install();
  s.write_file("SPIN.CUR", cursor_file(4, 4));
  const std::string words = "/C:14 /R:2 /I SPIN.CUR";
  s.start(words);
  std::vector<std::string> lines = said(s.start("/S"));
  ASSERT_EQ(lines.size(), 4u);
  const std::string at = "VORTEL is resident at ";
  ASSERT_EQ(lines[0].substr(0, at.size()), at);
  lines[0].replace(at.size(), 4, "9F4B");  // the top of a 640 KB machine's memory, as in the guide
  lines[0] = size_as_n(lines[0]);
  // The banner as the guide shows it: FFh (blank in code page 437) as a square.
  const std::string square = "\xE2\x96\xA0";
  std::vector<std::string> shown = {"C:\\>VORTEL /S", "", square + kNameAndVersion + square + " Animated text cursor.",
                                    "Copyright (c) the VORTEL developers."};
  shown.insert(shown.end(), lines.begin(), lines.end());
  const Guide doc("docs/vortel.md");
  expect_block(doc, shown, "", "```", "VORTEL /S after VORTEL " + words);

  s.start("/OFF");
  lines = said(s.start("/S"));
  expect_quoted(doc, lines.back(), "for /S while off");
  s.start("/ON");
  s.run_foreign("1c 10");
  lines = said(s.start("/S"));
  ASSERT_EQ(lines.size(), 5u);
  expect_block(doc, {lines[3], lines[4]}, "", "```", "VORTEL /S with INT 1Ch and 10h taken");
}

// Where the option tables of the guides state a default or a range, the
// number is the one of vortel/options.h.  Each statement is found by the
// row it is in and the words around the number; a guide reworded so that
// a statement is no longer found fails too, so that no statement goes
// unchecked.
TEST(Guides, StateTheDefaultsAndRangesOfVortelOptions) {
  struct Statement {
    const char* row;      // the table row: the line starts with it ("": any line)
    const char* words;    // a pattern, each group a number
    int value;
    const char* name;     // of the constant
  };
  const Statement statements[] = {
      {"| `/C:n` |", R"(colour (?:`n` \()?1 to (\d+))", COLOUR_MAX, "COLOUR_MAX"},
      {"| `/C:n` |", R"(outside 0 to (\d+))", COLOUR_MAX, "COLOUR_MAX"},
      {"| `/C:n` |", R"(those are above (\d+))", COLOUR_MAX, "COLOUR_MAX"},
      {"| `/I[:n]` |", R"(`/I`(?: alone)?: (\d+))", IDLE_WAIT_DEFAULT, "IDLE_WAIT_DEFAULT"},
      {"| `/I[:n]` |", R"(ticks \(1 to (\d+)[,;])", IDLE_WAIT_MAX, "IDLE_WAIT_MAX"},
      {"| `/I[:n]` |", R"(above (\d+) is taken as (\d+))", IDLE_WAIT_MAX, "IDLE_WAIT_MAX"},
      {"| `/R:n` |", R"(ticks,? \(?1 to (\d+))", FRAME_RATE_MAX, "FRAME_RATE_MAX"},
      {"| `/R:n` |", R"(above (\d+) as (\d+))", FRAME_RATE_MAX, "FRAME_RATE_MAX"},
      {"| `/R:n` |", R"([(;] ?(\d+), (?:one frame a tick, is )?the default)", FRAME_RATE_DEFAULT,
       "FRAME_RATE_DEFAULT"},
      {"| `/n` |", R"(default(?: is)? (\d+))", REMAP_CHAR_DEFAULT, "REMAP_CHAR_DEFAULT"},
      {"| `/n` |", R"(`n` \(1 to (\d+)\)|outside 1 to (\d+))", REMAP_CHAR_MAX, "REMAP_CHAR_MAX"},
      {"", R"(banner, within (\d+) columns)", LINE_COLUMNS_MAX, "LINE_COLUMNS_MAX"},
  };
  const Guide guides[] = {Guide("README.md"), Guide("docs/vortel.md")};
  for (const auto& st : statements) {
    const std::regex words(st.words);
    int found = 0;
    for (const Guide& g : guides)
      for (size_t i = 0; i < g.lines().size(); i++) {
        const std::string& line = g.lines()[i];
        if (line.rfind(st.row, 0) != 0) continue;
        for (std::sregex_iterator m(line.begin(), line.end(), words), end; m != end; ++m)
          for (size_t k = 1; k < m->size(); k++) {
            if (!(*m)[k].matched) continue;
            found++;
            if (std::stoi((*m)[k]) != st.value)
              ADD_FAILURE_AT(g.path(), g.line_number(i))
                  << "says `" << m->str() << "`, but " << st.name << " (vortel/options.h) is " << st.value;
          }
      }
    EXPECT_GT(found, 0) << "README.md and docs/vortel.md no longer state " << st.name << " as /" << st.words << "/"
                        << (*st.row ? std::string(" in their ") + st.row + " row" : "")
                        << ": state it so, or teach this test the new words";
  }
}

std::string hex_word(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%04Xh", unsigned(v));
  return b;
}

std::string hex_byte(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02Xh", unsigned(v));
  return b;
}

// docs/protocol.md names each request with the number vortel/multiplex.h
// gives it, the numbers that are no request, the answers' values and the
// status layout.
TEST(Guides, DescribeTheMultiplexProtocolAsMultiplexHDefinesIt) {
  const Guide doc("docs/protocol.md");
  const std::pair<int, const char*> requests[] = {
      {MUX_INSTALL_CHECK, "install check"}, {MUX_REMOVE, "remove"},
      {MUX_SET_FRAME, "set a frame byte / the last frame"},  {MUX_OFF, "switch off"},
      {MUX_ON, "switch on"},                {MUX_SET_COLOUR, "set the cursor colour"},
      {MUX_NO_INVERT, "no inversion"},      {MUX_STATUS, "status"},
      {MUX_ON_REPORTED, "switch on, with a report"}, {MUX_SET_IDLE, "idle wait"},
      {MUX_SET_RATE, "frame rate"},         {MUX_HOTKEY, "hotkey"},
      {MUX_NAMES, "the names of /X"},
  };
  auto row = [&](const std::string& start, const std::string& what) {
    for (const auto& line : doc.lines())
      if (line.rfind(start, 0) == 0) return;
    const int near = doc.nearest(start);
    if (near < 0)
      ADD_FAILURE() << doc.path() << " has no row `" << start << "` for " << what;
    else
      ADD_FAILURE_AT(doc.path(), doc.line_number(size_t(near)))
          << "has no row `" << start << "` for " << what << "\n  nearest: `" << doc.lines()[size_t(near)] << "`";
  };
  for (const auto& [ax, name] : requests) row("| " + hex_word(ax) + " | " + name + " |", name);
  row("| " + hex_word(MUX_NAMES + 1) + "-" + hex_word(MUX_ID << 8 | 0xFF) + " | none |",
      "the numbers after the last");
  row("| AX | " + hex_word(MUX_INSTALLED) + ": answered |", "the status answer's AX");
  row("| DI | " + std::to_string(MUX_STATUS_LAYOUT) + ", the layout version", "MUX_STATUS_LAYOUT");
  for (const std::string& words :
       {"AX = " + hex_word(MUX_INSTALLED) + "; all else as passed", "AX = " + hex_word(MUX_ON_DRAWING) + " when",
        "AX = " + hex_word(MUX_ON_HARDWARE_CURSOR) + " when", "CH frame 0-" + std::to_string(MUX_FRAMES - 1),
        "CL " + kColourRange + " (0: the cell keeps its colours)", "(0 off, " + range(1, IDLE_WAIT_MAX) + ")",
        "ticks per frame (" + kRateRange + ";", "CX = " + hex_word(MUX_HOTKEY_NONE) + " in",
        "bit 7 (" + hex_byte(MUX_HOTKEY_SILENT) + ") of CH set: not listening"})
    expect_quoted(doc, words, "or takes", "", "");
  const std::pair<int, const char*> bits[] = {{MUX_STATUS_ON, "switched on"},
                                              {MUX_STATUS_INVERT_OK, "inversion allowed"},
                                              {MUX_STATUS_WINDOWS, "Windows runs"},
                                              {MUX_STATUS_INVERTED, "frames inverted now"}};
  for (const auto& [bit, meaning] : bits) {
    int n = 0;
    while (!(bit >> n & 1)) n++;
    expect_quoted(doc, "bit " + std::to_string(n) + ": " + meaning, "in DH of the status answer", "", "");
  }
}

}  // namespace
}  // namespace vk

namespace vk {
namespace {

// docs/contributing.md sends a newcomer to files by name: each one it
// names in backticks is there (a name with NAME in it is a pattern).
TEST(Guides, ContributingNamesFilesThatExist) {
  std::ifstream f(std::string(VK_SOURCE_DIR) + "/docs/contributing.md");
  const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  const std::regex path_re(R"(`((?:[a-z]+/)+[A-Za-z_.*-]+\.(?:cpp|h|S|md|sh|cmake|in|txt))`)");
  int named = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), path_re); it != std::sregex_iterator(); ++it) {
    const std::string path = (*it)[1];
    if (path.find("NAME") != std::string::npos || path.find('*') != std::string::npos ||
        path.rfind("build/", 0) == 0)
      continue;
    named++;
    std::ifstream probe(std::string(VK_SOURCE_DIR) + "/" + path);
    EXPECT_TRUE(probe.good()) << "docs/contributing.md names " << path << ", which is not in the tree";
  }
  EXPECT_GT(named, 0) << "no file names found: the pattern no longer matches the page";
}

}  // namespace
}  // namespace vk
