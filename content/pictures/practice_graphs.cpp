// Draws PRACT.CMP: the four graphs that practice questions 15 to 18 read, for the 640 by 200
// two-colour mode. Rows 22 and 23 of the screen (dots 176 to 191) stay empty for the text that
// the practice test writes under the picture. The numbers drawn here are the ones the questions
// and their explanations use.
//
//   practice_graphs OUTPUT.CMP
#include <string>
#include <vector>

#include "content/pictures/canvas.h"

namespace {

constexpr int kPictureRows = 176;  // text rows 0 to 21

struct Graph {
  std::string title;
  std::vector<std::string> labels;  // along the bottom
  std::vector<int> values;
  int low, high, tick;  // scale on the left
  bool bars;            // bars, or a line through the points
};

// One graph in the quadrant whose top-left dot is (ox, oy), 320 by 88 dots.
void draw_graph(Canvas& canvas, int ox, int oy, const Graph& graph) {
  canvas.centred_text(ox + 160, oy + 1, graph.title, 1);
  const int base = oy + 72, top = oy + 14;  // the plot's bottom and top rows
  const int left = ox + 40, right = ox + 304;
  auto row_of = [&](int v) {
    return base - (v - graph.low) * (base - top) / (graph.high - graph.low);
  };
  canvas.fill(left, top - 2, left, base, 1);
  canvas.hline(left, right, base, 1);
  for (int v = graph.low; v <= graph.high; v += graph.tick) {
    int y = row_of(v);
    canvas.hline(left - 3, left, y, 1);
    if (v != graph.low) canvas.hline(left + 4, right, y, 1, 4);  // a dotted guide line
    std::string label = std::to_string(v);
    canvas.text(left - 6 - static_cast<int>(label.size()) * 8, y - 3, label, 1);
  }
  const int n = static_cast<int>(graph.values.size());
  const int spacing = (right - left) / n;
  int previous_x = 0, previous_y = 0;
  for (int i = 0; i < n; ++i) {
    int x = left + spacing / 2 + i * spacing;
    int y = row_of(graph.values[i]);
    if (graph.bars) {
      canvas.fill(x - 10, y, x + 10, base, 1);
    } else {
      canvas.fill(x - 2, y - 2, x + 2, y + 2, 1);
      if (i > 0) canvas.line(previous_x, previous_y, x, y, 1);
    }
    previous_x = x, previous_y = y;
    canvas.centred_text(x, base + 4, graph.labels[i], 1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return write_picture(argc, argv, "practice_graphs", Canvas(1, kPictureRows), [](Canvas& canvas) {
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
    canvas.fill(318, 0, 318, kPictureRows - 1, 1);
    canvas.hline(0, 639, 86, 1);
  });
}
