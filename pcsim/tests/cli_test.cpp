// The pcsim command line as a user meets it: each mistake names itself on stderr and ends with its status.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
std::string com(const std::string& name) { return std::string(PCSIM_TEST_COM_DIR) + "/" + name + ".COM"; }

struct Outcome { int status = -1; std::string out, err; };

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Runs the pcsim executable with these words, in dir, with umask mask.
Outcome pcsim_cli(const std::vector<std::string>& words, const std::string& dir, mode_t mask = 022) {
  const std::string out = dir + "/cli.out", err = dir + "/cli.err";
  pid_t pid = fork();
  if (pid == 0) {
    umask(mask);
    if (chdir(dir.c_str()) != 0) _exit(127);
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    std::vector<char*> argv{const_cast<char*>(PCSIM_CLI)};
    for (const auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    execv(PCSIM_CLI, argv.data());
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  Outcome o;
  o.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  o.out = slurp(out);
  o.err = slurp(err);
  unlink(out.c_str());
  unlink(err.c_str());
  return o;
}

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/pcsim-cli-XXXXXX";
    dir_ = mkdtemp(tmpl);
    std::ofstream(dir_ + "/plain.txt") << "x";
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string dir_;
};
}  // namespace

TEST_F(Cli, BadInvocationsSayWhatIsWrongAndFail) {
  const std::string hello = com("HELLO");
  struct Case { std::vector<std::string> words; std::string message; int status; } cases[] = {
      {{}, "usage: pcsim", 2},
      {{"frob"}, "pcsim: unexpected word 'frob': a run starts with the word run", 2},
      {{"--dir", "."}, "pcsim: nothing to run: name a program with run PROGRAM.COM", 2},
      {{"run"}, "pcsim: run needs a program", 2},
      {{"run", hello, "--frob"}, "pcsim: unknown option '--frob'", 2},
      {{"run", hello, "-x"}, "pcsim: unknown option '-x'", 2},
      {{"run", hello, "--ticks"}, "pcsim: option '--ticks' needs a value", 2},
      {{"run", hello, "--ticks", "abc"}, "pcsim: --ticks 'abc': expected a whole number from 0 to 2147483647", 2},
      {{"run", hello, "--frames", "-1"}, "pcsim: --frames '-1': expected a whole number from 0 to 100000", 2},
      {{"run", hello, "--tick-every", "5x"}, "pcsim: --tick-every '5x': expected a whole number from 0 to", 2},
      {{"run", hello, "--key", "1FFFF"}, "pcsim: --key '1FFFF': expected a hexadecimal key code from 0 to FFFF", 2},
      {{"--windows", "3,x", "run", hello}, "pcsim: --windows '3,x': expected CX,AL", 2},
      {{"run", hello, "--gif", "x.gif"}, "pcsim: --gif x.gif needs --frames N with N at least 1", 2},
      {{"--arg", "-5", "run", hello}, "pcsim: --arg '-5' comes before the program it is for", 2},
      {{"run", hello, "--", "--", "run", hello}, "pcsim: an empty run between two --", 2},
      {{"--dir", "nosuchdir", "run", hello}, "pcsim: --dir nosuchdir: No such file or directory", 2},
      {{"--dir", "plain.txt", "run", hello}, "pcsim: --dir plain.txt: not a directory", 2},
      {{"run", "NOPE.COM"}, "pcsim: cannot read program NOPE.COM: No such file or directory", 3},
      {{"run", hello, "--", "run", "NOPE.COM"}, "pcsim: cannot read program NOPE.COM: No such file or directory", 3},
      {{"run", hello, "--stdin", "nope.txt"},
       "pcsim: cannot read standard input nope.txt: No such file or directory", 3},
      {{"run", hello, "--png", "nodir/x.png"}, "pcsim: cannot write nodir/x.png: No such file or directory", 3},
      {{"run", hello, "--gif", "nodir/x.gif", "--frames", "1"},
       "pcsim: cannot write nodir/x.gif: No such file or directory", 3},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& w : c.words) shown += " " + w;
    SCOPED_TRACE("pcsim" + shown);
    Outcome o = pcsim_cli(c.words, dir_);
    EXPECT_EQ(o.status, c.status);
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    if (c.status == 2) {
      EXPECT_EQ(o.out, "") << "a wrong command line runs nothing";
    }
  }
  EXPECT_NE(pcsim_cli({"run", com("LOOP"), "--", "run", hello}, dir_).err.find("HELLO.COM: exit 7"), std::string::npos)
      << "the runs go on after one that ran away";
}

