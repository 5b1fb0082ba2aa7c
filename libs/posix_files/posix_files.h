// The few system calls on files that every layer makes, each written once: a whole write, a
// descriptor that closes itself, the folder of the running program. Below the PC, which writes its
// standard output and files with them, so that everything above may use them too.
#pragma once

#include <string>
#include <string_view>

namespace posix_files {

// Writes all of `bytes` to `fd`. Goes on after a signal (EINTR) and after a partial write; on a
// non-blocking descriptor that is full (EAGAIN) sleeps until it takes more, as a blocking write
// would. False with errno set when the descriptor refuses; a write that takes nothing at all
// counts as a full device (ENOSPC).
bool write_all(int fd, std::string_view bytes);

// A descriptor owned by one object: closed when the object ends, unless released first.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor();
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  // Hands the descriptor over (to stay open for the life of the process, say); -1 is left.
  int release();
  // Closes now, reporting a failed close (a write the file system could not finish) with errno.
  bool close();

 private:
  int fd_;
};

// The folder of the running program's executable, without a final '/' (so "" for the root
// folder, as for an unknown one).
std::string own_folder();

}  // namespace posix_files
