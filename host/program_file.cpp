#include "host/program_file.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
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

#include "course_build_id.h"
#include "libs/posix_files/posix_files.h"

namespace host {
namespace {

constexpr std::size_t kTrailerBytes = 64;
constexpr std::size_t kBuildIdAt = 16, kBuildIdBytes = 32;
constexpr std::string_view kProgramMagic = "COURSEC PROGRAM";  // then the format version
constexpr char kFormatVersion = '2';
constexpr char kProgramEntrySymbol[] = "course_program_entry";
constexpr char kProgramNameSymbol[] = "course_program_name";
static_assert(sizeof kCourseBuildId - 1 == kBuildIdBytes);

// Where the module lies in a course program file.
struct ModuleExtent {
  uint64_t offset = 0;
  uint64_t size = 0;
};

// What the end of a file says of it.
enum class Trailer { None, OtherBuild, Sound };

// The end of a file of `file_size` bytes (`tail`: its last bytes, at most kTrailerBytes): a
// course program of this build, with its module in `module`; one of another format version or
// build; or no course program.
Trailer read_trailer(std::string_view tail, uint64_t file_size, ModuleExtent& module) {
  const std::size_t magic_at = kTrailerBytes - kProgramMagic.size() - 1;
  if (tail.size() < kProgramMagic.size() + 1 ||
      tail.substr(tail.size() - kProgramMagic.size() - 1, kProgramMagic.size()) != kProgramMagic)
    return Trailer::None;
  if (tail.back() != kFormatVersion) return Trailer::OtherBuild;
  if (tail.size() != kTrailerBytes || file_size < kTrailerBytes) return Trailer::None;
  for (int i = 7; i >= 0; --i) {
    module.offset = (module.offset << 8) | static_cast<unsigned char>(tail[i]);
    module.size = (module.size << 8) | static_cast<unsigned char>(tail[8 + i]);
  }
  const uint64_t end = file_size - kTrailerBytes;
  if (module.size == 0 || module.size > end || module.offset != end - module.size)
    return Trailer::None;
  static_assert(kBuildIdAt + kBuildIdBytes == magic_at);
  if (tail.substr(kBuildIdAt, kBuildIdBytes) != std::string_view(kCourseBuildId))
    return Trailer::OtherBuild;
  return Trailer::Sound;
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

bool write_all_at(int fd, const char* data, std::size_t size, off_t offset) {
  while (size > 0) {
    ssize_t n = ::pwrite(fd, data, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

// The module's own header: a shared object of this machine's kind whose section headers, which
// a linker writes last, lie inside the size the trailer claims.
bool shared_object(int file, ModuleExtent module) {
  ElfW(Ehdr) header;
  if (module.size < sizeof header ||
      !read_exactly(file, reinterpret_cast<char*>(&header), sizeof header,
                    static_cast<off_t>(module.offset)))
    return false;
  const uint64_t sections = uint64_t{header.e_shnum} * header.e_shentsize;
  return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
         header.e_ident[EI_CLASS] == (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) &&
         header.e_type == ET_DYN && header.e_shoff <= module.size &&
         sections <= module.size - header.e_shoff;
}

// Copies the module from `from` to `to`, the holes of a sparse file left holes (nothing is read
// or stored for them); on failure sets `error`.
bool copy_module(int from, int to, ModuleExtent module, const std::string& name,
                 std::string& error) {
  if (::ftruncate(to, static_cast<off_t>(module.size)) != 0) {
    error = "cannot load " + name + ": " + reason();
    return false;
  }
  std::vector<char> buffer(64 * 1024);
  const uint64_t end = module.offset + module.size;
  uint64_t at = module.offset;
  while (at < end) {
    uint64_t data_end = end;
    off_t data = ::lseek(from, static_cast<off_t>(at), SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;  // a hole to the end
    if (data < 0) {
      data = static_cast<off_t>(at);  // a file system that cannot tell: all of it is data
    } else {
      off_t hole = ::lseek(from, data, SEEK_HOLE);
      if (hole > data) data_end = std::min<uint64_t>(end, static_cast<uint64_t>(hole));
    }
    at = static_cast<uint64_t>(data);
    while (at < data_end) {
      std::size_t chunk =
          static_cast<std::size_t>(std::min<uint64_t>(buffer.size(), data_end - at));
      if (!read_exactly(from, buffer.data(), chunk, static_cast<off_t>(at))) {
        error = "cannot read " + name + ": " + reason();
        return false;
      }
      if (!write_all_at(to, buffer.data(), chunk, static_cast<off_t>(at - module.offset))) {
        error = "cannot load " + name + ": " + reason();
        return false;
      }
      at += chunk;
    }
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
  posix_files::Descriptor memory(::memfd_create("course-program", MFD_CLOEXEC));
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
  posix_files::Descriptor temporary(::mkostemp(path.data(), O_CLOEXEC));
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
  posix_files::Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) {
    error = "cannot open " + name + ": " + reason();
    return std::nullopt;
  }
  if (::fstat(file.get(), &info) != 0) {
    error = "cannot read " + name + ": " + reason();
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) return std::nullopt;
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  char tail[kTrailerBytes];
  const std::size_t tail_size = static_cast<std::size_t>(std::min<uint64_t>(size, kTrailerBytes));
  if (!read_exactly(file.get(), tail, tail_size, static_cast<off_t>(size - tail_size))) {
    error = "cannot read " + name + ": " + reason();
    return std::nullopt;
  }
  ModuleExtent module;
  switch (read_trailer({tail, tail_size}, size, module)) {
    case Trailer::None:
      return std::nullopt;
    case Trailer::OtherBuild:
      error = name + " was built for another version of the course (rebuild it with this coursec)";
      return std::nullopt;
    case Trailer::Sound:
      break;
  }
  // Checked before a byte of the module is read or stored: a claim of gigabytes (a sparse file
  // costs nothing to make) is refused at once.
  if (module.size > kMostModuleBytes) {
    error = name + ": its module is larger than " + std::to_string(kMostModuleBytes >> 20) + " MiB";
    return std::nullopt;
  }
  if (!shared_object(file.get(), module)) {
    error = name + ": its module is not a shared object of this system";
    return std::nullopt;
  }

  std::lock_guard lock(loaded_mutex);
  auto [known, added] = loaded.try_emplace(file_id(info));
  if (!added) {
    error = known->second.error;
    return known->second.task;
  }
  void* handle = open_module(file.get(), module, name, error);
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

std::optional<pc::Task> load_program_file(const std::string& path, std::string& error,
                                          const std::string& name) {
  return load(path, name.empty() ? path : name, error);
}

}  // namespace host
