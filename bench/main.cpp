// The benchmark's command line.
//
//   bench                     prints the exact figures (VORTEL's, then KESTLAN's editor's)
//   bench --limits            prints only the figures past their limits (the bench.Limits test)
//   bench --write FILE        ... and writes them into FILE between its markers (docs/bench.md)
//   bench --compare FILE      says which rows FILE's table has other than the bench measures
//   bench --runs [--stack-log LOG] [--round SECONDS JOBS] [--no-dosbox]
//                             prints the figures of whole runs (scripts/bench.sh)
//   --kestlan FILE            measures another build of KESTLAN.COM
//
// Every mode but --compare checks the limits of the rows it measures
// (bench/limits.h) and ends with status 1, naming each row past its limit.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "bench/figures.h"
#include "bench/measures.h"
#include "support/dosprog.h"

namespace {

const char* const kRewrite = "scripts/bench.sh --docs";

bool read_file(const std::string& path, std::string* text) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  text->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

int usage() {
  std::fprintf(stderr,
               "usage: bench [--limits | --write FILE | --compare FILE | --runs [--stack-log LOG] "
               "[--round SECONDS JOBS] [--no-dosbox]] [--kestlan FILE]\n");
  return 2;
}

int report_limits(const bench::Table& t) {
  std::fflush(stdout);
  auto broken = t.broken_limits();
  for (const auto& b : broken) std::fprintf(stderr, "past its limit: %s\n", b.c_str());
  if (!broken.empty())
    std::fprintf(stderr, "%zu of %zu figures past their limits (bench/limits.h states them)\n", broken.size(),
                 t.rows().size());
  return broken.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string write_path, compare_path, kestlan = vk::com_path("KESTLAN");
  bool runs = false, limits_only = false;
  bench::RunOptions run;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--write" && i + 1 < argc) write_path = argv[++i];
    else if (a == "--compare" && i + 1 < argc) compare_path = argv[++i];
    else if (a == "--runs") runs = true;
    else if (a == "--limits") limits_only = true;
    else if (a == "--no-dosbox") run.dosbox = false;
    else if (a == "--stack-log" && i + 1 < argc) run.stack_log = argv[++i];
    else if (a == "--round" && i + 2 < argc) {
      run.round_seconds = argv[++i];
      run.round_jobs = argv[++i];
    } else if (a == "--kestlan" && i + 1 < argc) kestlan = argv[++i];
    else return usage();
  }

  bench::Table t;
  if (runs) {
    bench::vortel_run_figures(t, run);
    std::fputs(t.markdown().c_str(), stdout);
    return report_limits(t);
  }
  bench::vortel_figures(t);
  bench::kestlan_figures(t, kestlan);

  if (limits_only) {
    int status = report_limits(t);
    if (status == 0) std::printf("all %zu figures within their limits (bench/limits.h)\n", t.rows().size());
    return status;
  }
  if (!compare_path.empty()) {
    std::string text;
    if (!read_file(compare_path, &text)) {
      std::fprintf(stderr, "cannot read %s\n", compare_path.c_str());
      return 2;
    }
    auto diff = bench::differences(text, t);
    if (diff.empty()) {
      std::printf("%s: all %zu rows as the bench measures them\n", compare_path.c_str(), t.rows().size());
      return 0;
    }
    std::fprintf(stderr, "%s: the figures table is not what the bench measures now:\n", compare_path.c_str());
    for (const auto& d : diff) std::fprintf(stderr, "  %s\n", d.c_str());
    std::fprintf(stderr, "Run %s (it runs %s --write %s) to write the table again, and commit it with the change.\n",
                 kRewrite, argv[0], compare_path.c_str());
    return 1;
  }

  std::fputs(t.markdown().c_str(), stdout);
  if (!write_path.empty()) {
    std::string text, was;
    if (!read_file(write_path, &text) || !bench::write_into((was = text, text), t)) {
      std::fprintf(stderr, "%s: no table between the markers \"%s\" and \"%s\"\n", write_path.c_str(),
                   bench::kBeginMarker, bench::kEndMarker);
      return 2;
    }
    if (text != was) std::ofstream(write_path, std::ios::binary) << text;
  }
  return report_limits(t);
}
