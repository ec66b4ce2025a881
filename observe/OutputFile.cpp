// Atomic replacement of the observer's output file.
#include "OutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace kelt::observe {
namespace {

std::string Failed(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

} // namespace

std::string WriteAtomically(const std::string& path, const std::string& text) {
  std::string pattern = path + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0)
    return Failed(path);
  // mkstemp makes the file private; the list gets the usual permissions.
  const mode_t mask = umask(0);
  // The mask can only be read by setting it, so it is put back at once; it is shared by the whole
  // process.
  umask(mask);
  // With a mask of 022 this gives 0644.
  fchmod(fd, 0666 & ~mask);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      // The message is made first, as close and unlink may change errno.
      const std::string why = Failed(name.data());
      close(fd);
      unlink(name.data());
      return why;
    }
    done += static_cast<std::size_t>(n);
  }
  // A failed close can be a late write error, so rename is then not tried and the old file stays.
  if (close(fd) < 0 || rename(name.data(), path.c_str()) < 0) {
    const std::string why = Failed(path);
    unlink(name.data());
    return why;
  }
  return {};
}

} // namespace kelt::observe
