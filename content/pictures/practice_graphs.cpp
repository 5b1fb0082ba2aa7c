// Draws PRACT.CMP: the four graphs that practice questions 15 to 18 read, for the 640 by 200
// two-colour mode. Rows 22 and 23 of the screen (dots 176 to 191) stay empty for the text that
// the practice test writes under the picture. The numbers drawn here are the ones the questions
// and their explanations use.
//
//   practice_graphs OUTPUT.CMP
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/pc.h"

namespace {

constexpr int kWidth = 640;
constexpr int kPictureRows = 176;  // text rows 0 to 21

class Canvas {
 public:
  Canvas() : image_(pc::kPictureBytes, 0) {}

  void dot(int x, int y) {
    if (x < 0 || x >= kWidth || y < 0 || y >= kPictureRows) return;
    image_[(y & 1) * 8192 + (y >> 1) * 80 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
  void hline(int x1, int x2, int y, int step = 1) {
    for (int x = x1; x <= x2; x += step) dot(x, y);
  }
  void vline(int x, int y1, int y2) {
    for (int y = y1; y <= y2; ++y) dot(x, y);
  }
  void fill(int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y) hline(x1, x2, y);
  }
  void line(int x1, int y1, int x2, int y2) {
    int steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    for (int i = 0; i <= steps; ++i)
      dot(x1 + (x2 - x1) * i / std::max(steps, 1), y1 + (y2 - y1) * i / std::max(steps, 1));
  }
  // Text in the adapter's font, its top-left dot at (x, y).
  void text(int x, int y, const std::string& s) {
    const uint8_t* font = pc::adapter_font();
    for (std::size_t i = 0; i < s.size(); ++i)
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
          if (font[static_cast<uint8_t>(s[i]) * 8 + r] & (0x80 >> c))
            dot(x + static_cast<int>(i) * 8 + c, y + r);
  }
  void centred_text(int centre_x, int y, const std::string& s) {
    text(centre_x - static_cast<int>(s.size()) * 4, y, s);
  }
  const std::vector<uint8_t>& image() const { return image_; }

 private:
  std::vector<uint8_t> image_;
};

struct Graph {
  std::string title;
  std::vector<std::string> labels;  // along the bottom
  std::vector<int> values;
  int low, high, tick;  // scale on the left
  bool bars;            // bars, or a line through the points
};

// One graph in the quadrant whose top-left dot is (ox, oy), 320 by 88 dots.
void draw_graph(Canvas& canvas, int ox, int oy, const Graph& graph) {
  canvas.centred_text(ox + 160, oy + 1, graph.title);
  const int base = oy + 72, top = oy + 14;  // the plot's bottom and top rows
  const int left = ox + 40, right = ox + 304;
  auto row_of = [&](int v) {
    return base - (v - graph.low) * (base - top) / (graph.high - graph.low);
  };
  canvas.vline(left, top - 2, base);
  canvas.hline(left, right, base);
  for (int v = graph.low; v <= graph.high; v += graph.tick) {
    int y = row_of(v);
    canvas.hline(left - 3, left, y);
    if (v != graph.low) canvas.hline(left + 4, right, y, 4);  // a dotted guide line
    std::string label = std::to_string(v);
    canvas.text(left - 6 - static_cast<int>(label.size()) * 8, y - 3, label);
  }
  const int n = static_cast<int>(graph.values.size());
  const int spacing = (right - left) / n;
  int previous_x = 0, previous_y = 0;
  for (int i = 0; i < n; ++i) {
    int x = left + spacing / 2 + i * spacing;
    int y = row_of(graph.values[i]);
    if (graph.bars) {
      canvas.fill(x - 10, y, x + 10, base);
    } else {
      canvas.fill(x - 2, y - 2, x + 2, y + 2);
      if (i > 0) canvas.line(previous_x, previous_y, x, y);
    }
    previous_x = x, previous_y = y;
    canvas.centred_text(x, base + 4, graph.labels[i]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: practice_graphs OUTPUT.CMP\n");
    return 2;
  }
  Canvas canvas;
  draw_graph(canvas, 0, 0,
             {"I. CLUB MEMBERS",
              {"1983", "1984", "1985", "1986", "1987"},
              {20, 30, 25, 40, 50},
              0,
              50,
              10,
              true});
  draw_graph(canvas, 320, 0,
             {"II. HOURS WORKED PER WEEK",
              {"WK 1", "WK 2", "WK 3", "WK 4", "WK 5", "WK 6"},
              {10, 15, 15, 25, 20, 30},
              0,
              30,
              5,
              false});
  draw_graph(canvas, 0, 88,
             {"III. BOOKS SOLD (HUNDREDS)",
              {"JAN", "FEB", "MAR", "APR", "MAY"},
              {4, 6, 3, 5, 7},
              0,
              8,
              2,
              true});
  draw_graph(canvas, 320, 88,
             {"IV. NOON TEMPERATURE (DEGREES F)",
              {"MON", "TUE", "WED", "THU", "FRI"},
              {40, 45, 35, 50, 55},
              30,
              60,
              5,
              false});
  canvas.vline(318, 0, kPictureRows - 1);
  canvas.hline(0, kWidth - 1, 86);

  std::vector<uint8_t> records = pc::compress_picture(canvas.image().data(), pc::kPictureBytes);
  FILE* out = std::fopen(argv[1], "wb");
  if (!out || std::fwrite(records.data(), 1, records.size(), out) != records.size() ||
      std::fclose(out) != 0) {
    std::fprintf(stderr, "practice_graphs: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
