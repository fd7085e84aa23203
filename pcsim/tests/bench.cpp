// Speed figures of the simulated PC: instructions a second on a plain program, and the wall time of a tick.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "pcsim.h"

#ifndef PCSIM_TEST_COM_DIR
#define PCSIM_TEST_COM_DIR "."
#endif

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : PCSIM_TEST_COM_DIR;
  using clk = std::chrono::steady_clock;
  {
    // first, so that the process's peak resident set is this run's
    pcsim::Machine m;
    auto t0 = clk::now();
    auto r = m.run(dir + "/FILL.COM");
    double s = std::chrono::duration<double>(clk::now() - t0).count();
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    printf("FILL.COM, CCh over all memory above its own 64 KB (%llu writes to ROM ignored): %.3f s, exit %d, "
           "peak resident set %ld KB\n",
           (unsigned long long)m.rom_writes().count, s, r.exit_code, ru.ru_maxrss);
  }
  for (bool watch : {true, false}) {
    pcsim::Config cfg;
    cfg.write_watch = watch;
    pcsim::Machine m(cfg);
    auto t0 = clk::now();
    auto r = m.run(dir + "/BENCH.COM");
    double s = std::chrono::duration<double>(clk::now() - t0).count();
    printf("BENCH.COM, write watch %s: %llu instructions in %.3f s (%.1f M/s), exit %d\n", watch ? "on" : "off",
           (unsigned long long)r.instructions, s, r.instructions / s / 1e6, r.exit_code);
  }
  pcsim::Machine m;
  m.tick(10);
  auto t0 = clk::now();
  const int n = 20000;
  m.tick(n);
  double us = std::chrono::duration<double>(clk::now() - t0).count() * 1e6 / n;
  printf("tick at the prompt (ROM handlers only): %.2f us, %llu instructions\n", us,
         (unsigned long long)m.last_instructions() / n);
  // the service path: a host-issued interrupt that the ROM hands to a service in the host
  for (uint16_t ax : {0x3000, 0x0300}) {
    const uint8_t vec = ax == 0x3000 ? 0x21 : 0x10;
    pcsim::Regs in;
    in.ax = ax;
    t0 = clk::now();
    for (int i = 0; i < n; i++) m.interrupt(vec, in);
    us = std::chrono::duration<double>(clk::now() - t0).count() * 1e6 / n;
    printf("INT %02Xh AH=%02Xh issued by the host: %.2f us\n", vec, ax >> 8, us);
  }
  // a program start and end: DOS's memory calls for its environment and PSP blocks, the image compiled anew
  const int starts = 2000;
  t0 = clk::now();
  for (int i = 0; i < starts; i++) m.run(dir + "/HELLO.COM");
  us = std::chrono::duration<double>(clk::now() - t0).count() * 1e6 / starts;
  printf("HELLO.COM started and ended: %.1f us a run\n", us);
  auto r = m.run(dir + "/TSR.COM");
  t0 = clk::now();
  m.tick(n);
  us = std::chrono::duration<double>(clk::now() - t0).count() * 1e6 / n;
  printf("tick with a small INT 1Ch TSR resident: %.2f us (resident %d)\n", us, r.resident);
  return 0;
}
