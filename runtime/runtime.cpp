// The running program: the current runtime, the way out, messages, and the program's entry.
#include "runtime/runtime.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdlib>

namespace course {

namespace {

Runtime* current_runtime = nullptr;

}  // namespace

Runtime::Runtime(pc::Machine& machine)
    : machine(machine),
      video(machine.video()),
      console(machine.console()),
      previous_(current_runtime) {
  current_runtime = this;
}

Runtime::~Runtime() {
  for (FILE* file : {frames.text, frames.index, printerStream})
    if (file) std::fclose(file);
  // As DOS closed a program's files when it ended.
  for (int fd : numberedFiles)
    if (fd >= 0) ::close(fd);
  if (current_runtime == this) current_runtime = previous_;
}

Runtime& Runtime::current() {
  if (!current_runtime) {
    std::fputs("course runtime: no runtime is running\n", stderr);
    std::abort();
  }
  return *current_runtime;
}

void exit_program(int status) {
  status &= 0xFF;
  if (current_runtime) current_runtime->console.flush();
  throw pc::TaskExit{status};
}

void message(const char* format, ...) {
  char text[512];
  va_list list;
  va_start(list, format);
  int length = std::vsnprintf(text, sizeof text, format, list);
  va_end(list);
  if (length <= 0) return;
  std::size_t size = static_cast<std::size_t>(length) < sizeof text ? length : sizeof text - 1;
  if (current_runtime) {
    current_runtime->console.write(text, size);
  } else {
    std::fwrite(text, 1, size, stdout);
  }
}

int run_program(pc::Machine& machine, const std::vector<std::string>& args, void (*entry)()) {
  Runtime runtime(machine);
  start_up(args.size() > 1 ? args[1].c_str() : "");
  entry();
  setargs("0");
  inline_ENDRUN();
  return 0;
}

}  // namespace course
