// The position frames of the three angle labs agree with the figures they describe: for every
// position of the moving line or apex, the angles a student sees on a 4:3 screen, and label
// columns that put each letter inside its angle and clear of the lines.
//
// Angles: a mode 4 dot is 1.2 times as tall as it is wide (320 by 200 dots on a 4:3 screen). A
// line rises by the rows it lights (a line from row 20 to row 75 lights 56 rows) and runs by the
// difference of its end columns. This is what makes the exterior-angle figure at apex column
// 160 show x = 42 and y = 96, the values the lab writes before its frames take over, and every
// position then rounds to whole degrees that add up to 180 without adjustment.
//
// Labels: of the columns at which every dot of the letter lies strictly inside its angle, the
// one that keeps the letter farthest from the middle of the lines, up to two dot rows' height
// (2.4 dot widths: a blank row under a horizontal line, two blank columns beside a vertical
// one), and then nearest its vertex (ties: the leftmost). Where the lab itself draws a letter
// before the first frame is read and leaves it on the screen, the frame keeps that column, so
// that the frame's letter covers it exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "course_frames.h"

namespace {

using namespace course_data;

constexpr double kAspect = 1.2;
constexpr double kClearance = 2.4;
constexpr double kPi = 3.14159265358979323846;

// The stroke font's letters that label the angles (r1, c1, r2, c2 from the glyph's origin).
const std::map<char, std::vector<std::vector<int>>> kLetters = {
    {'w',
     {{2, 0, 5, 0},
      {2, 1, 6, 1},
      {4, 2, 6, 2},
      {3, 3, 5, 3},
      {4, 4, 6, 4},
      {2, 5, 6, 5},
      {2, 6, 5, 6}}},
    {'x', {{2, 0, 4, 2}, {2, 1, 6, 5}, {4, 4, 6, 6}, {6, 0, 5, 1}, {6, 1, 2, 5}, {3, 5, 2, 6}}},
    {'y', {{2, 0, 4, 0}, {2, 1, 5, 1}, {5, 2, 5, 3}, {2, 4, 6, 4}, {2, 5, 6, 5}, {7, 0, 7, 4}}},
    {'z',
     {{2, 0, 3, 0},
      {2, 1, 2, 5},
      {3, 3, 3, 4},
      {4, 2, 4, 3},
      {5, 1, 5, 2},
      {6, 0, 6, 4},
      {5, 5, 6, 5}}},
};

Dots letter_dots(char letter, int row, int column) {
  Dots dots;
  for (const auto& s : kLetters.at(letter))
    line_dots(row + s[0], column + s[1], row + s[2], column + s[3], dots);
  return dots;
}

struct Segment {
  int r1, c1, r2, c2;
};

// Distance in dot widths from a dot to the middle of a segment.
double distance(const Dot& p, const Segment& s) {
  double px = p.second, py = p.first * kAspect;
  double ax = s.c1, ay = s.r1 * kAspect, bx = s.c2, by = s.r2 * kAspect;
  double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
  double t = length2 == 0 ? 0 : ((px - ax) * dx + (py - ay) * dy) / length2;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Which side of the directed line from a through b the dot lies on (row and column as given).
double side(double ar, double ac, double br, double bc, const Dot& p) {
  return (bc - ac) * (p.first - ar) - (br - ar) * (p.second - ac);
}

// The open region between two rays from a vertex (directions as row and column steps), on the
// side of the angle smaller than 180 degrees.
std::function<bool(const Dot&)> angle_region(double vr, double vc, double r1, double c1, double r2,
                                             double c2) {
  return [=](const Dot& p) {
    auto cross = [](double ar, double ac, double br, double bc) { return ar * bc - ac * br; };
    double qr = p.first - vr, qc = p.second - vc, turn = cross(r1, c1, r2, c2);
    return turn != 0 && cross(r1, c1, qr, qc) * turn > 0 && cross(qr, qc, r2, c2) * turn > 0;
  };
}

struct Figure {
  std::vector<Segment> lines;
  int first_column, last_column;  // the letters stay within these columns
};

struct Label {
  char letter;
  int row;
  std::function<bool(const Dot&)> inside;
  double vertex_row, vertex_column;
};

// How far the letter stays from the lines (at most kClearance counts), or -1 when it leaves
// the figure's columns.
double clearance(const Dots& letter, const Figure& figure) {
  double least = kClearance;
  for (const Dot& p : letter) {
    if (p.second < figure.first_column || p.second > figure.last_column) return -1;
    for (const Segment& s : figure.lines) least = std::min(least, distance(p, s));
  }
  return least;
}

// The column for a label: inside its angle, as clear of the lines as its angle allows up to
// kClearance, then nearest its vertex, then leftmost; -1 when no column is inside.
int place(const Label& label, const Figure& figure) {
  int best = -1;
  double best_clearance = 0, best_distance = 0;
  for (int column = 0; column < 320; ++column) {
    Dots dots = letter_dots(label.letter, label.row, column);
    bool inside = true;
    for (const Dot& p : dots) inside = inside && label.inside(p);
    double clear = clearance(dots, figure);
    if (!inside || clear < 1.0) continue;
    double top = dots.begin()->first, bottom = dots.rbegin()->first;
    int left = 320, right = -1;
    for (const Dot& p : dots) left = std::min(left, p.second), right = std::max(right, p.second);
    double d = std::hypot(((left + right) / 2.0 - label.vertex_column),
                          ((top + bottom) / 2.0 - label.vertex_row) * kAspect);
    bool better = best < 0 || clear > best_clearance + 1e-9 ||
                  (clear > best_clearance - 1e-9 && d < best_distance - 1e-9);
    if (better) best = column, best_clearance = clear, best_distance = d;
  }
  return best;
}

// Degrees of the angle between the rightward direction and a line that rises `rows_lit` rows
// over `run` columns.
double rise_angle(int rows_lit, int run) { return std::atan2(rows_lit * kAspect, run) * 180 / kPi; }

int whole(double degrees) { return static_cast<int>(std::lround(degrees)); }

std::string fields(const std::vector<int>& values) {
  std::string text;
  for (int v : values) text += "@" + std::to_string(v) + "@";
  return text;
}

// A letter the lab draws itself and leaves on the screen at the first position.
struct Kept {
  int frame, field, column;
};

void expect_kept_inside(const Label& label, int column, const Figure& figure) {
  Dots dots = letter_dots(label.letter, label.row, column);
  Dots lit;
  for (const Segment& s : figure.lines) line_dots(s.r1, s.c1, s.r2, s.c2, lit);
  for (const Dot& p : dots) {
    EXPECT_TRUE(label.inside(p)) << label.letter << " at column " << column << " leaves its angle";
    EXPECT_FALSE(lit.count(p)) << label.letter << " at column " << column << " lies on a line";
  }
}

class AngleLabs : public ::testing::Test {
 protected:
  std::map<int, std::string> frames = tutor_frames({"angles.frames"});

  // The computed fields, with the kept columns of the first position, against the frame;
  // labels[i] is field first_label + i.
  void expect_frame(int frame, std::vector<int> computed, const std::vector<Label>& labels,
                    int first_label, const Figure& figure, const std::vector<Kept>& kept) {
    for (const Kept& k : kept) {
      if (k.frame != frame) continue;
      expect_kept_inside(labels[k.field - first_label], k.column, figure);
      computed[k.field] = k.column;
    }
    for (std::size_t i = 0; i < labels.size(); ++i)
      ASSERT_GE(computed[first_label + i], 0) << "frame " << frame << ": no place for label " << i;
    ASSERT_TRUE(frames.count(frame)) << "frame " << frame << " is missing";
    EXPECT_EQ(frames[frame], fields(computed)) << "frame " << frame;
  }
};

// Intersecting lines: the fixed line on row 70 and the moving line through (70, 160), x above
// it to the right of the moving line (and opposite, below to the left), y in the other two.
TEST_F(AngleLabs, IntersectingLinesFrames) {
  struct Position {
    int frame, row1, col2, row2, col1;
  };
  const Position positions[] = {{533, 10, 160, 130, 160}, {534, 10, 100, 130, 220},
                                {535, 30, 95, 110, 225},  {536, 50, 90, 90, 230},
                                {530, 50, 230, 90, 90},   {531, 30, 225, 110, 95},
                                {532, 10, 220, 130, 100}};
  const std::vector<Kept> kept = {{533, 0, 164}, {533, 3, 164}};
  for (const Position& p : positions) {
    Figure figure{{{70, 235, 70, 85}, {p.row1, p.col2, p.row2, p.col1}}, 85, 235};
    double up_r = p.row1 - 70, up_c = p.col2 - 160, down_r = p.row2 - 70, down_c = p.col1 - 160;
    std::vector<Label> labels = {
        {'x', 59, angle_region(70, 160, 0, 1, up_r, up_c), 70, 160},
        {'y', 59, angle_region(70, 160, up_r, up_c, 0, -1), 70, 160},
        {'x', 71, angle_region(70, 160, 0, -1, down_r, down_c), 70, 160},
        {'y', 71, angle_region(70, 160, down_r, down_c, 0, 1), 70, 160},
    };
    double x = rise_angle(p.row2 - p.row1 + 1, p.col2 - p.col1);
    int whole_x = whole(x), whole_y = whole(180 - x);
    ASSERT_EQ(whole_x + whole_y, 180) << "frame " << p.frame;
    std::vector<int> computed;
    for (const Label& label : labels) computed.push_back(place(label, figure));
    computed.push_back(whole_x);
    computed.push_back(whole_y);
    expect_frame(p.frame, computed, labels, 0, figure, kept);
  }
  EXPECT_EQ(frames[533].substr(frames[533].size() - 8), "@90@@90@");
}

// Parallel lines on rows 50 and 80 cut by the transversal from (20, COL1) to (110, 320 - COL1):
// x above each crossing to the right of the transversal and below it to the left.
TEST_F(AngleLabs, ParallelLinesFrames) {
  const std::vector<Kept> kept = {{561, 3, 165}, {561, 4, 163}};
  for (auto [frame, col1] : {std::pair{559, 220}, {560, 190}, {561, 160}, {562, 130}, {563, 100}}) {
    int col2 = 320 - col1;
    Figure figure{{{50, 85, 50, 235}, {80, 85, 80, 235}, {20, col1, 110, col2}}, 85, 235};
    double upper = col1 + (col2 - col1) * 30.0 / 90, lower = col1 + (col2 - col1) * 60.0 / 90;
    double up_r = -90, up_c = col1 - col2;
    std::vector<Label> labels;
    for (auto [row, crossing] : {std::pair{50, upper}, {80, lower}}) {
      labels.push_back(
          {'x', row - 10, angle_region(row, crossing, 0, 1, up_r, up_c), 1.0 * row, crossing});
      labels.push_back(
          {'y', row - 10, angle_region(row, crossing, up_r, up_c, 0, -1), 1.0 * row, crossing});
      labels.push_back(
          {'x', row, angle_region(row, crossing, 0, -1, -up_r, -up_c), 1.0 * row, crossing});
      labels.push_back(
          {'y', row, angle_region(row, crossing, -up_r, -up_c, 0, 1), 1.0 * row, crossing});
    }
    double x = rise_angle(110 - 20 + 1, col1 - col2);
    ASSERT_EQ(whole(x) + whole(180 - x), 180) << "frame " << frame;
    std::vector<int> computed;
    for (const Label& label : labels) computed.push_back(place(label, figure));
    computed.push_back(whole(x));
    expect_frame(frame, computed, labels, 0, figure, kept);
  }
  EXPECT_EQ(frames[561].substr(frames[561].size() - 4), "@90@");
}

// The triangle on the base from (75, 85) to (75, 235), apex on row 20: x at the left corner and
// y at the apex (the two interior angles opposite the exterior angle w), z at the right corner.
TEST_F(AngleLabs, ExteriorAngleFrames) {
  const std::vector<Kept> kept = {{525, 2, 99}, {525, 3, 158}};
  for (int apex = 60, frame = 521; apex <= 260; apex += 25, ++frame) {
    Figure figure{{{75, 85, 75, 259}, {20, apex, 75, 85}, {20, apex, 75, 235}}, 0, 319};
    auto in_triangle = [apex](const Dot& p) {
      double a = side(75, 85, 75, 235, p), b = side(75, 235, 20, apex, p),
             c = side(20, apex, 75, 85, p);
      return (a > 0 && b > 0 && c > 0) || (a < 0 && b < 0 && c < 0);
    };
    std::vector<Label> labels = {{'x', 65, in_triangle, 75, 85},
                                 {'y', 24, in_triangle, 20, static_cast<double>(apex)},
                                 {'z', 65, in_triangle, 75, 235}};
    const int rows_lit = 75 - 20 + 1;
    double x = rise_angle(rows_lit, apex - 85), z = rise_angle(rows_lit, 235 - apex);
    double y = 180 - x - z;
    ASSERT_EQ(whole(x) + whole(y) + whole(z), 180) << "frame " << frame;
    std::vector<int> computed = {whole(x), whole(y)};
    for (const Label& label : labels) computed.push_back(place(label, figure));
    // x and z share row 65 and must not run into each other
    EXPECT_LT(computed[2] + 7, computed[4]) << "frame " << frame;
    expect_frame(frame, computed, labels, 2, figure, kept);
  }
  EXPECT_EQ(frames[525].substr(0, 8), "@42@@96@");
}

// The exterior angle's w is drawn once, where angles.crs puts it; at every apex it lies inside
// the angle between the base's extension and the right side, fully clear of the lines.
TEST(ExteriorAngleLabel, WStaysInsideItsAngleAtEveryApex) {
  std::ifstream source(std::string(CONTENT_DIR) + "/tutor/angles.crs");
  const std::string call = "GRDIGT \"\"w\",65,";
  int column = -1;
  for (std::string line; std::getline(source, line);)
    if (auto at = line.find(call); at != std::string::npos)
      column = std::atoi(line.c_str() + at + call.size());
  ASSERT_GE(column, 0) << "no w on row 65 in angles.crs";
  for (int apex = 60; apex <= 260; apex += 25) {
    Figure figure{{{75, 85, 75, 259}, {20, apex, 75, 85}, {20, apex, 75, 235}}, 0, 319};
    Label w{'w', 65, angle_region(75, 235, 0, 1, -55, apex - 235), 75, 235};
    expect_kept_inside(w, column, figure);
    EXPECT_GE(clearance(letter_dots('w', 65, column), figure), kClearance) << "apex " << apex;
  }
}

}  // namespace
