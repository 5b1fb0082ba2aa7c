// A tool's answers to --help, --version and a wrong command line, the same for every tool.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tools {

// Says `reason` (when there is one), the short usage `synopsis` and where the help is, on
// standard error, as "TOOL: reason", synopsis, "Try 'TOOL --help'."; returns exit status 2.
int usage_error(const char* tool, const char* synopsis, const std::string& reason = "");

// Answers "--help" (`help` on standard output) and "--version" ("TOOL VERSION"): the exit status
// 0 when `arg` is one of them, else nullopt.
std::optional<int> help_or_version(const std::string& arg, const char* tool, const char* help);

// The command line "TOOL -o OUTPUT SOURCE...", options and sources in any order and every
// argument after "--" a source: `output` and `sources` filled, or the exit status the tool ends
// with (0 after --help or --version; 2 after a wrong command line, said as usage_error says it,
// with OUTPUT named `output_name`). Whether the sources are too few or many is the tool's to say.
std::optional<int> output_and_sources(int argc, char** argv, const char* tool, const char* synopsis,
                                      const char* help, const std::string& output_name,
                                      std::string& output, std::vector<std::string>& sources);

}  // namespace tools
