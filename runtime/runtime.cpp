// The running program: the current runtime, the way out, messages, and the program's entry.
#include "runtime/runtime.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

namespace course {

Runtime* Runtime::current_ = nullptr;

Runtime::Runtime(pc::Machine& machine)
    : machine(machine), video(machine.video()), console(machine.console()), previous_(current_) {
  current_ = this;
}

Runtime::~Runtime() {
  for (FILE* file : {frames.text, frames.index, printerStream})
    if (file) std::fclose(file);
  // As DOS closed a program's files when it ended.
  for (int fd : numberedFiles)
    if (fd >= 0) ::close(fd);
  if (current_ == this) current_ = previous_;
}

void Runtime::no_runtime() {
  std::fputs("course runtime: no runtime is running\n", stderr);
  std::abort();
}

void exit_program(int status) {
  status &= 0xFF;
  if (Runtime* runtime = Runtime::running()) runtime->console.flush();
  throw pc::TaskExit{status};
}

namespace {

// FILE:LINE: the message, for the host's trace, when the statement came from a source; its line
// breaks become blanks.
void trace_message(Runtime& runtime, std::string_view text) {
  const StatementArgs& args = runtime.args;
  if (!args.file) return;
  std::string said;
  for (char c : text) said += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  const std::size_t first = said.find_first_not_of(' ');
  said =
      first == std::string::npos ? "" : said.substr(first, said.find_last_not_of(' ') - first + 1);
  runtime.machine.trace(std::string(args.file) + ":" + std::to_string(args.line) + ": " + said);
}

}  // namespace

void message(const char* format, ...) {
  char text[512];
  va_list list;
  va_start(list, format);
  int length = std::vsnprintf(text, sizeof text, format, list);
  va_end(list);
  if (length <= 0) return;
  std::size_t size = static_cast<std::size_t>(length) < sizeof text ? length : sizeof text - 1;
  if (Runtime* runtime = Runtime::running()) {
    runtime->console.write(text, size);
    trace_message(*runtime, std::string_view(text, size));
  } else {
    std::fwrite(text, 1, size, stdout);
  }
}

namespace {

int run_content(pc::Machine& machine, const std::vector<std::string>& args,
                const std::function<void()>& entry) {
  Runtime runtime(machine);
  start_up(args.size() > 1 ? args[1].c_str() : "");
  entry();
  setargs("0");
  inline_ENDRUN();
  return 0;
}

}  // namespace

int run_program(pc::Machine& machine, const std::vector<std::string>& args, void (*entry)()) {
  return run_content(machine, args, entry);
}

int run_program(pc::Machine& machine, const std::vector<std::string>& args,
                const CompiledProgram& program) {
  return run_content(machine, args, [&program] { run_routine(program, 0); });
}

}  // namespace course
