#include "host/program_start.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <sstream>

#include "libs/output_file/output_file.h"
#include "runtime/runtime.h"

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

std::string start_up_hint(pc::Machine& machine, const std::vector<std::string>& command,
                          bool own_task, int status) {
  if (status != course::kStartUpFailureStatus || (command.empty() && !own_task)) return {};
  // The program's words: a course program takes its base name as its first argument.
  std::vector<std::string> words;
  if (!own_task && command.size() == 1) {
    std::istringstream line(command[0]);
    for (std::string word; line >> word;) words.push_back(word);
  } else {
    words = command;
    if (own_task) words.insert(words.begin(), "");
  }
  if (words.empty()) return {};
  const std::string program = words[0];
  const std::string base = words.size() > 1 ? words[1] : "";
  const std::string shown_base = base.empty() ? "BASE" : base;
  const std::string run =
      own_task ? "(-- " + shown_base + ")" : "(" + program + " " + shown_base + ")";
  auto missing = [&](const std::string& name) {
    FILE* file = machine.drives().fopen(name, "rb");
    if (file) std::fclose(file);
    return file == nullptr;
  };
  if (base.empty() && missing(".CFG"))
    return "hint: the program was given no base name, so it looked for .CFG; give the base name "
           "of its files as its first argument " +
           run;
  if (missing(base + ".CFG"))
    return "hint: " + base + ".CFG is missing: cfgwrite -o " + base +
           ".CFG SETTINGS.config makes it; the program reads BASE.CFG, BASE.FRM and BASE.IND "
           "of the base name its first argument gives " +
           run;
  for (const char* extension : {".FRM", ".IND"})
    if (missing(base + extension))
      return "hint: " + base + extension + " is missing: framec -o " + base +
             " SOURCE.frames makes " + base + ".FRM and " + base + ".IND " + run;
  return {};
}

}  // namespace host
