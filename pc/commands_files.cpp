// The commands about files: COPY, DEL and ERASE, REN and RENAME, TYPE, DIR, and IF EXIST's test.
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "pc/shell.h"

namespace pc::shell {

namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// Implements the file commands by translating DOS names to host paths through Drives and then
// using host calls on the results. A command splits its tail with arguments(), checks the drive
// and folder with resolve() and usable(), and lists matching files with find(). COPY is the
// largest: it parses the names, expands them into pieces, decides whether the pieces go to one
// target or to one each, and then reads and writes. Text mode, which ends at the first kEndOfFile
// character, runs through COPY and TYPE. Messages go through say(), so they follow redirected
// output.
bool same_file(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool is_folder(const std::string& host) {
  struct stat info {};
  // An empty host path counts as no folder. stat follows symbolic links, so a link to a folder is
  // a folder here.
  return !host.empty() && stat(host.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A whole host file, at most `limit` bytes; false when it cannot be read or is larger.
bool read_whole(const std::string& host, std::size_t limit, std::string& bytes) {
  // The unique_ptr closes the file on each way out, including the early return for a file over the
  // limit.
  File file(std::fopen(host.c_str(), "rb"), std::fclose);
  if (file == nullptr) return false;
  char chunk[8192];
  bytes.clear();
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;) {
    // Tested before the append, so the buffer does not grow past the limit.
    if (bytes.size() + got > limit) return false;
    bytes.append(chunk, got);
  }
  // fread returns 0 at the end of the file and on an error alike; ferror tells a complete file
  // from a broken read.
  return std::ferror(file.get()) == 0;
}

// A pattern that every name matches: DEL asks before it empties a folder.
bool matches_everything(const std::string& pattern) {
  std::size_t dot = pattern.find('.');
  std::string base = pattern.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : pattern.substr(dot + 1);
  auto all = [](const std::string& part, std::size_t width) {
    return (!part.empty() && part[0] == '*') ||
           (part.size() == width && part.find_first_not_of('?') == std::string::npos);
  };
  return all(base, 8) && all(extension, 3);
}

// Where a folder name ends and a file name may follow: "B:", "B:\\X\\", "X" (a folder).
std::string as_folder(const std::string& dos_name) {
  // An empty name stays empty, so adding "*.*" gives a pattern for the current folder and not for
  // the root.
  if (dos_name.empty() || dos_name.back() == '\\' || dos_name.back() == '/' ||
      dos_name.back() == ':')
    return dos_name;
  return dos_name + "\\";
}

std::string copied(int count) {
  char line[40];
  std::snprintf(line, sizeof line, "%9d File(s) copied\r\n", count);
  return line;
}

}  // namespace

bool Shell::exists(const std::string& name) {
  Drives& drives = machine.drives();
  auto [folder_name, last] = split_last(name);
  // A device name counts as present in any folder that exists, and with no folder given at all.
  if (dos_device(name) != DosDevice::None)
    return folder_name.empty() || is_folder(drives.path(folder_name));
  if (has_wildcards(last)) {
    for (const DosEntry& entry : drives.find(name))
      if (!entry.folder) return true;
    return false;
  }
  std::string host = drives.path(name);
  struct stat info {};
  // Only regular files count: a folder of that name makes IF EXIST false, just as folders are
  // passed over in the wildcard search above.
  return !host.empty() && stat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// COPY [/A|/B] SOURCE[+SOURCE...] [/A|/B] [DESTINATION [/A|/B]]. A switch holds for the name
// before it and those after. Sources are read whole before anything is written, and the
// destination is written whole or not at all.
void Shell::copy(const std::string& tail) {
  Drives& drives = machine.drives();
  struct Source {
    std::string name;
    bool ascii;
    bool explicit_mode;
  };
  std::vector<Source> sources;
  std::string destination;
  bool destination_ascii = false, destination_mode = false;
  bool joined = false, want_join = false, ascii = false, explicit_mode = false;
  std::string spaced;
  // Blanks around each + make it a word of its own, so "A+B" and "A + B" parse alike.
  for (char c : tail) spaced += c == '+' ? std::string(" + ") : std::string(1, c);
  for (const std::string& word : words(spaced, is_delimiter)) {
    if (word == "+") {
      // A + needs a source before it and cannot follow the destination.
      if (sources.empty() || !destination.empty()) return say("Syntax error\r\n");
      want_join = joined = true;
      continue;
    }
    Arguments parts = arguments(word);
    for (char letter : parts.switches) {
      if (letter != 'A' && letter != 'B' && letter != 'V') return say("Invalid switch\r\n");
      // /V is accepted but changes nothing in the copy.
      if (letter == 'V') continue;
      ascii = letter == 'A';
      explicit_mode = true;
      if (!destination.empty()) {
        destination_ascii = ascii;
        destination_mode = true;
      } else if (!sources.empty() && parts.names.empty()) {
        sources.back().ascii = ascii;
        sources.back().explicit_mode = true;
      }
    }
    if (parts.names.empty()) continue;
    // The first name is a source, and so is a name right after a +. The next one without a + is
    // the destination, and a further one is an error.
    if (sources.empty() || want_join) {
      sources.push_back({parts.names[0], ascii, explicit_mode});
      want_join = false;
    } else if (destination.empty()) {
      destination = parts.names[0];
    } else {
      return say("Too many parameters\r\n");
    }
  }
  // Still set here, the flag means that the line ended in a + with no name after it.
  if (want_join) return say("Syntax error\r\n");
  if (sources.empty()) return say("Required parameter missing\r\n");

  // Which files each source names.
  struct Piece {
    std::string shown, name, host;
    bool ascii;
    DosDevice device;
    bool explicit_mode = false;
  };
  std::vector<Piece> pieces;
  bool wildcards = false;
  for (Source& source : sources) {
    DosDevice device = dos_device(source.name);
    // Without a switch, a single file is copied as binary, while joined files and devices are read
    // as text.
    bool ascii_source = source.explicit_mode ? source.ascii : joined || device != DosDevice::None;
    if (device != DosDevice::None) {
      DosPath path = drives.resolve(source.name);
      // For a device only a bad or unready drive matters; other path errors are ignored because no
      // file is opened.
      if (path.error == DosNameError::InvalidDrive || path.error == DosNameError::NotReady)
        if (!usable(path)) return say(copied(0));
      pieces.push_back(
          {upper(source.name), source.name, "", ascii_source, device, source.explicit_mode});
      continue;
    }
    bool wild = has_wildcards(split_last(source.name).second);
    DosPath path = drives.resolve(wild ? split_last(source.name).first : source.name);
    if (!usable(path)) return say(copied(0));
    std::string pattern = source.name;
    // A folder as source stands for the files in it: X becomes "X\*.*".
    if (!wild && is_folder(path.host))
      pattern = as_folder(source.name) + "*.*";
    else if (!wild)
      pattern.clear();
    if (pattern.empty()) {
      struct stat info {};
      if (stat(path.host.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        pieces.push_back({upper(source.name), source.name, path.host, ascii_source, device,
                          source.explicit_mode});
      else if (!joined)
        return say("File not found - " + upper(source.name) + "\r\n" + copied(0));
      continue;
    }
    wildcards = true;
    std::string folder = split_last(pattern).first;
    for (const DosEntry& entry : drives.find(pattern))
      if (!entry.folder)
        pieces.push_back({upper(folder + entry.name), folder + entry.name, entry.host, ascii_source,
                          DosDevice::None, source.explicit_mode});
  }
  if (pieces.empty()) return say("File not found - " + upper(sources[0].name) + "\r\n" + copied(0));

  // Where they go: one file each (a folder, a pattern) or all into one (a join, many files into
  // one name, a device).
  if (destination.empty()) destination = joined ? sources[0].name : "";
  DosDevice destination_device = dos_device(destination);
  std::string destination_folder;
  std::string destination_pattern;
  if (destination_device == DosDevice::None) {
    bool wild = has_wildcards(split_last(destination).second);
    DosPath path = drives.resolve(wild ? split_last(destination).first : destination);
    if (!usable(path)) return say(copied(0));
    if (wild) {
      // "B:*.BAK" becomes the folder "B:" and the pattern "*.BAK", which is applied to each source
      // name in turn.
      std::tie(destination_folder, destination_pattern) = split_last(destination);
    } else if (destination.empty() || is_folder(path.host)) {
      destination_folder = as_folder(destination);
      destination_pattern = "*.*";
    }
  }
  // The pattern stays empty for a plain file name or a device, and then everything goes into that
  // one target.
  bool into_one = destination_pattern.empty();
  // Many files into one are joined as text, as with `+`, unless a switch says otherwise.
  if (into_one && pieces.size() > 1)
    for (Piece& piece : pieces)
      if (!piece.explicit_mode) piece.ascii = true;
  auto read_piece = [&](const Piece& piece, std::string& bytes) -> bool {
    if (piece.device == DosDevice::Con) {
      if (read_text(machine, bytes, kMaxCopyBytes) == LineEnd::Break) return false;
    } else if (piece.device != DosDevice::None) {
      // Devices other than the console give no data, so the copy goes on with an empty piece.
      bytes.clear();
    } else if (!read_whole(piece.host, kMaxCopyBytes, bytes)) {
      say("Insufficient memory\r\n");
      return false;
    }
    if (piece.ascii)
      bytes.erase(std::find(bytes.begin(), bytes.end(), char(kEndOfFile)), bytes.end());
    return true;
  };
  // `bytes` is taken by value because the end mark is added to it, and the caller's text should
  // stay as it was.
  auto write = [&](const std::string& name, std::string bytes, bool ascii_end) -> bool {
    if (ascii_end) bytes += static_cast<char>(kEndOfFile);
    if (dos_device(name) == DosDevice::Con) {
      say(bytes);
      return true;
    }
    std::string error;
    if (drives.write_whole(name, bytes, error)) return true;
    say(error + "\r\n");
    return false;
  };

  int count = 0;
  bool show_names = wildcards || joined;
  if (into_one) {
    std::string target = destination;
    std::string target_host = destination_device == DosDevice::None ? drives.path(target) : "";
    std::string all;
    bool any_ascii = false;
    for (const Piece& piece : pieces) {
      // The target may be the first of several sources, because its contents are read before the
      // target is written. As a later source it is skipped: "COPY B+A A" reports A and writes B
      // alone. A single file onto itself is refused.
      if (!target_host.empty() && !piece.host.empty() && same_file(piece.host, target_host) &&
          (pieces.size() == 1 || &piece != &pieces[0])) {
        if (pieces.size() == 1) return say("File cannot be copied onto itself\r\n" + copied(0));
        say("Content of destination lost before copy\r\n");
        continue;
      }
      if (show_names) say(piece.shown + "\r\n");
      std::string bytes;
      if (!read_piece(piece, bytes)) return say(copied(0));
      // The limit holds for the joined total as well as for each piece. Nothing has been written
      // yet at this point.
      if (all.size() + bytes.size() > kMaxCopyBytes)
        return say("Insufficient memory\r\n" + copied(0));
      all += bytes;
      any_ascii = any_ascii || piece.ascii;
    }
    // A switch on the destination decides about the end mark; otherwise one text piece is enough
    // to add it.
    bool ascii_end = destination_mode ? destination_ascii : any_ascii;
    if (write(target, all, ascii_end)) count = 1;
    return say(copied(count));
  }
  for (const Piece& piece : pieces) {
    // The source folder is dropped so that the file lands in the destination folder: "X\A.TXT"
    // copied to "B:*.BAK" becomes "B:A.BAK".
    std::string name = piece.device == DosDevice::None ? split_last(piece.name).second : piece.name;
    std::string target = destination_folder + apply_pattern(destination_pattern, upper(name));
    std::string target_host = drives.path(target);
    if (!piece.host.empty() && !target_host.empty() && same_file(piece.host, target_host)) {
      say("File cannot be copied onto itself\r\n");
      continue;
    }
    if (show_names) say(piece.shown + "\r\n");
    std::string bytes;
    // A failed read or Ctrl+C ends the loop, yet the files copied so far stay and are counted. A
    // failed write, in contrast, moves on to the next file.
    if (!read_piece(piece, bytes)) break;
    bool ascii_end = destination_mode ? destination_ascii : piece.ascii;
    if (write(target, bytes, ascii_end)) ++count;
  }
  say(copied(count));
}

// DEL's question before it empties a folder: a line answered Y or N (else asked again); no answer
// that can ever come, or Ctrl+C, is No.
bool Shell::sure() {
  for (;;) {
    say("Are you sure (Y/N)? ");
    std::string answer;
    // Anything but a line ended with Enter counts as No, so an input that has run out cannot keep
    // the question repeating.
    if (read_edited_line(machine, answer) != LineEnd::Enter) return false;
    std::string word = upper(trimmed(answer));
    if (word == "Y" || word == "N") return word == "Y";
  }
}

void Shell::del(const std::string& tail) {
  Drives& drives = machine.drives();
  Arguments args = arguments(tail);
  if (args.names.empty()) return say("Required parameter missing\r\n");
  if (args.names.size() > 1) return say("Too many parameters\r\n");
  std::string name = args.names[0];
  if (dos_device(name) != DosDevice::None) return say("Access denied\r\n");
  // The folder is checked apart from the name, so a wrong path is reported before the question is
  // asked.
  DosPath path = drives.resolve(split_last(name).first);
  if (!usable(path)) return;
  std::string pattern = name;
  // Naming a folder means the files in it: "DEL X" works as "DEL X\*.*" and therefore asks first.
  if (!has_wildcards(split_last(name).second) && is_folder(drives.path(name)))
    pattern = as_folder(name) + "*.*";
  if (matches_everything(split_last(pattern).second) && !sure()) return;
  std::vector<DosEntry> entries = drives.find(pattern);
  bool any = false, denied = false;
  for (const DosEntry& entry : entries) {
    if (entry.folder) continue;
    any = true;
    // One file that cannot be removed does not stop the others; the refusal is reported once at
    // the end.
    if (::unlink(entry.host.c_str()) != 0) denied = true;
  }
  if (!any) return say("File not found\r\n");
  if (denied) say("Access denied\r\n");
}

void Shell::ren(const std::string& tail) {
  Drives& drives = machine.drives();
  Arguments args = arguments(tail);
  if (args.names.size() < 2) return say("Required parameter missing\r\n");
  if (args.names.size() > 2) return say("Too many parameters\r\n");
  const std::string& from = args.names[0];
  const std::string& to = args.names[1];
  // The new name may not carry a drive or folder, because the file stays in the folder it is in.
  if (to.find_first_of(":\\/") != std::string::npos) return say("Invalid parameter\r\n");
  if (!usable(drives.resolve(split_last(from).first))) return;
  std::string folder = split_last(from).first;
  bool failed = false, any = false;
  for (const DosEntry& entry : drives.find(from)) {
    if (entry.folder) continue;
    any = true;
    std::string name = apply_pattern(to, upper(entry.name));
    std::string target = drives.path(folder + name);
    struct stat info {};
    // The target is checked first because rename() would replace an existing file without a word.
    // lstat also finds a symbolic link whose target is gone. A file that fails is left as it was
    // and the loop goes on.
    if (!is_dos_name(name) || target.empty() || lstat(target.c_str(), &info) == 0 ||
        std::rename(entry.host.c_str(), target.c_str()) != 0)
      failed = true;
  }
  if (!any || failed) say("Duplicate file name or File not found\r\n");
}

void Shell::type(const std::string& tail) {
  Arguments args = arguments(tail);
  if (args.names.empty()) return say("Required parameter missing\r\n");
  const std::string& name = args.names[0];
  DosDevice device = dos_device(name);
  if (device == DosDevice::Con) {
    std::string text;
    if (read_text(machine, text, kMaxCopyBytes) == LineEnd::Break) return;
    return say(text);
  }
  if (device != DosDevice::None) return;  // nothing comes from the others
  if (has_wildcards(split_last(name).second)) return say("Invalid filename or file not found\r\n");
  DosPath path = machine.drives().resolve(name);
  if (!usable(path)) return;
  File file(machine.drives().fopen(name, "rb"), std::fclose);
  if (file == nullptr) return say("File not found\r\n");
  // Only what the file holds now: output added to the same file is not read back.
  struct stat info {};
  // If the size cannot be had, or the name is not a regular file, nothing is read.
  std::size_t left = fstat(fileno(file.get()), &info) == 0 && S_ISREG(info.st_mode)
                         ? static_cast<std::size_t>(info.st_size)
                         : 0;
  std::string text;
  char chunk[4096];
  while (left > 0) {
    std::size_t got = std::fread(chunk, 1, std::min(left, sizeof chunk), file.get());
    // The file may have become shorter since its size was taken; without this stop the loop would
    // not end.
    if (got == 0) break;
    left -= got;
    // Without an end mark std::find returns the end of the chunk, so the whole chunk is added.
    // With one, setting `left` to 0 ends the reading.
    char* end = std::find(chunk, chunk + got, static_cast<char>(kEndOfFile));
    text.append(chunk, end);
    if (end != chunk + got) left = 0;
    // A CR at the end waits for the next chunk, so say() sees it beside its LF.
    bool hold = left > 0 && !text.empty() && text.back() == '\r';
    // say() drops a CR before an LF when output is redirected, and it can see the pair only within
    // one call.
    if (hold) text.pop_back();
    say(text);
    text = hold ? "\r" : "";
  }
  say(text);
}

void Shell::dir(const std::string& tail) {
  Drives& drives = machine.drives();
  Arguments args = arguments(tail);
  // The switches are checked before anything is printed, so a wrong one gives no partial listing.
  for (char letter : args.switches)
    if (letter != 'W' && letter != 'P')
      return say("Invalid switch - /" + std::string(1, letter) + "\r\n");
  if (args.names.size() > 1) return say("Too many parameters\r\n");
  std::string name = args.names.empty() ? "" : args.names[0];
  std::string folder_name = name, pattern = "*.*";
  DosPath folder = drives.resolve(name);
  if (folder.error == DosNameError::InvalidDrive || folder.error == DosNameError::NotReady)
    if (!usable(folder)) return;
  // A name that is not a folder is taken as a pattern in its parent folder. "DIR FOO" then
  // searches for "FOO.*".
  if (!is_folder(folder.host)) {
    std::tie(folder_name, pattern) = split_last(name);
    if (pattern.find('.') == std::string::npos) pattern += ".*";
    folder = drives.resolve(folder_name);
  }
  if (!usable(folder)) return;
  std::string shown = std::string(1, folder.drive) + ":\\";
  for (std::size_t i = 0; i < folder.parts.size(); ++i)
    shown += (i > 0 ? "\\" : "") + upper(folder.parts[i]);
  say(std::string("\r\n Volume in drive ") + folder.drive + " has no label\r\n");
  say(" Directory of  " + shown + "\r\n\r\n");
  std::vector<DosEntry> entries = drives.find(as_folder(folder_name) + pattern);
  // The . and .. entries appear only below the root and only in a full listing, not when files are
  // picked by a pattern.
  if (!folder.parts.empty() && matches_everything(pattern)) {
    struct stat info {};
    stat(folder.host.c_str(), &info);
    // Both are inserted at the front, so .. goes in first and ends up after the single dot.
    for (const char* dots : {"..", "."})
      entries.insert(entries.begin(), {dots, folder.host, true, 0, info.st_mtime});
  }
  if (entries.empty()) return say("File not found\r\n");
  // The heading has already used four lines: a blank one, the volume, the folder and another blank
  // one.
  int lines = 4;
  auto line_out = [&](const std::string& text) {
    say(text);
    // Lines are counted only with /P. The pause comes one row short of the screen height, leaving
    // room for its own message.
    if (args.has('P') && ++lines >= kTextRows - 1) {
      say("Strike a key when ready . . . ");
      Keyboard& keyboard = machine.keyboard();
      int key = keyboard.read_byte();
      // A zero byte announces a two-byte key; taking the second byte keeps it from being read as
      // the next answer.
      if (key == 0) keyboard.take_byte();
      say("\r\n");
      lines = 0;
      // Returning false makes the caller leave the listing without its totals, after Ctrl+C or
      // when no key can come.
      if (key < 0 || key == kBreak) return false;
    }
    return true;
  };
  int column = 0;
  for (const DosEntry& entry : entries) {
    std::string base = entry.name, extension;
    // The two dot entries are left whole; splitting them at the dot would leave an empty base.
    if (entry.name != "." && entry.name != "..")
      if (std::size_t dot = entry.name.find('.'); dot != std::string::npos) {
        base = entry.name.substr(0, dot);
        extension = entry.name.substr(dot + 1);
      }
    std::string cell = padded(upper(base), 8) + " " + padded(upper(extension), 3);
    if (args.has('W')) {
      // With /W five cells make a row. A cell is 12 characters wide with 3 blanks between cells,
      // so a row takes 5 * 12 + 4 * 3 = 72 columns. Only the fifth goes through line_out(), so /P
      // counts rows and not names.
      bool last = ++column == 5;
      if (last) column = 0;
      if (!(last ? line_out(cell + "\r\n") : (say(cell + "   "), true))) return;
      continue;
    }
    std::tm when{};
    time_t mtime = static_cast<time_t>(entry.modified);
    localtime_r(&mtime, &when);
    char size[16];
    if (entry.folder)
      std::snprintf(size, sizeof size, "%-9s", " <DIR>");
    else
      std::snprintf(size, sizeof size, "%9lld", static_cast<long long>(entry.size));
    char stamp[40];
    // The 12-hour clock has no hour 0: 0 shows as 12 with a, 12 as 12 with p, and 13 as 1 with p.
    int hour = when.tm_hour % 12 == 0 ? 12 : when.tm_hour % 12;
    std::snprintf(stamp, sizeof stamp, "  %2d-%02d-%02d  %2d:%02d%c\r\n", when.tm_mon + 1,
                  when.tm_mday, when.tm_year % 100, hour, when.tm_min,
                  when.tm_hour < 12 ? 'a' : 'p');
    if (!line_out(cell + size + stamp)) return;
  }
  // Ends a last /W row with fewer than five cells, so the totals start on a line of their own.
  if (column != 0) say("\r\n");
  struct statvfs space {};
  unsigned long long free_bytes = 0;
  // f_bavail counts units of f_frsize bytes. Widening before the multiplication keeps large disks
  // from overflowing, and a failed call shows 0 bytes free.
  if (statvfs(folder.host.c_str(), &space) == 0)
    free_bytes = static_cast<unsigned long long>(space.f_bavail) * space.f_frsize;
  free_bytes = std::min(free_bytes, 2147483647ull);  // what DOS's figures can hold
  char totals[64];
  // The count covers the entries listed, folders and the dot entries among them.
  std::snprintf(totals, sizeof totals, "%9zu File(s) %9llu bytes free\r\n", entries.size(),
                free_bytes);
  say(totals);
}

}  // namespace pc::shell
