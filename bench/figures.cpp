/*
 * Collects measured figures as rows, keeping each as the text to print and, where there are any,
 * the numbers its limit is checked against. The add methods append rows in call order; a row
 * without numbers shows its limit but cannot break it. Printing and checking read the stored rows
 * and change nothing, so either can come first or be repeated.
 */
#include "bench/figures.h"

#include <algorithm>

namespace bench {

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
    // The limit's value plays no part: a yes row stores 1 or 0, and 0 breaks it.
    case kYes: return figure != 0;
  }
  return true;
}

void Table::add(const std::string& figure, uint64_t n, Limit limit) { add(figure, {n}, limit); }

void Table::add(const std::string& figure, std::initializer_list<uint64_t> ns, Limit limit) {
  Row r{figure, "", {}, limit};
  for (uint64_t n : ns) {
    // The separator goes before each number but the first, so {5, 6} prints as "5 / 6" while both
    // stay separately checkable.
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
  // Also keeps the unsigned subtraction below from wrapping when the text is wider than the
  // column.
  if (s.size() >= width) return s;
  std::string fill(width - s.size(), ' ');
  return right ? fill + s : s + fill;
}

struct Cells {
  std::string figure, value, limit, goal;
};

Cells cells_of(const Row& r) { return {r.figure, r.value, r.limit.text(), r.limit.goal}; }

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
  // The two extra dashes match the spaces around each cell.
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
        // A failed yes row shows its printed "NO" instead of 0.
        out.push_back(r.figure + ": " + (r.limit.bound == Limit::kYes ? r.value : std::to_string(n)) +
                      ", its limit " + r.limit.text());
        // One line per row: {130, 125} against at most 120 reports just 130.
        break;
      }
  return out;
}

}  // namespace bench
