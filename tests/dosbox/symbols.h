// The symbol list the build writes beside each DOS program (NAME.sym), read
// by the end-to-end suites for addresses and sizes of the resident part.
#pragma once
#include <fstream>
#include <string>

namespace vk {

// The value of one symbol of the program's symbol list, or 0.
inline unsigned symbol_value(const std::string& program, const std::string& name)
{
    std::ifstream sym(std::string(DOS_OUTPUT_DIR) + "/" + program + ".sym");
    std::string addr, n;
    while (sym >> addr >> n)
        if (n == name)
            return unsigned(std::stoul(addr, nullptr, 16));
    return 0;
}

}  // namespace vk
