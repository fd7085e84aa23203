// The bench's measurements, each adding its rows to a table.
#pragma once
#include <string>

#include "bench/figures.h"

namespace bench {

// VORTEL's exact figures in the simulated PC: its footprint, the
// instructions of each kind of tick and call, the stack each handler uses.
void vortel_figures(Table& t);

// KESTLAN's editor in the simulated PC: instructions a key and a preview
// tick, the memory it holds, its stack; of the program at `kestlan_com`.
void kestlan_figures(Table& t, const std::string& kestlan_com);

// Figures of whole runs, neither exact nor quick: the test round's seconds,
// the private stack's deepest use over every machine of that round (from
// its PCSIM_STACK_LOG file), and the resident block in DOSBox.
struct RunOptions {
  std::string stack_log, round_seconds, round_jobs;
  bool dosbox = true;
};
void vortel_run_figures(Table& t, const RunOptions& o);

}  // namespace bench
