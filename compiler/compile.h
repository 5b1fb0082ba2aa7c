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

Compilation compile(const std::vector<SourceFile>& sources);

}  // namespace coursec
