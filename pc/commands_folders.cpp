// The commands about folders and drives: MD and MKDIR, CD and CHDIR, RD and RMDIR, VOL and the
// change of the current drive.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "pc/shell.h"

namespace pc::shell {

namespace {

// Runs the folder and drive commands on top of the machine's Drives, which turns DOS names into
// host paths and keeps one current folder per drive. A command that takes a name splits its tail
// with arguments() and looks only at the first one. Bad or unready drives go through usable() or
// drive_usable() before the command's own error text is considered.
bool is_folder(const std::string& host) {
  struct stat info {};
  return !host.empty() && stat(host.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool is_drive_only(const std::string& name) { return name.size() == 2 && name[1] == ':'; }

}  // namespace

void Shell::md(const std::string& tail) {
  Arguments args = arguments(tail);
  if (args.names.empty()) return say("Required parameter missing\r\n");
  DosPath path = machine.drives().resolve(args.names[0]);
  if (path.error == DosNameError::InvalidDrive || path.error == DosNameError::NotReady)
    if (!usable(path)) return;
  struct stat info {};
  // The tests short-circuit, so mkdir runs only for a free, non-device name below the root. lstat
  // does not follow links, so even a dangling one counts as taken.
  if (path.error != DosNameError::None || path.device != DosDevice::None || path.parts.empty() ||
      lstat(path.host.c_str(), &info) == 0 || ::mkdir(path.host.c_str(), 0777) != 0)
    say("Unable to create directory\r\n");
}

void Shell::rd(const std::string& tail) {
  Drives& drives = machine.drives();
  Arguments args = arguments(tail);
  if (args.names.empty()) return say("Required parameter missing\r\n");
  DosPath path = drives.resolve(args.names[0]);
  if (path.error == DosNameError::InvalidDrive || path.error == DosNameError::NotReady)
    if (!usable(path)) return;
  // Never a drive's root, nor the folder a drive is in.
  std::string current = drives.current_folder(path.drive);
  // Must be spelled exactly as Drives::current_folder spells it, since the two are compared as
  // text: parts "game" and "save" on C give C:\GAME\SAVE.
  std::string shown = std::string(1, path.drive) + ":\\";
  for (std::size_t i = 0; i < path.parts.size(); ++i)
    shown += (i > 0 ? "\\" : "") + upper(path.parts[i]);
  // The added backslash limits the match to whole parts: with C:\GAMES current, C:\GAME may go,
  // but with C:\GAME\SAVE current it may not.
  bool in_use = current == shown || current.starts_with(shown + "\\");
  if (path.error != DosNameError::None || path.parts.empty() || !is_folder(path.host) || in_use ||
      ::rmdir(path.host.c_str()) != 0)
    say("Invalid path, not directory,\r\nor directory not empty\r\n");
}

void Shell::cd(const std::string& tail) {
  Drives& drives = machine.drives();
  Arguments args = arguments(tail);
  if (args.names.empty()) return say(drives.current_folder(drives.current()) + "\r\n");
  const std::string& name = args.names[0];
  // "D:" alone reports that drive's folder and changes nothing.
  if (is_drive_only(name)) {
    if (!drive_usable(name[0])) return;
    return say(drives.current_folder(name[0]) + "\r\n");
  }
  DosPath path = drives.resolve(name);
  if (path.error == DosNameError::InvalidDrive || path.error == DosNameError::NotReady)
    if (!usable(path)) return;
  // Sets the folder of the drive named, so CD D:\GAMES leaves the current drive as it was.
  if (!drives.change_folder(name)) say("Invalid directory\r\n");
}

void Shell::vol(const std::string& tail) {
  Drives& drives = machine.drives();
  Arguments args = arguments(tail);
  char letter = drives.current();
  if (!args.names.empty()) {
    const std::string& name = args.names[0];
    if (!is_drive_only(name)) return say("Invalid drive\r\n");
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  }
  if (!drive_usable(letter)) return;
  say(std::string("\r\n Volume in drive ") + letter + " has no label\r\n");
}

void Shell::change_drive(char letter) {
  if (!drive_usable(letter)) return;
  machine.drives().select(letter);
}

}  // namespace pc::shell
