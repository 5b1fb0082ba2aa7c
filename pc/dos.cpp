// DOS file names on the host: drive letters mapped to folders (PC_DRIVE_A ... PC_DRIVE_Z, set by
// the host's --drive), backslashes or slashes between parts, each part matched against the
// folder's entries without regard to case, and the devices PRN, NUL and CON.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/pc.h"

namespace pc {

namespace {

struct DosName {
  std::string root;  // the drive's folder; empty for the current folder
  bool absolute = false;
  std::vector<std::string> parts;
};

DosName split(const std::string& dos_name) {
  DosName name;
  std::string rest = dos_name;
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    std::string variable = "PC_DRIVE_";
    variable += static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
    if (const char* folder = std::getenv(variable.c_str()); folder != nullptr && *folder)
      name.root = folder;
    rest.erase(0, 2);
  } else if (!rest.empty() && rest[0] == '/') {
    name.absolute = true;  // a host path, as tools and tests pass them
  }
  std::string part;
  for (char c : rest) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) name.parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) name.parts.push_back(part);
  return name;
}

// The entry of `folder` that names `part`: itself when it exists as written, else the first (in
// byte order) entry equal to it without regard to case, else the part as written.
std::string match_entry(const std::string& folder, const std::string& part) {
  if (part == "." || part == "..") return part;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return part;
  std::string found;
  bool exact = false;
  while (dirent* entry = readdir(dir)) {
    const char* candidate = entry->d_name;
    if (part == candidate) {
      exact = true;
      break;
    }
    if (strcasecmp(part.c_str(), candidate) == 0 && (found.empty() || found > candidate))
      found = candidate;
  }
  closedir(dir);
  if (exact || found.empty()) return part;
  return found;
}

std::string join(const std::string& folder, const std::string& part) {
  if (folder.empty()) return part;
  if (folder.back() == '/') return folder + part;
  return folder + "/" + part;
}

std::string base_name(const std::string& dos_name) {
  DosName name = split(dos_name);
  if (name.parts.empty()) return {};
  std::string last = name.parts.back();
  if (!last.empty() && last.back() == ':') last.pop_back();
  if (std::size_t dot = last.find('.'); dot != std::string::npos) last.erase(dot);
  return last;
}

bool writes(int flags) { return (flags & O_ACCMODE) != O_RDONLY; }

// The printer setting: a file path, or "|command" that reads what is printed.
std::string printer_setting() {
  const char* setting = std::getenv("PC_PRN");
  return setting == nullptr ? std::string() : std::string(setting);
}

// A pipe into the printer command. The command runs in a grandchild so that nothing is left to
// wait for when the printer is closed.
int open_printer_pipe(const std::string& command) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return -1;
  pid_t child = fork();
  if (child < 0) {
    close(ends[0]);
    close(ends[1]);
    return -1;
  }
  if (child == 0) {
    if (fork() == 0) {
      dup2(ends[0], 0);
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    _exit(0);
  }
  close(ends[0]);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return ends[1];
}

// DOS opens files, never folders.
bool is_folder(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  errno = EISDIR;
  return true;
}

const char* console_device() {
  const char* path = std::getenv("PC_CONSOLE");
  return path != nullptr && *path ? path : "/dev/tty";
}

}  // namespace

DosDevice dos_device(const std::string& dos_name) {
  std::string name = base_name(dos_name);
  if (strcasecmp(name.c_str(), "PRN") == 0) return DosDevice::Prn;
  if (strcasecmp(name.c_str(), "NUL") == 0) return DosDevice::Nul;
  if (strcasecmp(name.c_str(), "CON") == 0) return DosDevice::Con;
  return DosDevice::None;
}

std::string dos_path(const std::string& dos_name) {
  DosName name = split(dos_name);
  std::string path = name.absolute ? "/" : name.root;
  for (const std::string& part : name.parts) path = join(path, match_entry(path, part));
  if (path.empty()) return name.root.empty() ? "." : name.root;
  return path;
}

FILE* dos_fopen(const std::string& dos_name, const char* mode) {
  switch (dos_device(dos_name)) {
    case DosDevice::Nul:
      return std::fopen("/dev/null", mode);
    case DosDevice::Con:
      return std::fopen(console_device(), mode);
    case DosDevice::Prn: {
      std::string setting = printer_setting();
      if (!setting.empty() && setting[0] == '|')
        return mode[0] == 'r' ? std::fopen("/dev/null", mode) : popen(setting.c_str() + 1, "w");
      // A printer only ever adds to what it has printed.
      if (!setting.empty()) return std::fopen(setting.c_str(), mode[0] == 'r' ? mode : "a");
      return std::fopen("/dev/null", mode);
    }
    case DosDevice::None:
      break;
  }
  std::string path = dos_path(dos_name);
  if (is_folder(path)) return nullptr;
  return std::fopen(path.c_str(), mode);
}

int dos_open(const std::string& dos_name, int flags) {
  switch (dos_device(dos_name)) {
    case DosDevice::Nul:
      return ::open("/dev/null", flags);
    case DosDevice::Con:
      return ::open(console_device(), flags & ~(O_CREAT | O_TRUNC | O_EXCL));
    case DosDevice::Prn: {
      std::string setting = printer_setting();
      if (!setting.empty() && setting[0] == '|')
        return writes(flags) ? open_printer_pipe(setting.substr(1)) : ::open("/dev/null", flags);
      if (!setting.empty())
        return ::open(setting.c_str(), writes(flags) ? O_WRONLY | O_CREAT | O_APPEND : flags, 0666);
      return ::open("/dev/null", flags & ~(O_CREAT | O_TRUNC | O_EXCL));
    }
    case DosDevice::None:
      break;
  }
  std::string path = dos_path(dos_name);
  if (is_folder(path)) return -1;
  return ::open(path.c_str(), flags, 0666);
}

}  // namespace pc
