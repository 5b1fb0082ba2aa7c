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

struct CheckOptions {
  // The program's frame sources (framec's input): with any, frame numbers are checked.
  std::vector<SourceFile> frame_sources;
  // Which warnings count as errors and which are left out.
  WarningPolicy warnings;
};

struct Compilation {
  Program program;
  Diagnostics errors;  // errors and warnings
  // Every source the report may name (the program's, then the frame sources) and its text.
  std::vector<std::string> names, texts;
  std::string cpp;  // empty when it failed
  bool ok() const { return errors.errors() == 0; }
  // Every diagnostic with its source line and caret line.
  std::string error_text(const ReportOptions& options = {}) const {
    return errors.format(names, &texts, options);
  }
  // Every diagnostic without them.
  std::string brief_text() const { return errors.format(names); }
};

// With `task_entry`, the C++ is the program as a task of that name; without, a loadable module
// (see generate_cpp).
Compilation compile(const std::vector<SourceFile>& sources, const std::string& task_entry = "",
                    const CheckOptions& options = {});

}  // namespace coursec
