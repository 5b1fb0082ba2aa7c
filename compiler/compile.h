// From source texts to C++: reading, checking and generating in one call.
#pragma once

#include <string>
#include <vector>

#include "compiler/program.h"

namespace coursec {

struct SourceFile {
  std::string name;  // as errors name it
  std::string text;  // UTF-8
};

struct Compilation {
  Program program;
  Diagnostics errors;
  std::string cpp;  // empty when there are errors
  bool ok() const { return errors.empty(); }
  std::string error_text() const { return errors.format(program); }
};

// With `task_entry`, the C++ is the program as a task of that name; without, a loadable module
// (see generate_cpp).
Compilation compile(const std::vector<SourceFile>& sources, const std::string& task_entry = "");

}  // namespace coursec
