#include "host/program_start.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "tools/authoring/output_file.h"

namespace host {
namespace {

bool has_blank_or_redirection(const std::string& text) {
  return text.find_first_of(" \t<>") != std::string::npos;
}

}  // namespace

std::unique_ptr<pc::Machine> prepare_machine(const Options& options, KeyScript& keys,
                                             std::string& error) {
  std::string why;
  if (!options.keys_file.empty() && !keys.load(options.keys_file, why)) {
    error = "cannot read the keys " + why;
    return nullptr;
  }
  if (!options.snapshots_dir.empty() && mkdir(options.snapshots_dir.c_str(), 0777) != 0 &&
      errno != EEXIST) {
    error = "cannot make " + options.snapshots_dir + ": " + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<pc::Machine> machine =
      pc::Machine::create(options.virtual_clock, options.clock_start);
  for (const auto& [letter, folder] : options.drives) {
    char* full = realpath(folder.c_str(), nullptr);
    if (full == nullptr) {
      error = std::string("drive ") + letter + ": " + folder + ": " + std::strerror(errno);
      return nullptr;
    }
    machine->drives().map(letter, full);
    std::free(full);
  }
  return machine;
}

bool write_output(const std::string& path, const std::string& bytes, bool& reported) {
  std::string error;
  if (authoring::write_output_file(path, bytes, error)) return true;
  if (!reported) std::fprintf(stderr, "pchost: cannot write %s\n", error.c_str());
  reported = true;
  return false;
}

bool write_snapshot(const std::string& folder, int& last, const std::string& bytes,
                    bool& reported) {
  std::string path, error;
  int number = last + 1;
  if (authoring::write_numbered_file(folder + "/", ".txt", number, bytes, path, error)) {
    last = number;
    return true;
  }
  if (!reported) std::fprintf(stderr, "pchost: cannot write %s\n", error.c_str());
  reported = true;
  return false;
}

int start_program(pc::Machine& machine, const std::vector<std::string>& command,
                  const pc::Task* own_task, std::string& error) {
  try {
    if (own_task != nullptr) {
      std::vector<std::string> args = command;
      args.insert(args.begin(), own_task->name);
      return machine.run_task(*own_task, args);
    }
    pc::CommandInterpreter interpreter(machine);
    // No program: the PC's prompt. An internal command (DIR, B:, ...) is a command line.
    if (command.empty()) return interpreter.run_program("COMMAND", {"COMMAND"}).value_or(0);
    if ((command.size() == 1 && has_blank_or_redirection(command[0])) ||
        pc::CommandInterpreter::is_internal(command[0])) {
      std::string line;
      for (const std::string& word : command) line += (line.empty() ? "" : " ") + word;
      return interpreter.run_line(line);
    }
    if (auto ran = interpreter.run_program(command[0], command)) return *ran;
    if (interpreter.find(command[0]) == pc::ProgramFound::NotRunnable) {
      error = command[0] + ": not a program the PC can run";
      return kExitCannotRun;
    }
    error = command[0] + ": no such program";
    return kExitNotFound;
  } catch (const pc::MachineHalted&) {
    return kExitHostFailed;
  } catch (const std::exception& e) {
    error = std::string("the program failed: ") + e.what();
    return kExitHostFailed;
  }
}

}  // namespace host
