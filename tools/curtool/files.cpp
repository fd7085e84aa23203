#include "files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "design.h"
#include "hostfile.h"

namespace curtool {

namespace {

std::string read_whole(const std::string& path, const char* too_large) {
  const pcsim::HostFile f = pcsim::read_host_file(path, kInputMax, too_large);
  if (!f.ok) throw InputError(path + ": cannot be read (" + f.why + ")");
  return f.bytes;
}

// The file a name stands for: a symbolic link is followed, so that the link stays and its target is replaced.
std::string target_of(const std::string& path) {
  char buf[PATH_MAX];
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && realpath(path.c_str(), buf)) return buf;
  return path;
}

std::string folder_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool write_all(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

[[noreturn]] void failed(const std::string& path, bool existed, int err) {
  throw InputError(path + ": cannot be written (" + strerror(err) + ")" +
                   (existed ? "; the old file is kept" : ""));
}

}  // namespace

std::vector<uint8_t> read_binary(const std::string& path) {
  const std::string b = read_whole(path, "larger than 1 MB; a cursor file holds at most 481 bytes");
  return {b.begin(), b.end()};
}

std::string read_text(const std::string& path) { return read_whole(path, "larger than 1 MB, far more than any cursor text"); }

void replace_file(const std::string& path, const std::function<bool(const std::string& temp)>& write) {
  const std::string target = target_of(path);
  struct stat st;
  const bool existed = stat(target.c_str(), &st) == 0;
  if (existed && S_ISDIR(st.st_mode)) failed(path, false, EISDIR);
  if (existed && !S_ISREG(st.st_mode)) {  // a device or a pipe (/dev/stdout): nothing to rename over
    errno = 0;
    if (!write(target)) failed(path, false, errno ? errno : EIO);
    return;
  }
  std::string temp = folder_of(target) + "/.curtool-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) failed(path, existed, errno);
  close(fd);
  errno = 0;
  int err = 0;
  if (!write(temp)) err = errno ? errno : EIO;
  else if (chmod(temp.c_str(), existed ? st.st_mode & 07777 : new_file_mode()) != 0 ||
           rename(temp.c_str(), target.c_str()) != 0)
    err = errno;
  if (err) {
    unlink(temp.c_str());
    failed(path, existed, err);
  }
}

void write_file(const std::string& path, const std::string& bytes) {
  replace_file(path, [&](const std::string& temp) {
    const int fd = open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return false;
    const bool whole = write_all(fd, bytes);
    const int write_err = errno;
    if (close(fd) != 0 || !whole) {
      if (!whole) errno = write_err;
      return false;
    }
    return true;
  });
}

void write_binary(const std::string& path, const std::vector<uint8_t>& bytes) {
  write_file(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace curtool
