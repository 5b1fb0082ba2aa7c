#include "host/web/screen_text.h"

#include <algorithm>
#include <cctype>

#include "host/render.h"

namespace host::web {

std::vector<std::string> screen_rows(const pc::MachineBlock& screen) {
  const std::string text = dump(screen);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  // Text modes: the header, then the rows; graphics modes: the dots, then "text" and the rows.
  std::size_t first = 1;
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (lines[i] == "text") first = i + 1;
  std::vector<std::string> rows;
  for (std::size_t i = first; i < lines.size() && rows.size() < pc::kTextRows; ++i)
    rows.push_back(lines[i]);
  rows.resize(pc::kTextRows);
  return rows;
}

namespace {

bool alphanumeric(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) != 0; }

// A row as it is said: runs of blanks made one, none at the ends; in graphics modes a '?' that
// follows no letter or digit (a cell of a drawing) is a blank.
std::string spoken(const std::string& row, bool graphics) {
  std::string out;
  for (std::size_t i = 0; i < row.size(); ++i) {
    char ch = row[i];
    if (graphics && ch == '?' && (i == 0 || !alphanumeric(row[i - 1]))) ch = ' ';
    if (ch == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += ch;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

std::string ScreenText::changed(const pc::MachineBlock& screen) {
  std::vector<std::string> rows = screen_rows(screen);
  rows_.resize(rows.size());
  bool graphics = pc::mode_is_graphics(screen.mode);
  std::string text;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == rows_[i]) continue;
    std::string row = spoken(rows[i], graphics);
    if (std::none_of(row.begin(), row.end(), alphanumeric)) continue;
    if (!text.empty()) text += '\n';
    text += row;
  }
  rows_ = std::move(rows);
  return text;
}

}  // namespace host::web
