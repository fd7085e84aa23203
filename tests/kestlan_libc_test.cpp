// The small C library of dos/ as KESTLAN relies on it, through LIBCPROBE.COM
// on the simulated PC: formatted output, atoi, fgets at the end of input and
// with short buffers, and files written in text and binary mode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "pcsim/pcsim.h"
#include "support/pc.h"

namespace {

using pcsim::Machine;
using pcsim::RunResult;

RunResult probe(Machine& m, const std::string& what, const std::string& input = "") {
  RunResult r = m.run(vk::com_path("LIBCPROBE"), " " + what, input);
  EXPECT_FALSE(r.crashed);
  EXPECT_FALSE(r.runaway);
  EXPECT_TRUE(m.violations().empty());
  return r;
}

TEST(Libc, PrintfFormatsCharactersNumbersAndStrings) {
  Machine m;
  RunResult r = probe(m, "PRINTF");
  const std::string shown = "[text|0|-2147483648|2147483647|q|%|%x|(null)]";
  EXPECT_EQ(r.console, shown + "\r\n" + std::to_string(shown.size()));
}

TEST(Libc, AtoiSkipsWhiteSpaceTakesOneSignAndStopsAtANonDigit) {
  Machine m;
  RunResult r = probe(m, "ATOI",
                      "0\n42\n-17\n+8\n \t\v\f\r 12\n12abc\nabc\n--3\n+ 3\n-0\n007\n2147483647\n-2147483648\n");
  // A CR inside a line is dropped by the text stream, so " \t\v\f\r 12" is 12 as well.
  EXPECT_EQ(r.console, "0,42,-17,8,12,12,0,0,0,0,7,2147483647,-2147483648,");
}

TEST(Libc, FgetsSplitsLongLinesAndKeepsTheBufferAtTheEnd) {
  Machine m;
  RunResult r = probe(m, "FGETS", "abcdefgh\r\nij\r\n\r\nxyz");
  // Pieces of at most 5 characters, CR LF read as LF; the last piece stays
  // in the buffer after the end, and a further call still gives NULL.
  EXPECT_EQ(r.console, "<abcde><fgh\r\n><ij\r\n><\r\n><xyz>=xyz");
  EXPECT_EQ(r.exit_code, 0);
}

TEST(Libc, FilesAreWrittenInTextOrBinaryModeAndFailuresAreReported) {
  vk::Pc pc;
  RunResult r = probe(pc.m(), "FILES");
  EXPECT_EQ(r.exit_code, 0) << "bit 1: a bad open succeeded, 2: fputc, 4: fwrite, 8: fclose";
  auto slurp = [&](const std::string& name) {
    vk::Bytes b = pc.file(name);
    return std::string(b.begin(), b.end());
  };
  EXPECT_EQ(slurp("TEXT.OUT"), "A\r\nB");
  EXPECT_EQ(slurp("BIN.OUT"), std::string("\n\r\x1A\0\xFF\x80", 6) + std::string(300, 'x'));
  EXPECT_FALSE(pc.exists("NODIR"));
}

}  // namespace
