// Reading a whole input file of the host tools without surprises: a folder, a missing or unreadable file,
// a device and an endless input each end in a sentence for the user, never in an exception or a read
// that does not stop.
#pragma once
#include <cstddef>
#include <string>

namespace pcsim {

struct HostFile {
  bool ok = false;
  std::string bytes;
  std::string why;  // when !ok: "No such file or directory", "a folder, not a file", "Input/output error",
                    // or the caller's too_large text
};

// The largest .COM program: its 64 KB segment less the 256 bytes of the PSP in front of it.
constexpr size_t kComMaxBytes = 65280;
constexpr const char* kComTooLarge = "larger than 65,280 bytes, the most a .COM program can hold";

// At most `limit` bytes; a file (or device) with more gives too_large as its reason.
HostFile read_host_file(const std::string& path, size_t limit, const std::string& too_large);

}  // namespace pcsim
