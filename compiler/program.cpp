/*
 * Turns the collected diagnostics into one text, a `file:line: message` line each, ordered by the
 * file's index in Program::files, then by line.
 */
#include "compiler/program.h"

#include <algorithm>

namespace coursec {

std::string Diagnostics::format(const Program& program) const {
  std::vector<Diagnostic> sorted = list_;
  // The stable sort keeps messages for the same line in their list_ order.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Diagnostic& a, const Diagnostic& b) {
    return a.where.file != b.where.file ? a.where.file < b.where.file : a.where.line < b.where.line;
  });
  std::string text;
  for (const auto& d : sorted) {
    text += program.files[d.where.file] + ":" + std::to_string(d.where.line) + ": " + d.message;
    text += '\n';
  }
  return text;
}

}  // namespace coursec
