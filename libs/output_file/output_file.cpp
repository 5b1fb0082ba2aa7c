/*
 * Writes an output so that its name keeps the old contents until the new are complete. open finds
 * the real target and creates a temporary beside it, write fills that, and commit renames it over
 * the target; devices, pipes and named descriptors are written directly, without a temporary.
 * Until commit succeeds, discard, which the destructor also runs, closes the descriptor and
 * removes the temporary. write_numbered_file fills a temporary the same way but gives it the first
 * free number instead of replacing a file. Failures of OutputFile's methods are told in `error`.
 */
#include "libs/output_file/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "libs/posix_files/posix_files.h"

namespace authoring {

namespace {

// Used both to make a temporary's name and to recognise one; temporary_owner must be able to read
// what open_temporary writes.
constexpr std::string_view kTemporarySuffix = ".partial";
// The part of a long name kept in its temporary's name, so that the temporary's stays legal.
constexpr std::size_t kTemporaryBaseBytes = 200;
constexpr int kMostLinks = 40;  // as the kernel follows at most 40 symlinks in a path
constexpr int kMostNumbers = 1000000;

std::string with_reason(const std::string& path, int error_number) {
  return path + ": " + std::strerror(error_number);
}

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so the result can always be opened as
// a folder name.
std::string folder_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string in_folder(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The descriptor a name such as /dev/stdout or /dev/fd/3 stands for, or -1. Writing to the
// descriptor itself keeps its offset and mode (a `>>` stays an append).
int named_descriptor(const std::string& path) {
  if (path == "/dev/stdout") return STDOUT_FILENO;
  if (path == "/dev/stderr") return STDERR_FILENO;
  for (std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
    std::string_view rest = path;
    if (rest.substr(0, folder.size()) != folder) continue;
    rest.remove_prefix(folder.size());
    // Eight digits at most, so the number fits an int. A name with anything after the digits is
    // treated as an ordinary path.
    if (all_digits(rest) && rest.size() < 9) return std::atoi(std::string(rest).c_str());
  }
  return -1;
}

// Where a name that does not exist leads: the end of its chain of dangling symlinks, or the name.
bool missing_target(const std::string& path, std::string& target) {
  target = path;
  for (int links = 0;; ++links) {
    struct stat info;
    // Stops at the first name that is no symlink or can't be looked up; that is the place where
    // the file is to be made.
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    if (links == kMostLinks) {
      errno = ELOOP;
      return false;
    }
    char link[PATH_MAX];
    ssize_t length = ::readlink(target.c_str(), link, sizeof link - 1);
    if (length <= 0) return false;
    std::string next(link, static_cast<std::size_t>(length));
    // A relative link counts from the folder of the link itself: "out/log" leading to "../x"
    // becomes "out/../x".
    target = next[0] == '/' ? next : in_folder(folder_of(target), next);
  }
}

// ".NAME.PID.N.partial": the pid of the process that writes it, or 0 when `name` is no
// temporary of ours.
pid_t temporary_owner(std::string_view name) {
  // Read from the right, as NAME may hold dots: ".a.txt.812.3.partial" loses its suffix, then 3 is
  // the serial and 812 the pid.
  if (name.size() < 2 || name[0] != '.' || !name.ends_with(kTemporarySuffix)) return 0;
  name.remove_suffix(kTemporarySuffix.size());
  std::size_t serial = name.rfind('.');
  if (serial == std::string_view::npos || !all_digits(name.substr(serial + 1))) return 0;
  std::size_t pid = name.rfind('.', serial - 1);
  // A dot found at 0 is the leading one, so there is no NAME and the file isn't ours. This also
  // covers ".5.partial", where `serial` is 0 and the search wraps round to the whole name.
  if (pid == std::string_view::npos || pid == 0) return 0;
  std::string_view digits = name.substr(pid + 1, serial - pid - 1);
  if (!all_digits(digits) || digits.size() > 9) return 0;
  return static_cast<pid_t>(std::atol(std::string(digits).c_str()));
}

// Removes the temporaries a process that no longer runs left in `folder` (a write cut short by
// SIGKILL or a power cut). Once a folder per process: outputs such as snapshots write thousands
// of files into one.
void remove_stale_temporaries(const std::string& folder) {
  static std::mutex mutex;
  static std::set<std::string> swept;
  {
    // The lock covers only the set, not the sweep: a second thread finds the folder noted and goes
    // on without waiting.
    std::lock_guard lock(mutex);
    if (!swept.insert(folder).second) return;
  }
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const uid_t me = ::geteuid();
  while (const dirent* entry = ::readdir(dir)) {
    pid_t owner = temporary_owner(entry->d_name);
    // This process's own temporaries may still be in use by another OutputFile.
    if (owner <= 0 || owner == ::getpid()) continue;
    // Signal 0 sends nothing and only asks whether the process exists. EPERM means it runs under
    // another user, so only ESRCH counts as gone.
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    struct stat info;
    // Only regular files of the same user are removed, or of any user when run as root; a symlink
    // with such a name is not followed.
    if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode) || (me != 0 && info.st_uid != me))
      continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

std::string numbered_name(const std::string& prefix, int number, const std::string& suffix) {
  char digits[16];
  // Four digits at least: 7 gives "0007", while 12345 keeps its five.
  std::snprintf(digits, sizeof digits, "%04d", number);
  return prefix + digits + suffix;
}

}  // namespace

OutputFile::~OutputFile() { discard(); }

// May be called at any time and again. After a successful commit `temporary_` is empty, so the
// finished file is not touched.
void OutputFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

std::string OutputFile::failure(int error_number) const { return with_reason(path_, error_number); }

// Needs `target_` and `path_` set, the one for the temporary's name and the other for messages,
// and `fd_` at -1, or the loop would not run.
bool OutputFile::open_temporary(const std::string& folder, mode_t mode, std::string& error) {
  // Shared by all OutputFiles of the process, and atomic, so two threads never try the same name.
  static std::atomic<unsigned> serial{0};
  remove_stale_temporaries(folder);
  std::string base = base_of(target_).substr(0, kTemporaryBaseBytes);
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temporary_ = in_folder(folder, "." + base + "." + std::to_string(::getpid()) + "." +
                                       std::to_string(serial++) + std::string(kTemporarySuffix));
    // O_EXCL refuses a name that exists, even as a symlink. Only that failure is worth another
    // serial; any other ends the loop.
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ >= 0) return true;
  // Kept before later calls can change errno. The name is cleared because no file of ours bears
  // it, and discard would otherwise unlink it.
  int why = errno;
  temporary_.clear();
  error = failure(why);
  errno = why;
  return false;
}

bool OutputFile::open(const std::string& path, std::string& error, mode_t mode) {
  // An object may be opened again: an output not yet committed is dropped first.
  discard();
  path_ = path;
  target_.clear();
  auto fail = [&](int why) {
    error = failure(why);
    errno = why;
    return false;
  };
  if (path.empty()) return fail(ENOENT);

  if (int descriptor = named_descriptor(path); descriptor >= 0) {
    // A copy, numbered 3 or higher, so closing it leaves the caller's descriptor open. With
    // `temporary_` empty, commit then only closes.
    fd_ = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    return fd_ >= 0 || fail(errno);
  }
  struct stat info;
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return fail(EISDIR);
    if (!S_ISREG(info.st_mode)) {
      // Without a reader a FIFO would block the open for ever: said instead.
      fd_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
      if (fd_ < 0) {
        if (errno == ENXIO && S_ISFIFO(info.st_mode)) {
          error = path + ": nothing reads from it";
          errno = ENXIO;
          return false;
        }
        return fail(errno);
      }
      int flags = ::fcntl(fd_, F_GETFL);
      // O_NONBLOCK was wanted for the open alone; with it left on, a write to a full pipe would
      // fail instead of waiting.
      if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
      return true;
    }
    // With the symlinks resolved, the rename in commit replaces the file they lead to and leaves
    // the links in place.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return fail(errno);
    target_ = real;
    std::free(real);
  } else if (errno == ENOENT) {
    if (!missing_target(path, target_)) return fail(errno);
  } else {
    return fail(errno);
  }
  // In the target's own folder, because rename can't move a file from one file system to another.
  return open_temporary(folder_of(target_), mode, error);
}

