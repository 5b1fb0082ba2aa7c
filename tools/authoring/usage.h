// A tool's answer to a wrong command line, the same for every tool.
#pragma once

#include <string>

namespace tools {

// Says `reason` (when there is one), the short usage `synopsis` and where the help is, on
// standard error, as "TOOL: reason", synopsis, "Try 'TOOL --help'."; returns exit status 2.
int usage_error(const char* tool, const char* synopsis, const std::string& reason = "");

}  // namespace tools
