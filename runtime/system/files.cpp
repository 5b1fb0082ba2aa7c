// OPENFL: opens a file under a file number, or switches standard input to a file (number 0); and
// the runtime's opens of a program's files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "runtime/input/field.h"

namespace course {

using input::find_variable;

namespace {

constexpr std::size_t kMaxFileName = 24;

// open(2) flags for an option letter; -1 for a letter that is not an option.
int open_flags(char letter) {
  switch (letter) {
    case 'r':
      return O_RDONLY;
    case 'x':
      return O_WRONLY;
    case 'w':
      return O_RDWR | O_CREAT | O_TRUNC;
    case 'a':
      return O_RDWR;
    default:
      return -1;
  }
}

// Whether the host file a DOS name stands for is there and no regular file (a FIFO, a folder, a
// device node), which no DOS program could read as a file.
bool not_a_file(const pc::Drives& drives, const std::string& dos_name) {
  if (pc::dos_device(dos_name) != pc::DosDevice::None) return false;
  struct stat info;
  return ::stat(drives.path(dos_name).c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

}  // namespace

int open_program_file(const Runtime& rt, const std::string& dos_name, int flags) {
  return rt.machine.drives().open_file(dos_name, flags);
}

FILE* open_program_file_to_read(const Runtime& rt, const std::string& dos_name) {
  int fd = open_program_file(rt, dos_name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  FILE* file = ::fdopen(fd, "rb");
  if (!file) ::close(fd);
  return file;
}

int OPENFL(Runtime& rt) {
  namespace field = fields::OPENFL;
  int number = getnum(rt, field::number);
  char name[kMaxFileName + 1] = {};
  getstr(rt, field::name, name, sizeof name);
  const char* option = rt.args.field(field::option);
  if (option == nullptr) option = "";
  int error = find_variable(rt, field::error);
  store_number(rt, error, 0);

  if (number == 0) {
    // The console takes the stream modes "r", "r+", "w", "w+", "a", "a+", "x" and "x+".
    if (not_a_file(rt.machine.drives(), name) || !rt.console.reopen_input(name, option))
      store_number(rt, error, -1);
    return 0;
  }
  int flags = open_flags(option[0]);
  if (flags < 0) {
    message(rt, "\nERROR, INVALID OPEN OPTION %c", option[0]);
    return 0;
  }
  int fd = open_program_file(rt, name, flags | O_CLOEXEC);
  if (fd < 0) {
    store_number(rt, error, -1);
    return 0;
  }
  if (option[0] == 'a') ::lseek(fd, 0, SEEK_END);
  if (number >= 1 && number <= 4) {
    if (rt.numbered_files[number] >= 0) ::close(rt.numbered_files[number]);
    rt.numbered_files[number] = fd;
  } else {
    ::close(fd);
    message(rt, "\nERROR, INVALID FILE NUMBER %d", number);
  }
  return 0;
}

}  // namespace course