bool OutputFile::write(std::string_view bytes, std::string& error) {
  if (fd_ < 0) {
    error = failure(EBADF);
    return false;
  }
  if (posix_files::write_all(fd_, bytes)) return true;
  // discard makes system calls that may change errno, so it is kept and put back for the caller.
  // After a failure the object is closed, and a further write or commit reports EBADF.
  int why = errno;
  error = failure(why);
  discard();
  errno = why;
  return false;
}

bool OutputFile::commit(std::string& error) {
  if (fd_ < 0) {
    error = failure(EBADF);
    return false;
  }
  int fd = fd_;
  // Cleared before the close, so that discard can't close the same number again after a failure,
  // when another thread may already have been given it.
  fd_ = -1;
  // Some file systems report a failed write only at the close, so its result decides whether the
  // target is replaced.
  bool ok = ::close(fd) == 0;
  if (ok && !temporary_.empty()) ok = ::rename(temporary_.c_str(), target_.c_str()) == 0;
  if (ok) {
    temporary_.clear();
    return true;
  }
  int why = errno;
  error = failure(why);
  discard();
  errno = why;
  return false;
}

// Each step runs only if the one before succeeded; otherwise `file` removes its temporary as it
// goes out of scope.
bool write_output_file(const std::string& path, std::string_view bytes, std::string& error,
                       mode_t mode) {
  OutputFile file;
  return file.open(path, error, mode) && file.write(bytes, error) && file.commit(error);
}

