// DOS file names on the host: drive letters mapped to folders, a current drive and a current
// folder on every drive, backslashes or slashes between parts, each part a DOS name (cut to 8.3,
// DOS's characters only) matched against the folder's entries without regard to case, `..` that
// never climbs above the drive's folder (nor does a symbolic link lead out of it), and the
// devices, which are never files.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "libs/posix_files/posix_files.h"
#include "pc/pc.h"

namespace pc {

namespace {

char drive_letter(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The characters DOS allows in a file name besides letters and digits (and codes above 127).
bool dos_character(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x80 || std::isalnum(u) || std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// One part of a DOS name as DOS keeps it: the name cut to 8 characters and the extension to 3.
// Empty when the part is no DOS name (a character DOS refuses, no name before the dot, two dots);
// wildcards are allowed only when `pattern`.
std::string dos_part(const std::string& part, bool pattern) {
  std::size_t dot = part.find('.');
  std::string base = part.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : part.substr(dot + 1);
  auto valid = [&](const std::string& text) {
    return std::all_of(text.begin(), text.end(), [&](char c) {
      return dos_character(c) || (pattern && (c == '*' || c == '?'));
    });
  };
  if (base.empty() || !valid(base) || !valid(extension)) return {};
  base.resize(std::min<std::size_t>(base.size(), 8));
  extension.resize(std::min<std::size_t>(extension.size(), 3));
  return extension.empty() ? base : base + "." + extension;
}

// The entry of `folder` that names `part` (a DOS part, already cut to 8.3): itself when it exists
// as written, else the first (in byte order) entry equal to it without regard to case, else the
// first entry whose own name cut to 8.3 is (a host file "variables.cfg" is VARIABLE.CFG), else
// the part as written.
std::string match_entry(const std::string& folder, const std::string& part) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return part;
  std::string found, cut_found;
  bool exact = false;
  while (dirent* entry = readdir(dir)) {
    const char* candidate = entry->d_name;
    if (part == candidate) {
      exact = true;
      break;
    }
    if (strcasecmp(part.c_str(), candidate) == 0) {
      if (found.empty() || found > candidate) found = candidate;
    } else if (candidate[0] != '.' &&
               strcasecmp(part.c_str(), dos_part(candidate, false).c_str()) == 0 &&
               (cut_found.empty() || cut_found > candidate)) {
      cut_found = candidate;
    }
  }
  closedir(dir);
  if (exact) return part;
  if (!found.empty()) return found;
  return cut_found.empty() ? part : cut_found;
}

std::string join(const std::string& folder, const std::string& part) {
  if (folder.empty()) return part;
  if (folder.back() == '/') return folder + part;
  return folder + "/" + part;
}

std::string last_part(const std::string& dos_name) {
  std::string last = dos_name;
  if (std::size_t slash = last.find_last_of("\\/:"); slash != std::string::npos)
    last.erase(0, slash + 1);
  return last;
}

bool writes(int flags) { return (flags & O_ACCMODE) != O_RDONLY; }

// Opens a host file only if it is a regular one (or one it creates). A FIFO, a device node or a
// socket is no file a DOS program could use (a FIFO would block the open, or every read, until
// some other process writes), so it is missing: -1 with ENOENT, at once.
int open_regular(const std::string& host_path, int flags) {
  int fd = ::open(host_path.c_str(), flags | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    errno = ENOENT;
    return -1;
  }
  if (!(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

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

// One part of a DOS pattern against one part of a name: `*` matches the rest of the part, `?`
// one character or the part's end.
bool part_matches(std::string_view pattern, std::string_view name) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '*') return true;
    if (pattern[i] == '?') continue;
    if (i >= name.size() || std::toupper(static_cast<unsigned char>(pattern[i])) !=
                                std::toupper(static_cast<unsigned char>(name[i])))
      return false;
  }
  return name.size() <= pattern.size();
}

std::pair<std::string_view, std::string_view> name_and_extension(std::string_view name) {
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

}  // namespace

bool dos_name_matches(std::string_view pattern, std::string_view name) {
  auto [pattern_name, pattern_extension] = name_and_extension(pattern);
  auto [base, extension] = name_and_extension(name);
  return part_matches(pattern_name, base) && part_matches(pattern_extension, extension);
}

bool is_dos_name(std::string_view name) {
  std::string part(name);
  return !part.empty() && dos_part(part, false) == part;
}

DosDevice dos_device(const std::string& dos_name) {
  std::string name = dos_name;
  while (!name.empty() && name.back() == ':') name.pop_back();
  name = upper(last_part(name));
  if (std::size_t dot = name.find('.'); dot != std::string::npos) name.erase(dot);
  if (name == "PRN" || name == "LPT1") return DosDevice::Prn;
  if (name == "NUL") return DosDevice::Nul;
  if (name == "CON") return DosDevice::Con;
  if (name == "AUX" || name == "LPT2" || name == "LPT3" ||
      (name.size() == 4 && name.starts_with("COM") && name[3] >= '1' && name[3] <= '4'))
    return DosDevice::Port;
  if (name == "CLOCK$") return DosDevice::Clock;
  return DosDevice::None;
}

void Drives::map(char letter, const std::string& folder) {
  letter = drive_letter(letter);
  if (folder.empty())
    folders_.erase(letter);
  else
    folders_[letter] = folder;
  current_folders_.erase(letter);
}

std::string Drives::folder(char letter) const {
  auto found = folders_.find(drive_letter(letter));
  return found == folders_.end() ? std::string() : found->second;
}

DosNameError Drives::drive_state(char letter) const {
  letter = drive_letter(letter);
  if (letter == 'C' || folders_.contains(letter)) return DosNameError::None;
  return letter == 'A' || letter == 'B' ? DosNameError::NotReady : DosNameError::InvalidDrive;
}

bool Drives::select(char letter) {
  if (drive_state(letter) != DosNameError::None) return false;
  current_ = drive_letter(letter);
  return true;
}

std::string Drives::root(char letter) const { return folder(letter); }

std::string Drives::host_path(char letter, const std::vector<std::string>& parts) const {
  std::string path = root(letter);
  for (const std::string& part : parts) path = join(path, part);
  return path.empty() ? "." : path;
}

std::string Drives::current_folder(char letter) const {
  letter = drive_letter(letter);
  std::string shown = std::string(1, letter) + ":\\";
  if (auto found = current_folders_.find(letter); found != current_folders_.end())
    for (std::size_t i = 0; i < found->second.size(); ++i)
      shown += (i > 0 ? "\\" : "") + upper(found->second[i]);
  return shown;
}

DosPath Drives::resolve(const std::string& dos_name) const {
  DosPath resolved;
  std::string rest = dos_name;
  resolved.drive = current_;
  if (rest.size() >= 2 && rest[1] == ':') {
    if (!std::isalpha(static_cast<unsigned char>(rest[0]))) {
      resolved.error = DosNameError::InvalidName;
      return resolved;
    }
    resolved.drive = drive_letter(rest[0]);
    rest.erase(0, 2);
  }
  resolved.device = dos_device(dos_name);
  if ((resolved.error = drive_state(resolved.drive)) != DosNameError::None) return resolved;
  if (rest.find(':') != std::string::npos) {
    resolved.error = DosNameError::InvalidName;
    return resolved;
  }
  std::vector<std::string> parts;
  bool from_root = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
  if (!from_root)
    if (auto found = current_folders_.find(resolved.drive); found != current_folders_.end())
      parts = found->second;
  std::vector<std::string> written;
  std::string part;
  bool bad = false;
  auto end_part = [&] {
    if (part.empty() || part == ".") {
    } else if (part == "..") {
      if (!written.empty())
        written.pop_back();
      else if (!parts.empty())
        parts.pop_back();  // at the root, `..` stays there
    } else {
      std::string kept = dos_part(part, false);
      if (kept.empty()) bad = true;
      written.push_back(kept);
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
  if (bad && resolved.device == DosDevice::None) {
    resolved.error = DosNameError::InvalidName;
    return resolved;
  }
  std::string path = root(resolved.drive);
  for (const std::string& name : parts) path = join(path, name);
  for (const std::string& name : written) {
    std::string entry = match_entry(path, name);
    parts.push_back(entry);
    path = join(path, entry);
  }
  resolved.parts = parts;
  resolved.host = host_path(resolved.drive, parts);
  // A symbolic link may lead out of the drive's folder: such a name finds nothing.
  if (!stays_inside(root(resolved.drive), resolved.host)) {
    resolved.error = DosNameError::Outside;
    resolved.host.clear();
  }
  return resolved;
}

std::string Drives::path(const std::string& dos_name) const {
  DosPath resolved = resolve(dos_name);
  return resolved.error == DosNameError::None ? resolved.host : std::string();
}

bool Drives::change_folder(const std::string& dos_name) {
  DosPath resolved = resolve(dos_name);
  if (resolved.error != DosNameError::None || resolved.device != DosDevice::None) return false;
  struct stat info {};
  if (stat(resolved.host.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  current_folders_[resolved.drive] = resolved.parts;
  return true;
}

std::vector<DosEntry> Drives::find(const std::string& dos_pattern) const {
  std::vector<DosEntry> entries;
  std::size_t cut = dos_pattern.find_last_of("\\/:");
  std::string folder_name = cut == std::string::npos ? "" : dos_pattern.substr(0, cut + 1);
  std::string pattern = cut == std::string::npos ? dos_pattern : dos_pattern.substr(cut + 1);
  if (pattern.empty()) pattern = "*.*";
  pattern = dos_part(pattern, true);
  if (pattern.empty()) return entries;
  DosPath folder = resolve(folder_name);
  if (folder.error != DosNameError::None) return entries;
  DIR* dir = opendir(folder.host.c_str());
  if (dir == nullptr) return entries;
  while (dirent* entry = readdir(dir)) {
    std::string host_name = entry->d_name;
    // A host name is seen by its DOS name, cut to 8.3; one that has none (a dot first, a blank,
    // two dots) is not seen.
    std::string name = host_name[0] == '.' ? std::string() : dos_part(host_name, false);
    if (name.empty() || !dos_name_matches(pattern, name)) continue;
    std::string path = join(folder.host == "." ? "" : folder.host, host_name);
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !stays_inside(root(folder.drive), path)) continue;
    entries.push_back({name, path, S_ISDIR(info.st_mode), static_cast<int64_t>(info.st_size),
                       static_cast<int64_t>(info.st_mtime)});
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const DosEntry& a, const DosEntry& b) {
    std::string first = upper(a.name), second = upper(b.name);
    return first != second ? first < second : a.host < b.host;
  });
  return entries;
}

FILE* Drives::fopen(const std::string& dos_name, const char* mode) const {
  bool reading = mode[0] == 'r' && std::string(mode).find('+') == std::string::npos;
  switch (dos_device(dos_name)) {
    case DosDevice::Nul:
    case DosDevice::Con:
    case DosDevice::Port:
    case DosDevice::Clock:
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
  if (host_path.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  if (is_folder(host_path)) return nullptr;
  if (!reading) return std::fopen(host_path.c_str(), mode);
  int fd = open_regular(host_path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, mode);
  if (file == nullptr) ::close(fd);
  return file;
}

int Drives::open(const std::string& dos_name, int flags) const {
  switch (dos_device(dos_name)) {
    case DosDevice::Nul:
    case DosDevice::Con:
    case DosDevice::Port:
    case DosDevice::Clock:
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
  if (host_path.empty()) {
    errno = ENOENT;
    return -1;
  }
  if (is_folder(host_path)) return -1;
  if (!writes(flags)) return open_regular(host_path, flags);
  return ::open(host_path.c_str(), flags, 0666);
}

int Drives::open_file(const std::string& dos_name, int flags) const {
  if (dos_device(dos_name) != DosDevice::None || !writes(flags)) return open(dos_name, flags);
  std::string host_path = path(dos_name);
  if (host_path.empty()) {
    errno = ENOENT;
    return -1;
  }
  return open_regular(host_path, flags);
}

bool Drives::write_whole(const std::string& dos_name, std::string_view bytes,
                         std::string& error) const {
  if (dos_device(dos_name) != DosDevice::None) {
    int fd = open(dos_name, O_WRONLY | O_CLOEXEC);
    bool written = fd >= 0 && posix_files::write_all(fd, bytes);
    if (fd >= 0) ::close(fd);
    if (!written) error = "Write fault error writing device";
    return written;
  }
  std::string target = path(dos_name);
  struct stat info {};
  if (target.empty() || (lstat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode))) {
    error = "File creation error";
    return false;
  }
  // Into a hidden file beside the target, renamed over it once all of it is written.
  std::size_t slash = target.find_last_of('/');
  std::string temporary =
      (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + ".copy.XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) {
    error = "File creation error";
    return false;
  }
  bool written = posix_files::write_all(fd, bytes) && fchmod(fd, 0644) == 0;
  if (::close(fd) != 0) written = false;
  if (!written || std::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    error = written ? "File creation error" : "Insufficient disk space";
    return false;
  }
  return true;
}

}  // namespace pc