// Whatever a program or standard-input file names, pcsim ends with status 3 and one line that names it:
// no exception, no read that never ends.
TEST_F(Cli, InputsThatCannotBeReadEndInOneLineNamingThem) {
  const std::string hello = com("HELLO");
  std::string largest(65280, '\0');
  largest.replace(0, 5, std::string("\xB8\x00\x4C\xCD\x21", 5));  // mov ax,4C00h; int 21h
  std::ofstream(dir_ + "/LARGEST.COM", std::ios::binary) << largest;
  std::ofstream(dir_ + "/LARGER.COM", std::ios::binary) << largest + '\0';
  mkdir((dir_ + "/FOLDER.COM").c_str(), 0755);
  struct Case { std::vector<std::string> words; std::string line; } cases[] = {
      {{"run", "FOLDER.COM"}, "pcsim: cannot read program FOLDER.COM: a folder, not a file"},
      {{"run", "/dev/zero"}, "pcsim: cannot read program /dev/zero: larger than 65,280 bytes, the most a .COM "
                             "program can hold"},
      {{"run", "LARGER.COM"}, "pcsim: cannot read program LARGER.COM: larger than 65,280 bytes, the most a .COM "
                              "program can hold"},
      {{"run", "/proc/self/mem"}, "pcsim: cannot read program /proc/self/mem: Input/output error"},
      {{"run", "plain.txt/X.COM"}, "pcsim: cannot read program plain.txt/X.COM: Not a directory"},
      {{"run", hello, "--stdin", "."}, "pcsim: cannot read standard input .: a folder, not a file"},
      {{"run", hello, "--stdin", "/dev/zero"},
       "pcsim: cannot read standard input /dev/zero: larger than 16 MB, more than pcsim takes as standard input"},
      {{"run", hello, "--stdin", "/proc/self/mem"}, "pcsim: cannot read standard input /proc/self/mem: Input/output "
                                                    "error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words[1] + (c.words.size() > 2 ? " " + c.words.back() : ""));
    Outcome o = pcsim_cli(c.words, dir_);
    EXPECT_EQ(o.status, 3);
    EXPECT_EQ(o.err, c.line + "\n");
    EXPECT_EQ(o.out, "");
  }
  Outcome o = pcsim_cli({"run", "LARGEST.COM"}, dir_);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("LARGEST.COM: exit 0"), std::string::npos) << "a .COM of 65,280 bytes still runs: " << o.err;
}

// --stdout for one run: its AH=09h and handle-1 text into the file, none on
// the screen or in pcsim's own output; the next run writes to the console.
TEST_F(Cli, StdoutSendsOneRunsStandardOutputIntoAFile) {
  Outcome o = pcsim_cli({"run", com("HELLO"), "--stdout", "out.txt", "--screen", "--", "run", com("HELLO")}, dir_);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(slurp(dir_ + "/out.txt"), "Hello, world\r\n");
  EXPECT_EQ(o.out, "\nHello, world\r\n");  // the first run's empty screen, then the second's text
  Outcome bad = pcsim_cli({"run", com("HELLO"), "--stdout", "no/such/dir/out.txt"}, dir_);
  EXPECT_EQ(bad.status, 3);
  EXPECT_NE(bad.err.find("cannot write no/such/dir/out.txt"), std::string::npos) << bad.err;
}

TEST_F(Cli, HelpGoesToStandardOutputAndSucceeds) {
  for (auto words : {std::vector<std::string>{"--help"}, {"-h"}, {"run", "--help"}, {"run", com("HELLO"), "-h"}}) {
    Outcome o = pcsim_cli(words, dir_);
    EXPECT_EQ(o.status, 0) << words[0];
    EXPECT_EQ(o.out.rfind("usage: pcsim", 0), 0u) << words[0];
    EXPECT_NE(o.out.find("exit status:"), std::string::npos);
    EXPECT_EQ(o.err, "");
  }
}

TEST_F(Cli, ARunReportsItsProgramAndWritesPicturesAsTheUmaskSays) {
  Outcome o = pcsim_cli({"run", com("HELLO"), "--screen", "--png", "s.png", "--", "run", com("HELLO"), "--gif",
                         "a.gif", "--frames", "2", "--quiet"},
                        dir_, 027);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "Hello, world\r\nHello, world\n");
  for (const char* name : {"s.png", "a.gif"}) {
    struct stat st;
    ASSERT_EQ(stat((dir_ + "/" + name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 0777, 0640u) << name;
  }
  Outcome loop = pcsim_cli({"run", com("LOOP"), "--quiet"}, dir_);
  EXPECT_EQ(loop.status, 1);
  EXPECT_NE(loop.err.find("RUNAWAY"), std::string::npos);
}
