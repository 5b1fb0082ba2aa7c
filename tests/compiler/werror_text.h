// A report as -Werror makes it of the same source: every warning an error, named by its
// -Werror= option, the rest as it was.
#pragma once

#include <string>
#include <utility>

namespace coursec {

inline std::string as_errors(std::string report) {
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{": warning: ", ": error: "}, {" [-W", " [-Werror="}})
    for (std::size_t at = 0; (at = report.find(from, at)) != std::string::npos; at += to.size())
      report.replace(at, from.size(), to);
  return report;
}

}  // namespace coursec
