#include "tests/support/dosprog.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vk {

std::string com_path(const std::string& name) { return std::string(DOS_OUTPUT_DIR) + "/" + name + ".COM"; }

Symbols::Symbols(const std::string& program) {
  std::ifstream in(std::string(DOS_OUTPUT_DIR) + "/" + program + ".sym");
  if (!in) throw std::runtime_error("no symbol file for " + program);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string addr, name;
    if (ls >> addr >> name) offsets_[name] = static_cast<uint16_t>(std::stoul(addr, nullptr, 16));
  }
}

uint16_t Symbols::operator[](const std::string& name) const {
  auto it = offsets_.find(name);
  if (it == offsets_.end()) throw std::runtime_error("unknown symbol " + name);
  return it->second;
}

bool Symbols::has(const std::string& name) const { return offsets_.count(name) != 0; }

}  // namespace vk
