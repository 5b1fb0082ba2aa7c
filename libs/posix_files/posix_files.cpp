/*
 * Small wrappers over POSIX calls that report failure by errno or an empty result, leaving the
 * message to the caller.
 */
#include "libs/posix_files/posix_files.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

namespace posix_files {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    // Without this wait, a full non-blocking descriptor would keep the loop spinning; a poll cut
    // short by a signal just tries the write again.
    pollfd writable{fd, POLLOUT, 0};
    if (::poll(&writable, 1, -1) < 0 && errno != EINTR) return false;
    // POLLERR or POLLHUP: the next write says what went wrong.
  }
  return true;
}

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

int Descriptor::release() { return std::exchange(fd_, -1); }

bool Descriptor::close() {
  // Released first, so the destructor cannot close the same number again, even after a failed
  // close.
  const int fd = release();
  if (fd < 0) {
    errno = EBADF;
    return false;
  }
  return ::close(fd) == 0;
}

std::string own_folder() {
  std::error_code error;
  const std::string executable = std::filesystem::read_symlink("/proc/self/exe", error).string();
  // "/usr/bin/tool" gives "/usr/bin"; "/tool" has its slash at 0 and gives "".
  const std::size_t slash = executable.rfind('/');
  if (error || slash == std::string::npos) return {};
  return executable.substr(0, slash);
}

}  // namespace posix_files
