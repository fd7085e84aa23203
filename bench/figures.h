// The bench's table: rows of figures, each with the limit it is held to
// (bench/limits.h) and the goal it aims at, printed as one Markdown table.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace bench {

// What a figure may not exceed (or fall below).  Only the bound fails; the
// goal is printed beside it and never checked.
struct Limit {
  enum Bound { kNone, kAtMost, kBelow, kAtLeast, kYes };
  Bound bound = kNone;
  long value = 0;
  const char* goal = "";

  std::string text() const;  // "<= 2880", "< 5000", ">= 120", "yes", ""
  bool holds(long figure) const;
};

struct Row {
  std::string figure;  // what is measured: the row's name, unique in its table
  std::string value;   // as printed: "1234", "5 / 6", "48 + 4", "yes", "n/a"
  std::vector<long> numbers;  // what the limit applies to (each of them)
  Limit limit;
};

class Table {
 public:
  // One number, several shown as "a / b", free text, yes or no, not measured.
  void add(const std::string& figure, uint64_t n, Limit limit = {});
  void add(const std::string& figure, std::initializer_list<uint64_t> ns, Limit limit = {});
  void add_text(const std::string& figure, const std::string& value, Limit limit = {});
  void add_yes(const std::string& figure, bool yes, Limit limit = {});
  void add_na(const std::string& figure, Limit limit = {});

  const std::vector<Row>& rows() const { return rows_; }
  std::string markdown() const;

  // One line per broken limit: the row, the figure and the limit.  A row
  // that could not be measured ("n/a") breaks none.
  std::vector<std::string> broken_limits() const;

 private:
  std::vector<Row> rows_;
};

}  // namespace bench
