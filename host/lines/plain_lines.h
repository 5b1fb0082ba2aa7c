// The screen as plain lines of text, for braille displays and screen readers: no box or rule
// characters, no runs of blanks, and each row only when it says something new.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/pc.h"

namespace host {

// A row of screen text (UTF-8) as a plain line: box-drawing and block characters become blanks,
// a run of two or more blanks becomes two, blanks at the ends go, and a row that is only a rule
// of "-", "=" or "_" is empty.
std::string plain_line(std::string_view row);

// The rows of successive screens that changed, as plain lines.
class NewLines {
 public:
  // The plain lines of `screen` that differ from what its row said when last taken, top to
  // bottom; empty lines are left out.
  std::vector<std::string> take(const pc::MachineBlock& screen);
  // The same for the screen's rows of text (UTF-8).
  std::vector<std::string> take(const std::vector<std::string>& rows);
  // The same with each line's row.
  std::vector<std::pair<int, std::string>> take_rows(const std::vector<std::string>& rows);

 private:
  std::vector<std::string> rows_;
};

}  // namespace host
