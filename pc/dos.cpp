// DOS file names on the host: drive letters mapped to folders, backslashes or slashes between
// parts, each part matched against the folder's entries without regard to case, `..` that never
// climbs above the drive's folder (nor does a symbolic link lead out of it), and the devices PRN,
// NUL and CON.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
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

char drive_letter(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

DosName split(const std::string& dos_name, const std::map<char, std::string>& folders) {
  DosName name;
  std::string rest = dos_name;
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    if (auto found = folders.find(drive_letter(rest[0])); found != folders.end())
      name.root = found->second;
    rest.erase(0, 2);
  } else if (!rest.empty() && rest[0] == '/') {
    name.absolute = true;  // a host path, as tools and tests pass them
  }
  std::string part;
  auto end_part = [&] {
    if (part.empty() || part == ".") {
    } else if (part == "..") {
      if (!name.parts.empty()) name.parts.pop_back();  // at the root, `..` stays there
    } else {
      name.parts.push_back(part);
    }
    part.clear();
  };
  for (char c : rest) {
    if (c == '\\' || c == '/')
      end_part();
    else
      part += c;
  }
  end_part();
  return name;
}

// The entry of `folder` that names `part`: itself when it exists as written, else the first (in
// byte order) entry equal to it without regard to case, else the part as written.
std::string match_entry(const std::string& folder, const std::string& part) {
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
  std::string last = dos_name;
  if (std::size_t slash = last.find_last_of("\\/:"); slash != std::string::npos)
    last.erase(0, slash + 1);
  if (std::size_t dot = last.find('.'); dot != std::string::npos) last.erase(dot);
  return last;
}

bool writes(int flags) { return (flags & O_ACCMODE) != O_RDONLY; }

// DOS opens files, never folders.
bool is_folder(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  errno = EISDIR;
  return true;
}

const char* const kNowhere = "/dev/null";

std::string real_path(const std::string& path) {
  char* full = realpath(path.c_str(), nullptr);
  if (full == nullptr) return {};
  std::string result = full;
  std::free(full);
  return result;
}

// Whether `path` (made from `root` by matching names) stays inside `root` once its symbolic links
// are followed. A name not there yet is judged by the folder it would be made in; a dangling link
// never passes, since creating the file would follow it wherever it points.
bool stays_inside(const std::string& root, std::string path) {
  std::string real_root = real_path(root.empty() ? "." : root);
  if (real_root.empty()) return true;  // no folder: nothing can be found through it
  std::string real;
  for (;;) {
    real = real_path(path.empty() ? "." : path);
    if (!real.empty()) break;
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0) return false;  // there, but leads nowhere
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
      path.clear();
    else
      path.erase(slash == 0 ? 1 : slash);
  }
  if (real_root == "/") return true;
  return real == real_root || real.compare(0, real_root.size() + 1, real_root + "/") == 0;
}

}  // namespace

DosDevice dos_device(const std::string& dos_name) {
  std::string name = dos_name;
  while (!name.empty() && name.back() == ':') name.pop_back();
  name = base_name(name);
  if (strcasecmp(name.c_str(), "PRN") == 0) return DosDevice::Prn;
  if (strcasecmp(name.c_str(), "NUL") == 0) return DosDevice::Nul;
  if (strcasecmp(name.c_str(), "CON") == 0) return DosDevice::Con;
  return DosDevice::None;
}

void Drives::map(char letter, const std::string& folder) {
  if (folder.empty())
    folders_.erase(drive_letter(letter));
  else
    folders_[drive_letter(letter)] = folder;
}

std::string Drives::folder(char letter) const {
  auto found = folders_.find(drive_letter(letter));
  return found == folders_.end() ? std::string() : found->second;
}

std::string Drives::path(const std::string& dos_name) const {
  DosName name = split(dos_name, folders_);
  std::string path = name.absolute ? "/" : name.root;
  for (const std::string& part : name.parts) path = join(path, match_entry(path, part));
  if (path.empty()) return name.root.empty() ? "." : name.root;
  // A symbolic link may lead out of the drive's folder: such a name finds nothing.
  if (!name.absolute && !stays_inside(name.root, path)) return {};
  return path;
}

FILE* Drives::fopen(const std::string& dos_name, const char* mode) const {
  bool reading = mode[0] == 'r' && std::string(mode).find('+') == std::string::npos;
  switch (dos_device(dos_name)) {
    case DosDevice::Nul:
    case DosDevice::Con:
      return std::fopen(kNowhere, mode);
    case DosDevice::Prn: {
      if (reading) return std::fopen(kNowhere, mode);
      int fd = open(dos_name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC);
      if (fd < 0) return nullptr;
      FILE* file = fdopen(fd, "a");
      if (file == nullptr) ::close(fd);
      return file;
    }
    case DosDevice::None:
      break;
  }
  std::string host_path = path(dos_name);
  if (is_folder(host_path)) return nullptr;
  return std::fopen(host_path.c_str(), mode);
}

int Drives::open(const std::string& dos_name, int flags) const {
  switch (dos_device(dos_name)) {
    case DosDevice::Nul:
    case DosDevice::Con:
      return ::open(kNowhere, flags & ~(O_CREAT | O_TRUNC | O_EXCL));
    case DosDevice::Prn:
      // A printer only ever adds to what it has printed.
      if (!writes(flags)) return ::open(kNowhere, flags & ~(O_CREAT | O_TRUNC | O_EXCL));
      if (!printer_file_.empty())
        return ::open(printer_file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
      if (printer_opener_) return printer_opener_();
      return ::open(kNowhere, O_WRONLY | O_CLOEXEC);
    case DosDevice::None:
      break;
  }
  std::string host_path = path(dos_name);
  if (is_folder(host_path)) return -1;
  return ::open(host_path.c_str(), flags, 0666);
}

}  // namespace pc