// The contents are written once, then numbers are tried from `number` up. With 0003 and 0004
// taken, a start at 3 ends at 0005, and `number` becomes 5. `path` holds the name last tried, also
// on failure.
bool write_numbered_file(const std::string& prefix, const std::string& suffix, int& number,
                         std::string_view bytes, std::string& path, std::string& error) {
  OutputFile file;
  file.path_ = numbered_name(prefix, number, suffix);
  file.target_ = file.path_;
  if (!file.open_temporary(folder_of(file.path_), 0666, error)) return false;
  if (!posix_files::write_all(file.fd_, bytes) || ::close(file.fd_) != 0) {
    file.fd_ = -1;
    error = file.failure(errno);
    return false;
  }
  file.fd_ = -1;
  for (int n = std::max(number, 0); n < kMostNumbers; ++n) {
    path = numbered_name(prefix, n, suffix);
    file.path_ = path;
    // Unlike rename, link fails when the name exists, so two processes can't take the same number,
    // and the name appears with its contents complete.
    if (::link(file.temporary_.c_str(), path.c_str()) == 0) {
      number = n;
      return true;  // the temporary goes with `file`
    }
    if (errno == EEXIST) continue;
    // These errors can mean that hard links are not to be had here; any other would meet the next
    // number as well.
    if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP && errno != EMLINK) break;
    // A file system without hard links: the name taken by an empty file made with O_EXCL, then
    // the written temporary renamed over it.
    int claim = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Another process took the name since the link was tried, so the next number is due.
    if (claim < 0 && errno == EEXIST) continue;
    if (claim < 0) break;
    ::close(claim);
    if (::rename(file.temporary_.c_str(), path.c_str()) != 0) {
      int why = errno;
      ::unlink(path.c_str());
      // The unlink of the empty claim may have changed errno; the message below is to name the
      // rename's reason.
      errno = why;
      break;
    }
    // The rename used up the temporary, so the destructor has nothing left to remove.
    file.temporary_.clear();
    number = n;
    return true;
  }
  // Still EEXIST after the loop means that every number tried was taken.
  if (errno == EEXIST) errno = ENOSPC;
  error = file.failure(errno);
  return false;
}

}  // namespace authoring
