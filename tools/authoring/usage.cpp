#include "tools/authoring/usage.h"

#include <cstdio>

namespace tools {

int usage_error(const char* tool, const char* synopsis, const std::string& reason) {
  if (!reason.empty()) std::fprintf(stderr, "%s: %s\n", tool, reason.c_str());
  std::fprintf(stderr, "%s\nTry '%s --help'.\n", synopsis, tool);
  return 2;
}

}  // namespace tools
