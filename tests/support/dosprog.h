// Helpers for tests of the DOS programs: where the built .COM files are,
// and the symbol offsets of their variables (from the NAME.sym file the
// build writes beside each .COM).
#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace vk {

// Full path of a built program, e.g. com_path("VORTEL") -> .../dos/VORTEL.COM
std::string com_path(const std::string& name);

// Offsets of a program's symbols within its segment (as in the .sym file).
class Symbols {
 public:
  explicit Symbols(const std::string& program);   // "VORTEL", "KESTLAN"
  uint16_t operator[](const std::string& name) const;  // throws if unknown
  bool has(const std::string& name) const;
 private:
  std::map<std::string, uint16_t> offsets_;
};

// Linear address of `symbol` of a program loaded with its PSP at `psp`.
inline uint32_t linear(uint16_t psp, uint16_t offset) { return (uint32_t(psp) << 4) + offset; }

}  // namespace vk
