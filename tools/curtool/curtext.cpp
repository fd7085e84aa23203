// Reading and writing the cursor text format.
#include "curtext.h"

#include <cctype>
#include <sstream>

namespace curtool {
namespace {

constexpr char kLit = '#', kUnlit = '.';

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) b++;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) e--;
  return s.substr(b, e - b);
}

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string ordinal(int n) {
  const char* suffix = (n % 100 >= 11 && n % 100 <= 13) ? "th"
                       : n % 10 == 1                    ? "st"
                       : n % 10 == 2                    ? "nd"
                       : n % 10 == 3                    ? "rd"
                                                        : "th";
  return std::to_string(n) + suffix;
}

std::string printable(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 0x21 && u < 0x7F) return std::string("'") + c + "'";
  if (c == ' ') return "a blank";
  if (c == '\t') return "a tab";
  char buf[16];
  std::snprintf(buf, sizeof buf, "byte %02Xh", u);
  return buf;
}

// One pass over the lines, one frame open at a time.
class Parser {
 public:
  Parser(const std::string& name) : name_(name) {}

  Design run(const std::string& text) {
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
      line_++;
      size_t semi = raw.find(';');
      std::string s = trim(semi == std::string::npos ? raw : raw.substr(0, semi));
      if (!s.empty()) statement(s);
    }
    close_frame();
    if (d_.frames.empty()) fail(name_ + ": no frames (a frame begins with a line 'frame')");
    return d_;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const { throw InputError(what); }
  [[noreturn]] void fail_here(const std::string& what) const {
    fail(name_ + ":" + std::to_string(line_) + ": " + what);
  }

  void statement(const std::string& s) {
    std::string word = s.substr(0, s.find_first_of(" \t"));
    std::string rest = trim(s.substr(word.size()));
    word = lower(word);
    if (word == "frame") start_frame(rest);
    else if (word == "8-line") start_rows8(rest);
    else if (word == "description") set_description(rest);
    else pixel_row(s);
  }

  void set_description(const std::string& text) {
    if (in_frame_) fail_here("'description' comes before the first frame");
    if (have_description_) fail_here("a second 'description' line");
    if (text.empty()) fail_here("'description' without a text");
    have_description_ = true;
    d_.description = text;
  }

  void start_frame(const std::string& number) {
    close_frame();
    const int next = int(d_.frames.size()) + 1;
    if (!number.empty() && number != std::to_string(next))
      fail_here("'frame " + number + "' where frame " + std::to_string(next) + " comes next");
    if (next > kMaxFrames)
      fail_here("a " + ordinal(next) + " frame; a cursor has at most " + std::to_string(kMaxFrames) + " frames");
    in_frame_ = true;
    frame_line_ = line_;
    rows16_ = rows8_ = 0;
    in_rows8_ = false;
    cur_ = Frame{};
  }

  void start_rows8(const std::string& rest) {
    if (!rest.empty()) fail_here("'8-line' stands alone on its line");
    if (!in_frame_) fail_here("'8-line' before the first frame");
    if (in_rows8_) fail_here("a second '8-line' block in frame " + std::to_string(frame_number()));
    if (rows16_ != 16)
      fail_here("'8-line' after " + std::to_string(rows16_) + " rows; frame " + std::to_string(frame_number()) +
                " needs its 16 rows first");
    in_rows8_ = true;
  }

  void pixel_row(const std::string& s) {
    uint8_t bits = 0;
    for (size_t i = 0; i < s.size(); i++) {
      if (s[i] != kLit && s[i] != kUnlit) {
        if (i == 0 && std::isalpha(static_cast<unsigned char>(s[0])))
          fail_here("'" + s.substr(0, s.find_first_of(" \t")) +
                    "' is neither a row of pixels nor a known word (frame, 8-line, description)");
        fail_here(printable(s[i]) + " in column " + std::to_string(i + 1) + " is not a pixel ('" + kLit +
                  "' lit, '" + kUnlit + "' unlit)");
      }
      if (i < 8 && s[i] == kLit) bits |= uint8_t(0x80 >> i);
    }
    if (s.size() != 8)
      fail_here("a row of " + std::to_string(s.size()) + (s.size() == 1 ? " pixel" : " pixels") +
                "; a row has 8");
    if (!in_frame_) fail_here("a row before the first 'frame' line");
    if (in_rows8_) {
      if (rows8_ == 8)
        fail_here("a 9th row in the 8-line block of frame " + std::to_string(frame_number()) + "; it has 8");
      cur_.rows8[size_t(rows8_++)] = bits;
    } else {
      if (rows16_ == 16)
        fail_here("a 17th row in frame " + std::to_string(frame_number()) +
                  "; a frame has 16 (an 8-line block begins with '8-line')");
      cur_.rows16[size_t(rows16_++)] = bits;
    }
  }

  void close_frame() {
    if (!in_frame_) return;
    const std::string where = name_ + ":" + std::to_string(frame_line_) + ": frame " + std::to_string(frame_number());
    if (rows16_ != 16) fail(where + " has " + std::to_string(rows16_) + " of its 16 rows");
    if (in_rows8_ && rows8_ != 8)
      fail(where + ": its 8-line block has " + std::to_string(rows8_) + " of its 8 rows");
    if (!in_rows8_) cur_.rows8 = derived_rows8(cur_.rows16);
    d_.frames.push_back(cur_);
    in_frame_ = false;
  }

  int frame_number() const { return int(d_.frames.size()) + 1; }

  std::string name_;
  int line_ = 0;
  Design d_;
  bool have_description_ = false;
  bool in_frame_ = false, in_rows8_ = false;
  int frame_line_ = 0, rows16_ = 0, rows8_ = 0;
  Frame cur_;
};

template <size_t N>
void put_rows(std::ostringstream& out, const std::array<uint8_t, N>& rows) {
  for (uint8_t b : rows) {
    for (int bit = 7; bit >= 0; bit--) out << ((b >> bit) & 1 ? kLit : kUnlit);
    out << '\n';
  }
}

}  // namespace

Design parse_cursor_text(const std::string& text, const std::string& name) { return Parser(name).run(text); }

std::string format_cursor_text(const Design& d, const TextOptions& opt) {
  std::ostringstream out;
  if (!opt.heading.empty()) out << "; " << opt.heading << "\n";
  if (!d.description.empty()) out << "description " << d.description << "\n";
  for (size_t f = 0; f < d.frames.size(); f++) {
    const Frame& fr = d.frames[f];
    out << (f || !opt.heading.empty() || !d.description.empty() ? "\n" : "") << "frame " << f + 1 << "\n";
    put_rows(out, fr.rows16);
    if (opt.both_blocks || fr.rows8 != derived_rows8(fr.rows16)) {
      out << "8-line\n";
      put_rows(out, fr.rows8);
    }
  }
  return out.str();
}

}  // namespace curtool
