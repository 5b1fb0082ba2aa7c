// What the course-data checks share: the frames of the course's sources, their fields, the cells
// SHOWTX fills with a frame, and the dots the content's line drawer sets.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "libs/frame_source/frame_source.h"

namespace course_data {

constexpr char kMarker = '~';  // tutor's and intro's highlight marker

// The frames of tutor's frame sources, read as the build reads them; errors and warnings fail
// the test.
inline std::map<int, std::string> tutor_frames(std::initializer_list<const char*> sources) {
  authoring::FrameSet set;
  authoring::SourceErrors errors;
  for (const char* name : sources) {
    std::string path = std::string(CONTENT_DIR) + "/tutor/" + name;
    std::ifstream in(path);
    authoring::parse_frame_source(path, in, set, errors);
  }
  for (const auto& error : errors) ADD_FAILURE() << authoring::describe(error);
  for (const auto& warning : set.warnings) ADD_FAILURE() << authoring::describe(warning);
  return set.frames;
}

// Field f of a frame: the text between its (2f+1)-th and (2f+2)-th "@"; absent when missing.
inline std::optional<std::string> field(const std::string& text, int f) {
  std::size_t at = 0;
  for (int i = 0; i < 2 * f + 1; ++i) {
    at = text.find('@', at);
    if (at == std::string::npos) return std::nullopt;
    ++at;
  }
  std::size_t end = text.find('@', at);
  if (end == std::string::npos) return std::nullopt;
  return text.substr(at, end - at);
}

inline int field_number(const std::string& text, int f) {
  return std::atoi(field(text, f).value_or("").c_str());
}

// The text with every run of blanks and line breaks made one blank.
inline std::string one_line(const std::string& text) {
  std::string line;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\r' || c == '\n' || c == '\t';
    if (!blank)
      line += c;
    else if (!line.empty() && line.back() != ' ')
      line += ' ';
  }
  return line;
}

// The whole number, perhaps negative, that follows `words` and a blank in `text` (read as one
// line), or nothing.
inline std::optional<int> number_after(const std::string& text, const std::string& words) {
  const std::string line = one_line(text);
  const std::size_t at = line.find(words + " ");
  if (at == std::string::npos) return std::nullopt;
  const char* digits = line.c_str() + at + words.size() + 1;
  const char* first = digits + (*digits == '-');
  if (*first < '0' || *first > '9') return std::nullopt;
  return std::atoi(digits);
}

inline bool closing_marker_writes_blank(char next) {
  return !((next >= ')' && next <= '.') || (next >= ':' && next <= '?'));
}

// The cells a frame shown across from (row, column) writes, as SHOWTX lays it out. When the
// normal and highlight colours are equal, every marker opens a highlight and shows as a blank.
using Cells = std::map<std::pair<int, int>, char>;
inline Cells lay_out(const std::string& text, int row, int column, bool highlight_differs = true) {
  Cells cells;
  bool highlight = false;
  int k = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      ++row, k = 0;
    } else if (c == '\n') {
    } else if (c == kMarker) {
      char next = i + 1 < text.size() ? text[i + 1] : '\0';
      if (!highlight || closing_marker_writes_blank(next)) cells[{row, column + k++}] = ' ';
      highlight = highlight_differs && !highlight;
    } else {
      cells[{row, column + k++}] = c;
    }
  }
  return cells;
}

inline char at(const Cells& cells, int row, int column) {
  auto cell = cells.find({row, column});
  return cell == cells.end() ? ' ' : cell->second;
}

// The content's line drawer: every dot of a horizontal or vertical line, one dot per row of a
// slanted one.
using Dot = std::pair<int, int>;  // row, column
using Dots = std::set<Dot>;
inline void line_dots(int r1, int c1, int r2, int c2, Dots& dots) {
  int dr = r2 - r1, dc = c2 - c1;
  if (dr == 0 || dc == 0) {
    int steps = std::max(std::abs(dr), std::abs(dc));
    int sr = (dr > 0) - (dr < 0), sc = (dc > 0) - (dc < 0);
    for (int i = 0; i <= steps; ++i) dots.insert({r1 + i * sr, c1 + i * sc});
    return;
  }
  int rs = dr > 0 ? 1 : -1;
  double slope = static_cast<double>(dc) / std::abs(dr), x = c1;
  dots.insert({r1, c1});
  for (int r = r1; r != r2;) {
    r += rs;
    x += slope;
    dots.insert({r, static_cast<int>(x + 0.5)});
  }
}

}  // namespace course_data
