// An error found in an author's source, reported as FILE:LINE: message.
#pragma once

#include <string>
#include <vector>

namespace authoring {

struct SourceError {
  std::string file;
  int line;
  std::string message;
};
using SourceErrors = std::vector<SourceError>;

std::string describe(const SourceError& error);

}  // namespace authoring
