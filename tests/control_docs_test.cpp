// The guides show VORTEL's texts as the program prints them: the option
// summary in README.md, docs/vortel.md and README.TXT, and every message
// line the guides quote, each produced here by the real VORTEL.COM in the
// situation the guides describe.
#include "support/pc.h"
#include "support/vortel_texts.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace vk {
namespace {

std::string source(const std::string& path) {
  std::ifstream f(std::string(VK_SOURCE_DIR) + "/" + path, std::ios::binary);
  EXPECT_TRUE(f) << path;
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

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

// The lines after the banner.
std::vector<std::string> said(const RunResult& r) {
  EXPECT_EQ(r.console.substr(0, kBanner.size()), kBanner);
  return console_lines(r.console.substr(kBanner.size()));
}

TEST(Guides, ShowTheOptionSummaryAsVortelPrintsIt) {
  Pc s;
  std::vector<std::string> lines = said(s.start("/?"));
  ASSERT_FALSE(lines.empty());
  lines.erase(lines.begin());  // the empty line before the syntax line
  std::string block, indented;
  for (const auto& l : lines) {
    block += l + "\n";
    indented += (l.empty() ? "" : "  " + l) + "\n";
  }
  EXPECT_NE(source("README.md").find("```\n" + block + "```\n"), std::string::npos) << block;
  EXPECT_NE(source("docs/vortel.md").find("```\n" + block + "```\n"), std::string::npos);
  EXPECT_NE(source("packaging/README.TXT.in").find("\n\n" + indented + "\n"), std::string::npos) << indented;
}

// A line with the resident block's size as the guides quote it, "N bytes":
// the size moves with the build (build/bench/figures.md), so no guide keeps it.
std::string size_as_n(std::string line) {
  const size_t end = line.find(" bytes");
  if (end == std::string::npos) return line;
  const size_t begin = line.rfind(' ', end - 1) + 1;
  return line.replace(begin, end - begin, "N");
}

// Each situation a guide describes, and what VORTEL says in it; *removal
// is the line of a removal from conventional memory.
std::vector<std::string> messages(std::string* removal) {
  std::vector<std::string> out;
  auto add = [&](const RunResult& r) {
    for (const auto& l : said(r)) out.push_back(l);
  };
  {
    Pc s;
    add(s.start("/OFF"));                       // not resident
    s.write_file("SHORT.CUR", [] { Bytes b = cursor_file(3, 2); b.resize(1 + 2 * 16); return b; }());
    Bytes longer = cursor_file(1, 1);
    longer.push_back(7);
    s.write_file("LONG.CUR", longer);
    s.write_file("MANY.CUR", cursor_file(12, 12));
    s.write_file("ZERO.CUR", Bytes{0});
    add(s.install("SPIN.CUR CON SHORT.CUR LONG.CUR MANY.CUR ZERO.CUR /X /C:99 /R:20 /I:300 /0 /300"));
    s.write_file("SPIN.CUR", cursor_file(4, 4));
    add(s.start("/OFF"));
    add(s.start("/OFF"));
    add(s.start("/ON"));
    add(s.start("/ON"));
    add(s.start("SPIN.CUR"));
    add(s.start("/OFF"));
    s.run_foreign("10");
    add(s.start("/ON"));                        // INT 10h not back
    add(s.start("/U"));                         // refused
  }
  {
    Pc s;
    s.install();
    add(s.start("/U"));
    out.back() = size_as_n(out.back());
    *removal = out.back();
  }
  {
    pcsim::Config cfg;
    cfg.windows = 1;
    cfg.win_160a_cx = 3;
    Pc s(cfg);
    add(s.start());
  }
  return out;
}

TEST(Guides, QuoteTheMessagesAsVortelPrintsThem) {
  const std::string vortel_md = flowing(source("docs/vortel.md"));
  const std::string readme = flowing(source("README.md")), readme_txt = flowing(source("packaging/README.TXT.in"));
  std::string removal;
  const std::vector<std::string> lines = messages(&removal);
  EXPECT_EQ(lines.size(), 23u);
  for (const auto& line : lines) EXPECT_NE(vortel_md.find("`" + line + "`"), std::string::npos) << line;
  // The short guides quote some of them.
  for (const char* line : {"VORTEL switched off; VORTEL /ON brings the animated cursor back.",
                           "SPIN.CUR loaded into the resident VORTEL: 4 frames.", "VORTEL is not resident.",
                           "Cannot open the cursor file SPIN.CUR.", "Unknown switch /X ignored.",
                           "/R:20 is out of range (1-9): 9 taken."}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    EXPECT_NE(readme.find(std::string("`") + line + "`"), std::string::npos) << line;
    EXPECT_NE(readme_txt.find(std::string("\"") + line + "\""), std::string::npos) << line;
  }
  EXPECT_NE(readme.find("`" + removal + "`"), std::string::npos) << removal;
  EXPECT_NE(readme_txt.find("\"" + removal + "\""), std::string::npos) << removal;
}

// The /S example in docs/vortel.md, but for the segment, which depends on
// the DOS; and the lines for a copy switched off and one under a later
// program.
TEST(Guides, ShowTheStatusAsVortelPrintsIt) {
  Pc s;
  s.install();
  s.write_file("SPIN.CUR", cursor_file(4, 4));
  s.start("/C:14 /R:2 /I SPIN.CUR");
  std::vector<std::string> lines = said(s.start("/S"));
  ASSERT_EQ(lines.size(), 4u);
  const std::string at = "VORTEL is resident at ";
  ASSERT_EQ(lines[0].substr(0, at.size()), at);
  lines[0].replace(at.size(), 4, "9F4B");  // the top of a 640 KB machine's memory, as in the guide
  lines[0] = size_as_n(lines[0]);
  std::string shown = "C:\\>VORTEL /S\n\n\xE2\x96\xA0 VORTEL 3.5 \xE2\x96\xA0 Animated text cursor.\n"
                      "Copyright (c) the VORTEL developers.\n";
  for (const auto& l : lines) shown += l + "\n";
  const std::string doc = source("docs/vortel.md");
  EXPECT_NE(doc.find("```\n" + shown + "```\n"), std::string::npos) << shown;

  s.start("/OFF");
  lines = said(s.start("/S"));
  EXPECT_NE(flowing(doc).find("`" + lines.back() + "`"), std::string::npos) << lines.back();
  s.start("/ON");
  s.run_foreign("1c 10");
  lines = said(s.start("/S"));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_NE(doc.find("```\n" + lines[3] + "\n" + lines[4] + "\n```\n"), std::string::npos) << lines[3];
}

}  // namespace
}  // namespace vk
