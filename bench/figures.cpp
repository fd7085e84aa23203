#include "bench/figures.h"

#include <algorithm>
#include <map>

namespace bench {

const char* const kBeginMarker =
    "<!-- figures: scripts/bench.sh writes this table from build/bench/bench; limits and goals: bench/limits.h -->";
const char* const kEndMarker = "<!-- end of figures -->";

std::string Limit::text() const {
  switch (bound) {
    case kNone: return "";
    case kAtMost: return "<= " + std::to_string(value);
    case kBelow: return "< " + std::to_string(value);
    case kAtLeast: return ">= " + std::to_string(value);
    case kYes: return "yes";
  }
  return "";
}

bool Limit::holds(long figure) const {
  switch (bound) {
    case kNone: return true;
    case kAtMost: return figure <= value;
    case kBelow: return figure < value;
    case kAtLeast: return figure >= value;
    case kYes: return figure != 0;
  }
  return true;
}

void Table::add(const std::string& figure, uint64_t n, Limit limit) { add(figure, {n}, limit); }

void Table::add(const std::string& figure, std::initializer_list<uint64_t> ns, Limit limit) {
  Row r{figure, "", {}, limit};
  for (uint64_t n : ns) {
    r.value += (r.value.empty() ? "" : " / ") + std::to_string(n);
    r.numbers.push_back(long(n));
  }
  rows_.push_back(r);
}

void Table::add_text(const std::string& figure, const std::string& value, Limit limit) {
  rows_.push_back({figure, value, {}, limit});
}

void Table::add_yes(const std::string& figure, bool yes, Limit limit) {
  rows_.push_back({figure, yes ? "yes" : "NO", {long(yes)}, limit});
}

void Table::add_na(const std::string& figure, Limit limit) { rows_.push_back({figure, "n/a", {}, limit}); }

namespace {

std::string padded(const std::string& s, size_t width, bool right = false) {
  if (s.size() >= width) return s;
  std::string fill(width - s.size(), ' ');
  return right ? fill + s : s + fill;
}

struct Cells {
  std::string figure, value, limit, goal;
};

Cells cells_of(const Row& r) { return {r.figure, r.value, r.limit.text(), r.limit.goal}; }

std::string trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The rows of a Markdown table's text, by figure (header and rule left out).
std::vector<Cells> parse(const std::string& text) {
  std::vector<Cells> out;
  size_t at = 0;
  bool header = true;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.size() < 2 || line[0] != '|') continue;
    std::vector<std::string> c;
    size_t from = 1;
    for (size_t bar; (bar = line.find('|', from)) != std::string::npos; from = bar + 1)
      c.push_back(trimmed(line.substr(from, bar - from)));
    if (header) {
      header = false;
      continue;
    }
    if (!c.empty() && c[0].find_first_not_of('-') == std::string::npos) continue;
    c.resize(4);
    out.push_back({c[0], c[1], c[2], c[3]});
  }
  return out;
}

bool between_markers(const std::string& text, size_t* begin, size_t* end) {
  size_t b = text.find(kBeginMarker), e = text.find(kEndMarker);
  if (b == std::string::npos || e == std::string::npos || e < b) return false;
  *begin = text.find('\n', b) + 1;
  *end = e;
  return true;
}

}  // namespace

std::string Table::markdown() const {
  const Cells head{"figure", "value", "limit", "goal"};
  size_t w[4] = {head.figure.size(), head.value.size(), head.limit.size(), head.goal.size()};
  for (const auto& r : rows_) {
    Cells c = cells_of(r);
    w[0] = std::max(w[0], c.figure.size());
    w[1] = std::max(w[1], c.value.size());
    w[2] = std::max(w[2], c.limit.size());
    w[3] = std::max(w[3], c.goal.size());
  }
  auto line = [&](const Cells& c) {
    return "| " + padded(c.figure, w[0]) + " | " + padded(c.value, w[1], true) + " | " + padded(c.limit, w[2]) +
           " | " + padded(c.goal, w[3]) + " |\n";
  };
  std::string out = line(head);
  out += "|" + std::string(w[0] + 2, '-') + "|" + std::string(w[1] + 2, '-') + "|" + std::string(w[2] + 2, '-') +
         "|" + std::string(w[3] + 2, '-') + "|\n";
  for (const auto& r : rows_) out += line(cells_of(r));
  return out;
}

std::vector<std::string> Table::broken_limits() const {
  std::vector<std::string> out;
  for (const auto& r : rows_)
    for (long n : r.numbers)
      if (!r.limit.holds(n)) {
        out.push_back(r.figure + ": " + (r.limit.bound == Limit::kYes ? r.value : std::to_string(n)) +
                      ", its limit " + r.limit.text());
        break;
      }
  return out;
}

std::vector<std::string> differences(const std::string& file_text, const Table& table) {
  size_t begin, end;
  if (!between_markers(file_text, &begin, &end))
    return {std::string("no table between the markers \"") + kBeginMarker + "\" and \"" + kEndMarker + "\""};
  std::vector<Cells> shown = parse(file_text.substr(begin, end - begin));
  std::map<std::string, Cells> by_figure;
  for (const auto& c : shown) by_figure[c.figure] = c;
  std::vector<std::string> out;
  auto said = [](const Cells& c) {
    return c.value + (c.limit.empty() ? "" : ", limit " + c.limit) + (c.goal.empty() ? "" : ", goal " + c.goal);
  };
  for (const auto& r : table.rows()) {
    Cells now = cells_of(r);
    auto it = by_figure.find(r.figure);
    if (it == by_figure.end()) {
      out.push_back(r.figure + ": missing (the bench measures " + said(now) + ")");
      continue;
    }
    const Cells& was = it->second;
    std::string what;
    auto cell = [&](const char* name, const std::string& in_file, const std::string& in_bench) {
      if (in_file == in_bench) return;
      what += std::string(what.empty() ? "" : "; ") + name + (in_file.empty() ? "(none)" : in_file) + " in the file, " +
              (in_bench.empty() ? "(none)" : in_bench) + " now";
    };
    cell("", was.value, now.value);
    cell("limit ", was.limit, now.limit);
    cell("goal ", was.goal, now.goal);
    if (!what.empty()) out.push_back(r.figure + ": " + what);
    by_figure.erase(it);
  }
  for (const auto& c : shown)
    if (by_figure.count(c.figure)) out.push_back(c.figure + ": a row the bench no longer has");
  if (out.empty() && file_text.substr(begin, end - begin) != table.markdown())
    out.push_back("the rows agree, but their order or layout is not the bench's");
  return out;
}

bool write_into(std::string& file_text, const Table& table) {
  size_t begin, end;
  if (!between_markers(file_text, &begin, &end)) return false;
  file_text.replace(begin, end - begin, table.markdown());
  return true;
}

}  // namespace bench
