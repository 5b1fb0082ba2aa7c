// DOSCMD: runs a command line through the command interpreter, with the frame files closed
// while it runs. The software-interrupt form has no interrupts to call on this machine.
#include <cstring>
#include <string>

#include "runtime/runtime.h"

namespace course {

namespace {

constexpr std::size_t kMaxCommandLine = 79;

}  // namespace

int DOSCMD(Runtime& rt) {
  namespace field = fields::DOSCMD;
  const char* first = rt.args.field(field::Interrupt::keyword);
  if (first != nullptr && std::strcmp(first, field::Interrupt::kForm.selector) == 0) {
    message(rt, "\nDOSCMD ERROR, SYSINT %d NOT AVAILABLE",
            static_cast<int>(getnum(rt, field::Interrupt::interrupt)));
    return 0;
  }
  char command[kMaxCommandLine + 1] = {};
  getstr(rt, field::Command::command, command, sizeof command);
  close_frames(rt);
  rt.console.flush();
  rt.machine.run_command(command);
  if (!open_frames(rt)) exit_program(rt, kStartUpFailureStatus);
  return 0;
}

}  // namespace course
