// Long use of one machine: tens of thousands of program starts must neither crash the emulator nor let
// the process grow, and every run must compute what it computed the first time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "pcsim.h"

namespace {
std::string com(const std::string& name) { return std::string(PCSIM_TEST_COM_DIR) + "/" + name + ".COM"; }

long rss_kb() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// The exit status CHURN.COM computes.
int churn_status() {
  uint16_t ax = 0, bx = 1;
  for (int i = 0; i < 500; i++) {
    ax = uint16_t(ax + bx);
    bx = uint16_t(bx << 1 | bx >> 15);
    ax ^= 0x5a5a;
  }
  return ax & 0xFF;
}
}  // namespace

// The engine is renewed when it has taken a set amount of recompiling (Config::engine_wear_limit). With
// the limit at a fiftieth of the default, 400 starts cross as many renewals as 20,000 starts at the
// default, the same ones: between programs, and in the middle of a program that ticks interrupt.
TEST(LongUse, RunsAcrossManyEngineRenewalsKeepTheirResultsAndMemory) {
  const int runs = 400, warm = 40;
  pcsim::Config cfg;
  cfg.engine_wear_limit = pcsim::Config{}.engine_wear_limit / 50;
  pcsim::Machine m(cfg);
  const int want = churn_status();
  long rss_early = 0;
  for (int i = 0; i < runs; i++) {
    // every 50th run is interrupted by a tick every 97 instructions: the CPU loop restarts in the middle of
    // the program, so the engine is also renewed there and not only between programs
    m.set_tick_every(i % 50 == 0 ? 97 : 0);
    const bool churn = i % 4 == 1;
    auto r = m.run(com(churn ? "CHURN" : "HELLO"));
    ASSERT_EQ(r.exit_code, churn ? want : 7) << "run " << i;
    ASSERT_FALSE(r.crashed || r.runaway) << "run " << i;
    if (i == warm) rss_early = rss_kb();
  }
  m.set_tick_every(0);
  EXPECT_TRUE(m.mcb_chain_ok());
  EXPECT_TRUE(m.violations().empty());
  EXPECT_GE(m.engine_renewals(), 50u);
  const long growth = rss_kb() - rss_early;
  // Without renewal the engine keeps every compiled copy of CHURN.COM: some 10 MB over these runs.
  EXPECT_LT(growth, 3 * 1024) << "KB grown from run " << warm << " to run " << runs;
  std::printf("[ figures  ] %d runs, %llu engine renewals, resident set %ld KB after %d runs, %ld KB after all\n",
              runs, (unsigned long long)m.engine_renewals(), rss_early, warm, rss_early + growth);
}
