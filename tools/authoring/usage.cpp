#include "tools/authoring/usage.h"

#include <cstdio>

namespace tools {

int usage_error(const char* tool, const char* synopsis, const std::string& reason) {
  if (!reason.empty()) std::fprintf(stderr, "%s: %s\n", tool, reason.c_str());
  std::fprintf(stderr, "%s\nTry '%s --help'.\n", synopsis, tool);
  return 2;
}

std::optional<int> help_or_version(const std::string& arg, const char* tool, const char* help) {
  if (arg == "--help") {
    std::fputs(help, stdout);
  } else if (arg == "--version") {
    std::printf("%s %s\n", tool, COURSE_VERSION);
  } else {
    return std::nullopt;
  }
  return 0;
}

}  // namespace tools
