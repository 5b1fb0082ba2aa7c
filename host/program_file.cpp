#include "host/program_file.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace host {
namespace {

constexpr std::size_t kTrailerBytes = 32;
constexpr std::string_view kProgramMagic = "COURSEC PROGRAM1";
constexpr char kProgramEntrySymbol[] = "course_program_entry";
constexpr char kProgramNameSymbol[] = "course_program_name";

// Where the module lies in a course program file.
struct ModuleExtent {
  uint64_t offset = 0;
  uint64_t size = 0;
};

// The module of a file of `file_size` bytes that ends in `trailer`, or nullopt when the trailer
// is not a course program's.
std::optional<ModuleExtent> read_trailer(std::string_view trailer, uint64_t file_size) {
  if (trailer.size() != kTrailerBytes || file_size < kTrailerBytes ||
      trailer.substr(16) != kProgramMagic)
    return std::nullopt;
  ModuleExtent module;
  for (int i = 7; i >= 0; --i) {
    module.offset = (module.offset << 8) | static_cast<unsigned char>(trailer[i]);
    module.size = (module.size << 8) | static_cast<unsigned char>(trailer[8 + i]);
  }
  const uint64_t end = file_size - kTrailerBytes;
  if (module.size == 0 || module.size > end || module.offset != end - module.size)
    return std::nullopt;
  return module;
}

using FileId = std::tuple<dev_t, ino_t, int64_t, int64_t, off_t>;  // device, inode, mtime, size

FileId file_id(const struct stat& info) {
  return {info.st_dev, info.st_ino, info.st_mtim.tv_sec, info.st_mtim.tv_nsec, info.st_size};
}

// A file loaded before: its task, or why it has none once its module is in the process.
struct Loaded {
  std::optional<pc::Task> task;
  std::string error;
};
std::mutex loaded_mutex;
std::map<FileId, Loaded> loaded;  // guarded by loaded_mutex

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Keeps the descriptor open for the life of the process.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

std::string reason() { return std::strerror(errno); }

// Reads exactly `size` bytes at `offset`; false (errno set) on an error or an early end.
bool read_exactly(int fd, char* data, std::size_t size, off_t offset) {
  while (size > 0) {
    ssize_t n = ::pread(fd, data, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;  // the file shrank under us
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Copies the module from `from` to `to`; on failure sets `error`.
bool copy_module(int from, int to, ModuleExtent module, const std::string& name,
                 std::string& error) {
  std::vector<char> buffer(64 * 1024);
  uint64_t done = 0;
  while (done < module.size) {
    std::size_t chunk =
        static_cast<std::size_t>(std::min<uint64_t>(buffer.size(), module.size - done));
    if (!read_exactly(from, buffer.data(), chunk, static_cast<off_t>(module.offset + done))) {
      error = "cannot read " + name + ": " + reason();
      return false;
    }
    if (!write_all(to, buffer.data(), chunk)) {
      error = "cannot load " + name + ": " + reason();
      return false;
    }
    done += chunk;
  }
  return true;
}

void* dlopen_module(const std::string& path, const std::string& name, std::string& error) {
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    error = name + ": " + (why ? why : "cannot load its module");
  }
  return handle;
}

// The module in an anonymous file, loaded. The dynamic loader knows a loaded object by its file
// name too, so a name must never come back: the anonymous file's descriptor stays open (its /proc
// name stays taken), and temporary files carry a number of their own. A system that refuses to
// map anonymous files as code still gets the module through a temporary file.
void* open_module(int file, ModuleExtent module, const std::string& name, std::string& error) {
  Descriptor memory(::memfd_create("course-program", MFD_CLOEXEC));
  if (memory.get() >= 0) {
    std::string path = "/proc/self/fd/" + std::to_string(memory.get());
    if (::access(path.c_str(), R_OK) == 0 && copy_module(file, memory.get(), module, name, error))
      if (void* handle = dlopen_module(path, name, error)) {
        memory.release();
        return handle;
      }
  }

  static std::atomic<unsigned> serial{0};
  const char* tmpdir = std::getenv("TMPDIR");
  std::string path = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/course-program-" +
                     std::to_string(::getpid()) + "-" + std::to_string(++serial) + "-XXXXXX";
  Descriptor temporary(::mkostemp(path.data(), O_CLOEXEC));
  if (temporary.get() < 0) {
    if (error.empty()) error = "cannot load " + name + ": no file for its module: " + reason();
    return nullptr;
  }
  error.clear();
  void* handle = nullptr;
  if (copy_module(file, temporary.get(), module, name, error))
    handle = dlopen_module(path, name, error);
  ::unlink(path.c_str());
  return handle;
}

std::optional<pc::Task> load(const std::string& path, const std::string& name, std::string& error) {
  error.clear();
  // Only a regular file is opened at all: a FIFO or a device could block or act on being read.
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) {
    error = "cannot open " + name + ": " + reason();
    return std::nullopt;
  }
  if (::fstat(file.get(), &info) != 0) {
    error = "cannot read " + name + ": " + reason();
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode) || info.st_size < static_cast<off_t>(kTrailerBytes))
    return std::nullopt;
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  char trailer[kTrailerBytes];
  if (!read_exactly(file.get(), trailer, sizeof trailer,
                    static_cast<off_t>(size - kTrailerBytes))) {
    error = "cannot read " + name + ": " + reason();
    return std::nullopt;
  }
  std::optional<ModuleExtent> module = read_trailer({trailer, sizeof trailer}, size);
  if (!module) return std::nullopt;

  std::lock_guard lock(loaded_mutex);
  auto [known, added] = loaded.try_emplace(file_id(info));
  if (!added) {
    error = known->second.error;
    return known->second.task;
  }
  void* handle = open_module(file.get(), *module, name, error);
  if (!handle) {
    loaded.erase(known);  // nothing of it stays: the next attempt may succeed
    return std::nullopt;
  }
  // A module that is not a course program's stays loaded too (its name stays taken, see
  // open_module) and gives the same answer next time.
  auto entry = reinterpret_cast<pc::TaskEntry>(::dlsym(handle, kProgramEntrySymbol));
  auto program_name = static_cast<const char*>(::dlsym(handle, kProgramNameSymbol));
  if (!entry || !program_name || !*program_name)
    known->second.error = name + ": the module has no " +
                          (entry ? std::string("program name") : std::string(kProgramEntrySymbol));
  else
    known->second.task = pc::Task{program_name, entry};
  error = known->second.error;
  return known->second.task;
}

}  // namespace

std::optional<pc::Task> load_program_file(const std::string& path, std::string& error) {
  return load(path, path, error);
}

std::optional<pc::Task> own_program() {
  // The running file itself, even when a new build has been renamed over its name since.
  const std::string self = "/proc/self/exe";
  std::string name = self;
  char target[PATH_MAX];
  ssize_t length = ::readlink(self.c_str(), target, sizeof target - 1);
  if (length > 0) name.assign(target, static_cast<std::size_t>(length));
  std::string error;
  std::optional<pc::Task> task = load(self, name, error);
  if (!task && !error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
  return task;
}

}  // namespace host
