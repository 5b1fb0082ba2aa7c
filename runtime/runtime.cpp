// The running program: the current runtime, the way out, messages, and the program's main.
#include "runtime/runtime.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdlib>

namespace course {

namespace {

Runtime* current_runtime = nullptr;
ExitHandler exit_handler = nullptr;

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
  if (current_runtime == this) current_runtime = previous_;
}

Runtime& Runtime::current() {
  if (!current_runtime) {
    std::fputs("course runtime: no runtime is running\n", stderr);
    std::abort();
  }
  return *current_runtime;
}

void set_exit_handler(ExitHandler handler) { exit_handler = handler; }

void exit_program(int status) {
  status &= 0xFF;
  if (current_runtime) current_runtime->console.flush();
  std::fflush(stdout);
  if (exit_handler) exit_handler(status);
  std::exit(status);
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

int run_program(int argc, char** argv, void (*entry)()) {
  std::unique_ptr<pc::Machine> machine = pc::Machine::attach_or_start_host(argc, argv);
  if (!machine) return kStartUpFailureStatus;
  Runtime runtime(*machine);
  start_up(argc > 1 ? argv[1] : "");
  entry();
  setargs("0");
  inline_ENDRUN();
  return 0;
}

}  // namespace course
