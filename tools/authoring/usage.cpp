/*
 * Reads the tools' common command line and prints their standard answers. output_and_sources asks
 * help_or_version about an argument before trying its own options, and leaves wrong command lines
 * to usage_error. An empty result means the tool carries on; a value is its exit status.
 */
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

std::optional<int> output_and_sources(int argc, char** argv, const char* tool, const char* synopsis,
                                      const char* help, const std::string& output_name,
                                      std::string& output, std::vector<std::string>& sources) {
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (const std::optional<int> status = help_or_version(arg, tool, help)) {
      return status;
    } else if (arg == "-o") {
      if (k + 1 == argc) return usage_error(tool, synopsis, "-o needs a " + output_name);
      // The next argument is taken as it stands, so "-o --help" names a file; the last -o counts.
      output = argv[++k];
    } else if (arg == "--") {
      sources.insert(sources.end(), argv + k + 1, argv + argc);
      break;
    } else if (arg.starts_with("-")) {
      return usage_error(tool, synopsis, "unknown option " + arg);
    } else {
      sources.push_back(arg);
    }
  }
  // Checked after the loop, so that a --help anywhere before "--" is answered first.
  if (output.empty()) return usage_error(tool, synopsis, "no -o " + output_name);
  return std::nullopt;
}

}  // namespace tools
