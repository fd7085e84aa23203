// The benchmark's command line.
//
//   bench                     measures the exact figures (VORTEL's, then KESTLAN's editor's), prints
//                             them and writes them into the build, build/bench/figures.md (the bench.Limits test)
//   bench --runs [--stack-log LOG] [--round SECONDS JOBS] [--no-dosbox]
//                             prints the figures of whole runs (scripts/bench.sh)
//   --kestlan FILE            measures another build of KESTLAN.COM
//
// Either mode checks the limits of the rows it measures (bench/limits.h)
// and ends with status 1, naming each row past its limit.
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/figures.h"
#include "bench/measures.h"
#include "support/dosprog.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: bench [--runs [--stack-log LOG] [--round SECONDS JOBS] [--no-dosbox]] [--kestlan FILE]\n");
  return 2;
}

int report_limits(const bench::Table& t) {
  std::fflush(stdout);
  auto broken = t.broken_limits();
  for (const auto& b : broken) std::fprintf(stderr, "past its limit: %s\n", b.c_str());
  if (broken.empty())
    std::printf("all %zu figures within their limits (bench/limits.h)\n", t.rows().size());
  else
    std::fprintf(stderr, "%zu of %zu figures past their limits (bench/limits.h states them)\n", broken.size(),
                 t.rows().size());
  return broken.empty() ? 0 : 1;
}

// The figures of this build, for whoever reads them after a test round;
// never committed, as they move with every edit to a program.
void write_figures(const bench::Table& t) {
  std::ofstream f(BENCH_FIGURES_FILE, std::ios::binary);
  f << "# The bench's exact figures of this build\n\n"
       "Written by build/bench/bench at each run (the bench.Limits test, scripts/bench.sh); the limits and goals\n"
       "come from bench/limits.h, what each row measures is in docs/bench.md.\n\n"
    << t.markdown();
  if (!f) std::fprintf(stderr, "cannot write %s\n", BENCH_FIGURES_FILE);
}

}  // namespace

int main(int argc, char** argv) {
  std::string kestlan = vk::com_path("KESTLAN");
  bool runs = false;
  bench::RunOptions run;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--runs") runs = true;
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
  } else {
    bench::vortel_figures(t);
    bench::kestlan_figures(t, kestlan);
    write_figures(t);
  }
  std::fputs(t.markdown().c_str(), stdout);
  return report_limits(t);
}
