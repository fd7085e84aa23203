// doctext: one of our Markdown documents (or a stretch of it) as a DOS text
// file for the packages: plain characters, lines of at most 78 columns, CR LF.
//
//   doctext IN.md -o OUT.TXT [--title TEXT] [--from LINE --to LINE]
//
// --from and --to take the stretch between the line equal to the --from LINE
// and the line equal to the --to LINE, both left out; a missing line is an error, so
// a document that changes under the package fails the build instead of
// giving a short file. --title puts a heading of its own on top.
//
// It knows the Markdown our docs use: headings, paragraphs, "- " lists,
// fenced code, tables, `code`, **bold**, *emphasis*, [links](...) and images
// (left out). A table becomes two columns: the first cell, then the others.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kColumns = 78;
constexpr size_t kKeyColumnMax = 24;

// The few characters beyond ASCII our docs use, in their plain form.
std::string plain_characters(const std::string& in) {
  static const struct {
    const char* utf8;
    const char* ascii;
  } map[] = {{"\u00d7", "x"},  {"\u2014", "-"},  {"\u2013", "-"},  {"\u25a0", "#"},   {"\u2019", "'"},
             {"\u2018", "'"},  {"\u201c", "\""}, {"\u201d", "\""}, {"\u2026", "..."}, {"\u2192", "->"},
             {"\u00a0", " "}};
  std::string out;
  for (size_t i = 0; i < in.size();) {
    const unsigned char c = in[i];
    if (c < 0x80) {
      out += char(c);
      i++;
      continue;
    }
    bool known = false;
    for (const auto& m : map) {
      const size_t n = std::strlen(m.utf8);
      if (in.compare(i, n, m.utf8) == 0) {
        out += m.ascii;
        i += n;
        known = true;
        break;
      }
    }
    if (known) continue;
    out += '?';
    i++;
    while (i < in.size() && (static_cast<unsigned char>(in[i]) & 0xC0) == 0x80) i++;
  }
  return out;
}

// Inline markup dropped: backticks, emphasis stars (outside code), links to their text.
std::string inline_text(const std::string& in) {
  std::string out;
  bool code = false;
  for (size_t i = 0; i < in.size(); i++) {
    const char c = in[i];
    if (c == '`') {
      code = !code;
      continue;
    }
    if (code) {
      out += c;
      continue;
    }
    if (c == '*') continue;
    if (c == '[') {
      const size_t close = in.find("](", i);
      const size_t end = close == std::string::npos ? close : in.find(')', close);
      if (end != std::string::npos && in.find('\n', i) > end) {
        out += inline_text(in.substr(i + 1, close - i - 1));
        i = end;
        continue;
      }
    }
    out += c;
  }
  return out;
}

std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// Words filled into lines of at most kColumns: the first line starts with
// `first`, the others with `rest`. A word longer than a line stands alone.
void wrap(std::vector<std::string>& out, const std::string& text, const std::string& first,
          const std::string& rest) {
  std::istringstream words(text);
  std::string word, line = first;
  bool empty = true;
  while (words >> word) {
    if (!empty && line.size() + 1 + word.size() > kColumns) {
      out.push_back(line);
      line = rest;
      empty = true;
    }
    if (!empty) line += ' ';
    line += word;
    empty = false;
  }
  if (!empty || line != rest) out.push_back(line);
}

struct Converter {
  std::vector<std::string> out;
  std::string paragraph;  // the paragraph or list item being gathered
  bool item = false;      // it is a list item
  std::vector<std::vector<std::string>> table;

  void blank() {
    if (!out.empty() && !out.back().empty()) out.push_back("");
  }
  void flush_paragraph() {
    if (trim(paragraph).empty()) {
      paragraph.clear();
      return;
    }
    if (!item) blank();
    wrap(out, inline_text(paragraph), item ? "  - " : "", item ? "    " : "");
    paragraph.clear();
  }
  void flush_table() {
    if (table.empty()) return;
    blank();
    size_t key = 0;
    for (const auto& row : table)
      if (row[0].size() <= kKeyColumnMax) key = std::max(key, row[0].size());
    const std::string hang(2 + key + 2, ' ');
    for (size_t r = 0; r < table.size(); r++) {
      const auto& row = table[r];
      std::string rest;
      for (size_t c = 1; c < row.size(); c++) rest += (c > 1 ? "; " : "") + row[c];
      if (row[0].size() > key) {
        out.push_back("  " + row[0]);
        wrap(out, rest, hang, hang);
      } else {
        wrap(out, rest, "  " + row[0] + std::string(key - row[0].size() + 2, ' '), hang);
      }
      if (r == 0)  // the header row, underlined
        out.push_back("  " + std::string(key, '-') + "  " +
                      std::string(std::min(rest.size(), kColumns - hang.size()), '-'));
    }
    table.clear();
  }
  void flush() {
    flush_paragraph();
    flush_table();
  }

  void heading(int level, const std::string& text) {
    flush();
    blank();
    if (level > 1 && !out.empty()) out.push_back("");
    const std::string t = inline_text(text);
    out.push_back(t);
    out.push_back(std::string(t.size(), level == 1 ? '=' : '-'));
  }

