/*
 * Reduces rows of screen text to bare words and picks out the rows whose words changed. Both take
 * overloads end in take_rows, which passes each row through plain_line and compares the result
 * with rows_, the reduced text kept per row between calls. Swapping one frame character for
 * another therefore reports nothing.
 */
#include "host/lines/plain_lines.h"

#include "libs/cp437_utf8/cp437_utf8.h"
#include "libs/render/render.h"

namespace host {
namespace {

// Box drawing (U+2500-U+257F) and block elements (U+2580-U+259F): frames, rules and bars.
bool drawing_character(char32_t ch) { return ch >= 0x2500 && ch <= 0x259F; }
}  // namespace

std::string plain_line(std::string_view row) {
  std::string line;
  std::size_t blanks = 0;
  for (std::size_t at = 0, length = 0; at < row.size(); at += length) {
    const cp437_utf8::Utf8Character ch = cp437_utf8::decode_utf8(row, at);
    length = ch.length;
    if (ch.code_point == U' ' || drawing_character(ch.code_point)) {
      ++blanks;
      continue;
    }
    // Blanks are written only once a further character follows, which drops those at both ends: "║
    // A    B ║" becomes "A  B".
    if (!line.empty()) line.append(blanks >= 2 ? 2 : blanks, ' ');
    blanks = 0;
    line.append(row.substr(at, length));
  }
  if (line.size() >= 3 && line.find_first_not_of("-=_") == std::string::npos) return {};  // a rule
  return line;
}

std::vector<std::string> NewLines::take(const pc::MachineBlock& screen) {
  return take(render::screen_text(screen));
}

std::vector<std::string> NewLines::take(const std::vector<std::string>& rows) {
  std::vector<std::string> lines;
  for (auto& [row, line] : take_rows(rows)) lines.push_back(std::move(line));
  return lines;
}

std::vector<std::pair<int, std::string>> NewLines::take_rows(const std::vector<std::string>& rows) {
  std::vector<std::pair<int, std::string>> lines;
  rows_.resize(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::string line = plain_line(rows[i]);
    if (line == rows_[i]) continue;
    // Stored even when empty, so text that is erased and later drawn again is reported again.
    rows_[i] = line;
    if (!line.empty()) lines.emplace_back(static_cast<int>(i), line);
  }
  return lines;
}

}  // namespace host
