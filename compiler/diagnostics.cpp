#include "compiler/diagnostics.h"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace coursec {
namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Line `number` (from 1) of `text`, without its line end.
std::string_view line_of(std::string_view text, const std::vector<std::size_t>& starts,
                         int number) {
  if (number < 1 || static_cast<std::size_t>(number) > starts.size()) return {};
  std::string_view line = text.substr(starts[number - 1]);
  line = line.substr(0, line.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Blanks as wide as the first `column - 1` characters of `line` (its tabs kept), then the marks.
std::string caret_line(std::string_view line, int column, int length) {
  std::string marks;
  int at = 1;
  for (std::size_t i = 0; i < line.size() && at < column; ++i) {
    if (is_continuation(line[i])) continue;
    marks += line[i] == '\t' ? '\t' : ' ';
    ++at;
  }
  marks.append(static_cast<std::size_t>(std::max(column - at, 0)), ' ');
  marks += '^';
  marks.append(static_cast<std::size_t>(std::max(length - 1, 0)), '~');
  return marks;
}

std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), 0);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

bool same_but_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

std::string Diagnostics::format(const std::vector<std::string>& files,
                                const std::vector<std::string>* texts) const {
  std::vector<Diagnostic> sorted = list_;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Diagnostic& a, const Diagnostic& b) {
    if (a.where.file != b.where.file) return a.where.file < b.where.file;
    if (a.where.line != b.where.line) return a.where.line < b.where.line;
    return a.where.column < b.where.column;
  });
  std::vector<std::vector<std::size_t>> line_starts(texts ? texts->size() : 0);
  for (std::size_t f = 0; f < line_starts.size(); ++f) {
    const std::string& text = (*texts)[f];
    line_starts[f].push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') line_starts[f].push_back(i + 1);
  }
  std::string out;
  for (const Diagnostic& d : sorted) {
    const std::size_t file = static_cast<std::size_t>(d.where.file);
    out += (file < files.size() ? files[file] : std::string("?")) + ":" +
           std::to_string(d.where.line) + ":" + std::to_string(d.where.column) + ": ";
    if (d.severity == Severity::Warning) out += "warning: ";
    out += d.message + "\n";
    if (file < line_starts.size()) {
      std::string_view line = line_of((*texts)[file], line_starts[file], d.where.line);
      if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
      out += std::string(line) + "\n" + caret_line(line, d.where.column, d.length) + "\n";
    }
    if (!d.hint.empty()) out += "hint: " + d.hint + "\n";
  }
  return out;
}

std::string closest_name(std::string_view name, const std::vector<std::string_view>& candidates) {
  // A name of one or two characters is near every other short name; only its case can slip.
  const std::size_t allowed = name.size() <= 2 ? 0 : name.size() <= 4 ? 1 : 2;
  std::string_view best;
  std::size_t best_distance = allowed + 1;
  for (std::string_view candidate : candidates) {
    std::size_t distance = edit_distance(name, candidate);
    if (distance > 0 && same_but_case(name, candidate)) return std::string(candidate);
    if (distance > 0 && distance < best_distance) {
      best = candidate;
      best_distance = distance;
    }
  }
  return std::string(best);
}

}  // namespace coursec
