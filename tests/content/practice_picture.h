// PRACT.CMP as the build makes it, and the values its four graphs draw, read back from the dots.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "pixshow/picture.h"

namespace course_data {

// The graphs of PRACT.CMP as practice_graphs draws them: each quadrant's plot from row oy + 14
// (value high) to row oy + 72 (value low), the bars or points spread over columns ox + 40 to
// ox + 304.
struct Graph {
  int frame, ox, oy, low, high;
  bool bars;
  std::vector<std::string> labels;  // as the explanation lists them
};
inline const Graph kGraphs[] = {
    {495, 0, 0, 0, 50, true, {"1983", "1984", "1985", "1986", "1987"}},
    {496, 320, 0, 0, 30, false, {"Week 1", "Week 2", "Week 3", "Week 4", "Week 5", "Week 6"}},
    {497, 0, 88, 0, 8, true, {"Jan", "Feb", "Mar", "Apr", "May"}},
    {498, 320, 88, 30, 60, false, {"Mon", "Tue", "Wed", "Thu", "Fri"}},
};

class Picture {
 public:
  Picture() {
    std::ifstream in(COURSE_DIR "/PRACT.CMP", std::ios::binary);
    std::vector<uint8_t> records{std::istreambuf_iterator<char>(in), {}};
    image_.assign(pixshow::kPictureBytes, 0);
    pixshow::expand_picture(records.data(), records.size(), image_.data(), 0);
  }
  bool lit(int row, int column) const {
    return image_[(row & 1) * 8192 + (row >> 1) * 80 + column / 8] & (0x80 >> (column % 8));
  }
  bool run_lit(int row, int from, int to) const {
    for (int c = from; c <= to; ++c)
      if (!lit(row, c)) return false;
    return true;
  }

  // The values the graph draws: each bar's top or each point's centre, read back on the scale.
  std::vector<int> values(const Graph& g) const {
    const int base = g.oy + 72, top = g.oy + 14, left = g.ox + 40, n = int(g.labels.size());
    const int spacing = 264 / n, half = g.bars ? 10 : 2;
    std::vector<int> found;
    for (int i = 0; i < n; ++i) {
      int x = left + spacing / 2 + i * spacing, row = top - 3;
      while (row < base && !run_lit(row, x - half, x + half)) ++row;
      if (!g.bars) row += 2;
      int value = g.low - 1;
      for (int v = g.low; v <= g.high; ++v)
        if (base - (v - g.low) * (base - top) / (g.high - g.low) == row) value = v;
      found.push_back(value);
    }
    return found;
  }

 private:
  std::vector<uint8_t> image_;
};

}  // namespace course_data
