// What coursec reports about a source: errors and warnings at a file, line and column, each with
// the source line, a caret under the place and, where one helps, a hint.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace coursec {

struct Location {
  int file = 0;  // index into the program's files
  int line = 0;
  int column = 1;  // in characters, from 1
};

enum class Severity { Error, Warning };

struct Diagnostic {
  Location where;
  Severity severity = Severity::Error;
  std::string message;
  std::string hint;
  int length = 1;  // characters the caret line marks
};

class Diagnostics {
 public:
  void add(Location where, std::string message, std::string hint = "", int length = 1) {
    list_.push_back({where, Severity::Error, std::move(message), std::move(hint), length});
    ++errors_;
  }
  void warn(Location where, std::string message, std::string hint = "", int length = 1) {
    list_.push_back({where, Severity::Warning, std::move(message), std::move(hint), length});
  }
  bool empty() const { return list_.empty(); }
  int errors() const { return errors_; }
  int warnings() const { return static_cast<int>(list_.size()) - errors_; }
  const std::vector<Diagnostic>& list() const { return list_; }

  // Every diagnostic in the order of the sources: FILE:LINE:COLUMN: message (a warning says so),
  // then, when `texts` holds the files' texts, the source line and a caret line, then the hint.
  std::string format(const std::vector<std::string>& files,
                     const std::vector<std::string>* texts = nullptr) const;

 private:
  std::vector<Diagnostic> list_;
  int errors_ = 0;
};

// The name of `candidates` closest to `name` when it is near enough to be a slip of the keyboard
// (a letter or two off), else empty.
std::string closest_name(std::string_view name, const std::vector<std::string_view>& candidates);

}  // namespace coursec