  // A code block is indented two columns where all of it fits so. A line
  // that is too long goes on over the next lines under the text after its
  // last gap of two blanks (past a marker such as "<-" or "#" there), or
  // 4 columns further in than it starts.
  void code_block(const std::vector<std::string>& lines) {
    size_t widest = 0;
    for (const std::string& l : lines) widest = std::max(widest, l.size());
    const std::string indent(widest + 2 <= kColumns ? 2 : 0, ' ');
    for (const std::string& line : lines) {
      if (trim(line).empty()) {
        out.push_back("");
        continue;
      }
      std::string rest = indent + line;
      if (rest.size() <= kColumns) {
        out.push_back(rest);
        continue;
      }
      // The column the text goes on in: after the last gap of two blanks, or
      // where the line starts; past a marker there ("<-", "#"), otherwise
      // 4 further in at the line's start.
      const size_t start = rest.find_first_not_of(' ');
      const size_t gap = rest.rfind("  ", kColumns);
      size_t column = gap != std::string::npos && gap > start ? rest.find_first_not_of(' ', gap) : start;
      const size_t marker_end = rest.find(' ', column);
      if (marker_end != std::string::npos &&
          std::none_of(rest.begin() + long(column), rest.begin() + long(marker_end),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
        column = marker_end + 1;
      else if (column == start)
        column = start + 4;
      while (rest.size() > kColumns) {
        const size_t cut = rest.rfind(' ', kColumns);
        if (cut == std::string::npos || cut <= column) break;
        out.push_back(rest.substr(0, cut));
        rest = std::string(column, ' ') + trim(rest.substr(cut));
      }
      out.push_back(rest);
    }
  }

  void run(const std::vector<std::string>& lines) {
    bool code = false;
    std::vector<std::string> block;
    for (const std::string& raw : lines) {
      const std::string line = plain_characters(raw);
      const std::string t = trim(line);
      if (t.rfind("```", 0) == 0) {
        flush();
        if (code) {
          blank();
          code_block(block);
          block.clear();
        }
        code = !code;
        continue;
      }
      if (code) {
        block.push_back(line);
        continue;
      }
      if (t.empty()) {
        flush();
        item = false;
      } else if (t[0] == '#') {
        const size_t level = t.find_first_not_of('#');
        heading(int(level), trim(t.substr(level)));
      } else if (t[0] == '|') {
        flush_paragraph();
        if (t.find_first_not_of("|-: ") == std::string::npos) continue;  // the header's rule
        std::vector<std::string> cells;
        std::string cell;
        bool in_code = false;
        for (size_t i = 1; i < t.size(); i++) {
          if (t[i] == '`') in_code = !in_code;
          if (t[i] == '|' && !in_code) {
            cells.push_back(inline_text(trim(cell)));
            cell.clear();
          } else {
            cell += t[i];
          }
        }
        if (!trim(cell).empty()) cells.push_back(inline_text(trim(cell)));
        if (cells.empty()) cells.push_back("");
        table.push_back(cells);
      } else if (t.rfind("![", 0) == 0) {
        flush();
      } else if (t.rfind("- ", 0) == 0) {
        flush();
        if (!item) blank();
        item = true;
        paragraph = t.substr(2);
      } else {
        flush_table();
        paragraph += (paragraph.empty() ? "" : " ") + t;
      }
    }
    flush();
    while (!out.empty() && out.back().empty()) out.pop_back();
  }
};

int usage() {
  std::cerr << "usage: doctext IN.md -o OUT.TXT [--title TEXT] [--from LINE --to LINE]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string in_path, out_path, title, from, to;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    if (a == "-o") {
      if (!value(out_path)) return usage();
    } else if (a == "--title") {
      if (!value(title)) return usage();
    } else if (a == "--from") {
      if (!value(from)) return usage();
    } else if (a == "--to") {
      if (!value(to)) return usage();
    } else if (in_path.empty() && a[0] != '-') {
      in_path = a;
    } else {
      return usage();
    }
  }
  if (in_path.empty() || out_path.empty() || from.empty() != to.empty()) return usage();

  std::ifstream in(in_path, std::ios::binary);
  if (!in) {
    std::cerr << "doctext: cannot read " << in_path << "\n";
    return 1;
  }
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  if (!from.empty()) {
    size_t a = 0;
    while (a < lines.size() && trim(lines[a]) != from) a++;
    size_t b = a;
    while (b < lines.size() && trim(lines[b]) != to) b++;
    if (b >= lines.size()) {
      std::cerr << "doctext: " << in_path << " has no line \"" << (a >= lines.size() ? from : to) << "\""
                << (a >= lines.size() ? "" : " after \"" + from + "\"") << "\n";
      return 1;
    }
    lines = std::vector<std::string>(lines.begin() + long(a) + 1, lines.begin() + long(b));
  }

  Converter c;
  if (!title.empty()) c.heading(1, title);
  c.run(lines);

  std::string text;
  for (const std::string& l : c.out) text += l + "\r\n";
  std::ofstream out(out_path, std::ios::binary);
  out << text;
  if (!out.flush()) {
    std::cerr << "doctext: cannot write " << out_path << "\n";
    return 1;
  }
  return 0;
}
