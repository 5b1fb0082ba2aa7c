/*
 * Turns an error record into the text shown to an author, and guesses the name a mistyped word was
 * meant to be. report puts describe's first line, the excerpt from source_excerpt and the hint
 * together; source_excerpt finds the line and has caret_line mark the place. closest_name stands
 * apart from these and ranks candidates by edit distance. All of it works on its arguments alone.
 */
#include "libs/frame_source/source_error.h"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace authoring {
namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The fewest letters inserted, removed or replaced to turn `a` into `b`. One row of the usual
// table is kept: before pass i, row[j] is the distance from the first i - 1 letters of `a` to the
// first j of `b`.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), 0);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten: it is the diagonal neighbour of the next column.
      std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The casts are needed because std::tolower is undefined for negative values, which bytes from
// 0x80 up can be as plain char.
bool same_but_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

std::string describe(const SourceError& error) {
  std::string text = error.file + ":" + std::to_string(error.line) + ":" +
                     std::to_string(error.column) + ": " +
                     (error.warning ? "warning: " : "error: ") + error.message;
  if (!error.hint.empty()) text += "\nhint: " + error.hint;
  return text;
}

std::string report(const SourceError& error, std::string_view text) {
  std::string described = describe(error);
  const Excerpt excerpt = source_excerpt(text, error.line, error.column, error.length);
  if (excerpt.carets.empty()) return described + "\n";
  // The first line break in the description comes before the hint, if there is one; the excerpt
  // goes in there and the hint after it.
  const std::size_t first_end = described.find('\n');
  std::string out =
      described.substr(0, first_end) + "\n" + excerpt.line + "\n" + excerpt.carets + "\n";
  if (first_end != std::string::npos) out += described.substr(first_end + 1) + "\n";
  return out;
}

std::string caret_line(std::string_view line, int column, int length) {
  std::string marks;
  int at = 1;
  // Continuation bytes add no mark, so the column counts characters. For "a", a tab and "bc" with
  // column 3 and length 2, the marks are a blank, a tab and "^~".
  for (std::size_t i = 0; i < line.size() && at < column; ++i) {
    if (is_continuation(line[i])) continue;
    marks += line[i] == '\t' ? '\t' : ' ';
    ++at;
  }
  // A column past the line's end, as for a missing value, is reached with blanks.
  marks.append(static_cast<std::size_t>(std::max(column - at, 0)), ' ');
  marks += '^';
  marks.append(static_cast<std::size_t>(std::max(length - 1, 0)), '~');
  return marks;
}

Excerpt source_excerpt(std::string_view text, int line, int column, int length) {
  if (line < 1) return {};
  std::size_t start = 0;
  for (int n = 1; n < line; ++n) {
    start = text.find('\n', start);
    if (start == std::string_view::npos) return {};
    ++start;
  }
  if (start > text.size() || (start == text.size() && line > 1)) return {};
  std::string_view found = text.substr(start);
  found = found.substr(0, found.find('\n'));
  if (!found.empty() && found.back() == '\r') found.remove_suffix(1);
  if (line == 1 && found.substr(0, 3) == "\xEF\xBB\xBF") found.remove_prefix(3);
  return {std::string(found), caret_line(found, column, length)};
}

std::string closest_name(std::string_view name, const std::vector<std::string_view>& candidates) {
  // A name of one or two characters is near every other short name; only its case can slip.
  const std::size_t allowed = name.size() <= 2 ? 0 : name.size() <= 4 ? 1 : 2;
  std::string_view best;
  // One over the limit, so the strict comparison below admits distances up to `allowed` and keeps
  // the earlier of two equal candidates.
  std::size_t best_distance = allowed + 1;
  for (std::string_view candidate : candidates) {
    std::size_t distance = edit_distance(name, candidate);
    // A slip of case alone wins at once, whatever the distance: "END" is 3 away from "end", where
    // 1 is allowed. A distance of 0 is the name itself and is never suggested.
    if (distance > 0 && same_but_case(name, candidate)) return std::string(candidate);
    if (distance > 0 && distance < best_distance) {
      best = candidate;
      best_distance = distance;
    }
  }
  return std::string(best);
}

}  // namespace authoring
