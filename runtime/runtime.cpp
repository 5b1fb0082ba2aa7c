// The running program: its runtime, the way out, messages, and the program's entry.
#include "runtime/runtime.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace course {

Runtime::Runtime(pc::Machine& machine)
    : machine(machine), video(machine.video()), console(machine.console()) {}

Runtime::~Runtime() {
  for (FILE* file : {frames.text, frames.index, printer_stream})
    if (file) std::fclose(file);
  // As DOS closed a program's files when it ended.
  for (int fd : numbered_files)
    if (fd >= 0) ::close(fd);
}

void exit_program(const Runtime& rt, int status) {
  status &= 0xFF;
  rt.console.flush();
  throw pc::TaskExit{status};
}

namespace {

// FILE:LINE: the message, for the host's trace, when the statement came from a source; its line
// breaks become blanks.
void trace_message(const Runtime& rt, std::string_view text) {
  const StatementArgs& args = rt.args;
  if (!args.file) return;
  std::string said;
  for (char c : text) said += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  const std::size_t first = said.find_first_not_of(' ');
  said =
      first == std::string::npos ? "" : said.substr(first, said.find_last_not_of(' ') - first + 1);
  rt.machine.trace(std::string(args.file) + ":" + std::to_string(args.line) + ": " + said);
}

}  // namespace

void message(const Runtime& rt, const char* format, ...) {
  char text[512];
  va_list list;
  va_start(list, format);
  int length = std::vsnprintf(text, sizeof text, format, list);
  va_end(list);
  if (length <= 0) return;
  std::size_t size = static_cast<std::size_t>(length) < sizeof text ? length : sizeof text - 1;
  rt.console.write(text, size);
  trace_message(rt, std::string_view(text, size));
}

namespace {

// The runtime is on the heap: it holds screen-sized buffers, and the program's routines nest on
// this thread's stack.
int run_content(pc::Machine& machine, const std::vector<std::string>& args,
                const std::function<void(Runtime&)>& entry) {
  const auto runtime = std::make_unique<Runtime>(machine);
  Runtime& rt = *runtime;
  start_up(rt, args.size() > 1 ? args[1].c_str() : "");
  entry(rt);
  setargs(rt, "0");
  inline_ENDRUN(rt);
  return 0;
}

}  // namespace

int run_program(pc::Machine& machine, const std::vector<std::string>& args,
                void (*entry)(Runtime& rt)) {
  return run_content(machine, args, entry);
}

int run_program(pc::Machine& machine, const std::vector<std::string>& args,
                const CompiledProgram& program) {
  return run_content(machine, args, [&program](Runtime& rt) { run_routine(rt, program, 0); });
}

}  // namespace course
