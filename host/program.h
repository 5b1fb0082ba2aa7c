// Starting the program on the machine: its environment, its console and its session.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace host {

struct ProgramEnvironment {
  std::vector<std::string> inherited;  // NAME=VALUE entries of the host's own environment
  std::vector<std::string> machine;    // from Machine::child_environment()
  std::string bin_dir;                 // put first on PATH: the course's own programs
  std::vector<std::pair<char, std::string>> drives;  // PC_DRIVE_L folders
  std::string printer;                               // PC_PRN, when the host's settings name one
};

// The environment of the program: the inherited entries, with the machine's, the drives', PATH
// and PC_PRN replacing any of the same name.
std::vector<std::string> program_environment(const ProgramEnvironment& parts);

struct Started {
  pid_t pid = -1;
  int exec_error = 0;  // errno of a failed exec (the child has then already ended)
  std::string error;   // why the program could not be started
};

// Forks and runs `argv` (searched on the PATH of `environment`) in a session of its own with the
// console `console_fd` as its controlling terminal, standard input, output and error. The child
// gets `signal_mask` back and default signal dispositions.
Started start_program(const std::vector<std::string>& argv,
                      const std::vector<std::string>& environment, int console_fd,
                      const sigset_t& signal_mask);

// The folder of the running executable ("" when unknown).
std::string executable_dir();

}  // namespace host
