// An error or warning found in an author's source, reported as a C compiler reports one:
// FILE:LINE:COLUMN: error: message, the source line, a caret line under the place, a hint.
// coursec's reports are written with the same pieces.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace authoring {

struct SourceError {
  std::string file;
  int line;
  std::string message;
  int column = 1;  // in characters, from 1
  int length = 1;  // characters the caret line marks
  std::string hint;
  bool warning = false;
};
using SourceErrors = std::vector<SourceError>;

// FILE:LINE:COLUMN: error: message (warning: for a warning), and the hint on a line of its own.
std::string describe(const SourceError& error);

// describe's text with the source line and its caret line after the first line; `text` is the
// file's text (without the line, nothing is shown of it).
std::string report(const SourceError& error, std::string_view text);

// Line `line` (from 1) of `text` as it stands, without its line end and a leading byte order
// mark, then a caret line: blanks as wide as the characters before `column` (tabs kept), a caret
// and `length - 1` tildes. Empty when `text` has no such line.
struct Excerpt {
  std::string line, carets;
};
Excerpt source_excerpt(std::string_view text, int line, int column, int length);
// The caret line alone, for a line already found.
std::string caret_line(std::string_view line, int column, int length);

// The name of `candidates` closest to `name` when it is near enough to be a slip of the keyboard
// (a letter or two off, or only its case), else empty.
std::string closest_name(std::string_view name, const std::vector<std::string_view>& candidates);

}  // namespace authoring
