#include "tests/support/vortel_texts.h"

#include <stdexcept>

#include "pcsim/pcsim.h"
#include "tests/support/dosprog.h"

namespace vk {

const std::string& usage_as_printed() {
  static const std::string usage = [] {
    pcsim::Machine m;
    const std::string console = m.run(com_path("VORTEL"), " /?").console;
    if (console.compare(0, kBanner.size(), kBanner) != 0)
      throw std::runtime_error("VORTEL /? did not begin with the banner: " + console.substr(0, 80));
    return console.substr(kBanner.size());
  }();
  return usage;
}

}  // namespace vk
