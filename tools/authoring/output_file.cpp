/*
 * Replaces a file by writing the new bytes to a temporary file beside it and renaming that over
 * the old one. Readers of the path see the old contents or the new, not a half-written mix. A
 * failure removes the temporary file and leaves the old one in place.
 */
#include "tools/authoring/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace authoring {

namespace {

// Keeps errno across unlink, which may change it, and returns false so that callers can return its
// result directly.
bool fail(const std::string& path, const std::string& temporary, std::string& error) {
  int why = errno;
  error = path + ": " + std::strerror(why);
  if (!temporary.empty()) ::unlink(temporary.c_str());
  errno = why;
  return false;
}

}  // namespace

bool write_temporary(const std::string& path, std::string_view bytes, std::string& temporary,
                     std::string& error) {
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = path + ".tmp" + std::to_string(getpid()) + "." + std::to_string(attempt);
    // O_EXCL, and the mode through the umask as any new file gets it.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name already taken is worth another attempt; any other error would come again.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    // No file was made, so the name is cleared to keep `fail` from deleting one that belongs to
    // someone else.
    temporary.clear();
    return fail(path, temporary, error);
  }
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  // write may take only part of the bytes, so go on from where it stopped.
  while (left > 0) {
    ssize_t put = ::write(fd, data, left);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // A result of 0 sets no errno, and `fail` needs one for its message.
      if (put == 0) errno = ENOSPC;
      ::close(fd);
      return fail(path, temporary, error);
    }
    data += put;
    left -= static_cast<std::size_t>(put);
  }
  // close can be the first to report a failed write, so its result counts too.
  if (::close(fd) != 0) return fail(path, temporary, error);
  return true;
}

bool commit_temporary(const std::string& temporary, const std::string& path, std::string& error) {
  // The temporary name is the path with a suffix, so both are in one folder and rename can replace
  // the file in one step.
  if (std::rename(temporary.c_str(), path.c_str()) != 0) return fail(path, temporary, error);
  return true;
}

bool write_file_atomically(const std::string& path, std::string_view bytes, std::string& error) {
  std::string temporary;
  return write_temporary(path, bytes, temporary, error) && commit_temporary(temporary, path, error);
}

}  // namespace authoring
