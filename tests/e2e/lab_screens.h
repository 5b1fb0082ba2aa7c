// Reading the labs' 320 by 200 screens: the colour of a text cell's dots, the dots of a stroke
// letter, and the position frames from the course's frame source.
#pragma once

#include <map>
#include <sstream>
#include <string>

#include "e2e_support.h"

namespace e2e {

// The one colour that lights the dots of text cell (row, column): 0 when none is lit, -1 when
// two colours mix.
inline int cell_colour(const Screen& screen, int row, int column) {
  int colour = 0;
  for (int y = row * 8; y < row * 8 + 8; ++y)
    for (int x = column * 8; x < column * 8 + 8; ++x) {
      int c = screen.dot(y, x);
      if (c == 0) continue;
      if (colour != 0 && colour != c) return -1;
      colour = c;
    }
  return colour;
}

// The first line of each frame of a frame source of the course (the data frames' fields).
inline std::map<int, std::string> frame_first_lines(const std::string& source) {
  std::map<int, std::string> frames;
  std::istringstream in(read(fs::path(E2E_SOURCE_DIR) / "../../content/tutor" / source));
  int number = -1;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("%frame ", 0) == 0) {
      number = std::stoi(line.substr(7));
    } else if (number >= 0 && (line.empty() || line[0] != '%')) {
      frames[number] = line;
      number = -1;
    }
  }
  return frames;
}

// Field f of a data frame's line "@a@@b@...".
inline int field_number(const std::string& line, int f) {
  std::size_t at = 0;
  for (int i = 0; i < 2 * f + 1 && at != std::string::npos; ++i) {
    at = line.find('@', at);
    if (at != std::string::npos) ++at;
  }
  return at == std::string::npos ? -1 : std::stoi(line.substr(at));
}

}  // namespace e2e
