// OPENFL: opens a file under a file number, or switches standard input to a file (number 0).
#include <fcntl.h>
#include <unistd.h>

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

}  // namespace

int OPENFL() {
  Runtime& rt = Runtime::current();
  int number = getnum(0);
  char name[kMaxFileName + 1] = {};
  getstr(1, name, sizeof name);
  const char* option = rt.args.field(2);
  if (option == nullptr) option = "";
  int error = find_variable(3);
  store_number(error, 0);

  if (number == 0) {
    // The console takes the stream modes "r", "r+", "w", "w+", "a", "a+", "x" and "x+".
    if (!rt.console.reopen_input(name, option)) store_number(error, -1);
    return 0;
  }
  int flags = open_flags(option[0]);
  if (flags < 0) {
    message("\nERROR, INVALID OPEN OPTION %c", option[0]);
    return 0;
  }
  int fd = rt.machine.drives().open(name, flags | O_CLOEXEC);
  if (fd < 0) {
    store_number(error, -1);
    return 0;
  }
  if (option[0] == 'a') ::lseek(fd, 0, SEEK_END);
  if (number >= 1 && number <= 4) {
    if (rt.numberedFiles[number] >= 0) ::close(rt.numberedFiles[number]);
    rt.numberedFiles[number] = fd;
  } else {
    ::close(fd);
    message("\nERROR, INVALID FILE NUMBER %d", number);
  }
  return 0;
}

}  // namespace course
