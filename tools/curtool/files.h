// curtool's files: inputs read whole with a size cap, outputs written beside the file they replace and
// renamed over it once every byte is out, so a failed write never leaves a cut file behind.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace curtool {

// No cursor text or cursor file comes near this; an endless input (/dev/zero) stops here.
constexpr size_t kInputMax = size_t(1) << 20;

// The whole file; a folder, a missing or unreadable file and one over kInputMax each throw InputError
// "PATH: cannot be read (REASON)".
std::vector<uint8_t> read_binary(const std::string& path);
std::string read_text(const std::string& path);

// Writes the bytes as path. An existing file keeps its permissions; a new one gets what the umask leaves
// of 0666. On failure the old file is untouched and InputError says so.
void write_binary(const std::string& path, const std::vector<uint8_t>& bytes);
void write_file(const std::string& path, const std::string& bytes);
// The same for a writer that makes the file itself (the pictures): it is given the temporary name and
// says whether it wrote the whole file.
void replace_file(const std::string& path, const std::function<bool(const std::string& temp)>& write);

}  // namespace curtool
