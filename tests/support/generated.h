// Generated cases for the robustness suite: how many (ROBUST_SCALE), from
// which seed (ROBUST_SEED), and the generator that makes them.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace vk {

// How many generated cases each test tries: its base count times
// ROBUST_SCALE (default 1; scripts/robust-long.sh runs 100).
inline int scale() {
  const char* s = std::getenv("ROBUST_SCALE");
  int n = s ? std::atoi(s) : 1;
  return n > 0 ? n : 1;
}
inline int cases(int base) { return base * scale(); }

// Every generator starts from ROBUST_SEED (a fixed default) mixed with a
// per-test salt, so that a failure names everything needed to repeat it.
inline uint32_t seed(uint32_t salt) {
  const char* s = std::getenv("ROBUST_SEED");
  uint32_t base = s ? uint32_t(std::strtoul(s, nullptr, 0)) : 20261222u;
  return base * 2654435761u ^ salt;
}

class Rng {
 public:
  explicit Rng(uint32_t seed) : g_(seed) {}
  uint32_t below(uint32_t n) { return n ? uint32_t(g_() % n) : 0; }
  bool chance(int percent) { return below(100) < uint32_t(percent); }
  uint8_t byte() { return uint8_t(g_()); }
  uint16_t word() { return uint16_t(g_()); }
  template <class T>
  const T& pick(const std::vector<T>& v) {
    return v[below(uint32_t(v.size()))];
  }

 private:
  std::mt19937 g_;
};

}  // namespace vk
