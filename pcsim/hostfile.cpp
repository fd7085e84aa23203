#include "hostfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

namespace pcsim {

HostFile read_host_file(const std::string& path, size_t limit, const std::string& too_large) {
  HostFile f;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    f.why = strerror(errno);
    return f;
  }
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    f.why = "a folder, not a file";
    return f;
  }
  // The open did not wait for a writer on a pipe; the reads may.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  char buf[65536];
  for (;;) {
    const size_t want = std::min(sizeof buf, limit + 1 - f.bytes.size());
    const ssize_t n = read(fd, buf, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      f.why = strerror(errno);
      break;
    }
    if (n == 0) {
      f.ok = true;
      break;
    }
    f.bytes.append(buf, size_t(n));
    if (f.bytes.size() > limit) {
      f.why = too_large;
      break;
    }
  }
  close(fd);
  if (!f.ok) f.bytes.clear();
  return f;
}

}  // namespace pcsim
