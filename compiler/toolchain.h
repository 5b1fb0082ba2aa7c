// Building a course program file: the generated C++ compiled by the system's C++ compiler into a
// module, then a "#!" line naming the host, the module and a trailer in one file (the format is
// described in host/program_file.h).
#pragma once

#include <string>
#include <vector>

namespace coursec {

struct Toolchain {
  std::vector<std::string> compiler;  // the compiler command, possibly with its own options
  std::string include_dir;            // holds runtime/runtime.h and pc/pc.h
  std::vector<std::string> flags;     // sanitizer flags of the host's build
  std::string host;                   // the pchost executable; "" when there is none
};

// The compiler ($CXX, else the one the host was built with, else c++), the runtime's headers
// (../include beside the coursec executable, else the source tree of the build) and pchost
// (beside the coursec executable, else in the build's bin folder).
Toolchain find_toolchain();

// The compiler's argument vector for turning `cpp_file` into the shared object `module`.
std::vector<std::string> compile_command(const Toolchain& toolchain, const std::string& cpp_file,
                                         const std::string& module);

struct BuildOutcome {
  std::string error;  // "" on success
  int signal = 0;     // SIGINT or SIGTERM when one ended the build
  bool ok() const { return error.empty(); }
};

// Compiles `cpp` (the module form of a program) and writes the course program file `output`
// through a temporary file beside it, so a failed build keeps the old file. The compiler writes
// its own messages to standard error. A SIGINT or SIGTERM while the compiler runs ends the
// compiler; the outcome then names the signal and the caller ends by it. No temporary file is
// left behind on any path.
BuildOutcome build_program(const std::string& cpp, const std::string& output);

}  // namespace coursec
