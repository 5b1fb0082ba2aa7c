#include "host/host_main.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "host/lines/line_keys.h"
#include "host/lines/lines_frontend.h"
#include "host/options.h"
#include "host/program_file.h"
#include "host/program_start.h"
#include "host/session.h"
#include "host/settings.h"

namespace host {

int host_main(int argc, char** argv, const std::vector<pc::Task>& tasks,
              const std::string& own_program) {
  // A standard descriptor the host was started without would be the number of the first file it
  // opens, and what is meant for the terminal would go there: /dev/null holds each such number.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) note_standard_output_closed();
    int held = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (held >= 0 && held != fd) {
      dup2(held, fd);
      close(held);
    }
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  std::vector<pc::Task> known = tasks;
  std::string own = own_program;
  // A course program file started from a shell: its "#!" line runs the host with the option and
  // the file, then the file's own command line.
  if (!args.empty() && args[0] == kProgramFileOption) {
    if (args.size() < 2) {
      std::fprintf(stderr, "pchost: %s needs a course program file\nTry 'pchost --help'.\n",
                   kProgramFileOption);
      return kExitHostFailed;
    }
    std::string error;
    std::optional<pc::Task> program = load_program_file(args[1], error);
    if (!program) {
      std::fprintf(stderr, "pchost: %s\n",
                   error.empty() ? (args[1] + ": not a course program").c_str() : error.c_str());
      return kExitCannotRun;
    }
    known.push_back(*program);
    own = program->name;
    args.erase(args.begin(), args.begin() + 2);
  }
  // Only the host's own options are looked at: what follows PROGRAM is the program's.
  for (std::size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
    if (args[i] == "--help" || (i == 0 && args[i] == "-h")) {
      std::fputs(kUsage, stdout);
      std::fputs(settings_help().c_str(), stdout);
      std::fputs(kLineKeysHelp, stdout);
      return 0;
    }
    if (args[i] == "--version") {
      std::puts("pchost " COURSE_VERSION);
      return 0;
    }
    if (!args[i].starts_with("--")) break;
  }
  Settings settings;
  Options options;
  std::string error = take_settings(args, settings);
  if (error.empty()) error = parse_options(args, options, !own.empty());
  if (!error.empty()) {
    std::fprintf(stderr, "pchost: %s\nTry 'pchost --help'.\n", error.c_str());
    return kExitHostFailed;
  }
  const pc::Task* own_task = nullptr;
  for (const pc::Task& task : known)
    if (!own.empty() && task.name == own) own_task = &task;
  return run_session(options, settings, known, own_task);
}

}  // namespace host
