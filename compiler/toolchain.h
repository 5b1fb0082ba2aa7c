// Building a program from generated C++ with the system's C++ compiler and the course runtime.
#pragma once

#include <string>
#include <vector>

namespace coursec {

struct Toolchain {
  std::vector<std::string> compiler;  // the compiler command, possibly with its own options
  std::string include_dir;            // holds runtime/runtime.h and pc/pc.h
  std::string library_dir;            // holds libcourse_runtime.a and libpc.a
  std::vector<std::string> flags;     // sanitizer flags of the runtime's build
};

// The compiler ($CXX, else the one the runtime was built with, else c++) and the runtime's
// headers and libraries: beside the coursec executable (../include, ../lib), else where the build
// put them.
Toolchain find_toolchain();

// The compiler's argument vector for turning `cpp_file` into the program `output`.
std::vector<std::string> compile_command(const Toolchain& toolchain, const std::string& cpp_file,
                                         const std::string& output);

// Writes `cpp` to a temporary file and compiles and links it into `output`. The compiler writes
// its own messages to standard error. Returns true on success; otherwise sets `error`.
bool build_program(const std::string& cpp, const std::string& output, std::string& error);

}  // namespace coursec
