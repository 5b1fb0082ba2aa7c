// A tool's answers to --help, --version and a wrong command line, the same for every tool.
#pragma once

#include <optional>
#include <string>

namespace tools {

// Says `reason` (when there is one), the short usage `synopsis` and where the help is, on
// standard error, as "TOOL: reason", synopsis, "Try 'TOOL --help'."; returns exit status 2.
int usage_error(const char* tool, const char* synopsis, const std::string& reason = "");

// Answers "--help" (`help` on standard output) and "--version" ("TOOL VERSION"): the exit status
// 0 when `arg` is one of them, else nullopt.
std::optional<int> help_or_version(const std::string& arg, const char* tool, const char* help);

}  // namespace tools
