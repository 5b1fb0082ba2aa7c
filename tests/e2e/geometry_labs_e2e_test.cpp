// The geometry labs end to end: the angle labs stepped through their positions with the arrow
// keys (the line, the labels and the values where the position frames put them, the wrapping
// at the ends, refused keys, F4), and the special right triangles through their pauses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "course_run.h"
#include "lab_screens.h"

namespace {

using e2e::cell_colour;
using e2e::CourseRun;
using e2e::field_number;
using e2e::kEnter;
using e2e::kLeft;
using e2e::kRight;
using e2e::Screen;

const std::string kF4 = e2e::function_key(4);
constexpr int kKeysRanOut = 124;
const std::string kGeometryMenu = "LINES, ANGLES AND TRIANGLES";

std::string lab(int choice) {
  return "2" + kEnter + "1" + kEnter + std::to_string(choice) + kEnter;
}

std::string times(const std::string& key, int n) { return e2e::repeat(key, n); }

// The screens at the waits for an arrow key, in order.
std::vector<Screen> arrow_waits(const CourseRun& course) {
  std::vector<Screen> waits;
  for (const Screen& s : course.screens())
    if (s.contains("Move ") && s.contains("with arrow keys.")) waits.push_back(s);
  return waits;
}

// A stroke letter's first dot (row 2, column 0 of its box for w, x, y and z) lit in its colour.
void expect_letter(const Screen& s, int row, int column, int colour, const std::string& what) {
  EXPECT_EQ(s.dot(row + 2, column), colour) << what << " at " << row << "," << column;
}

std::string trimmed(const Screen& s, int row, int from, int to) {
  std::string text = s.characters(row, from, to);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The figure's dots: rows 0 to 139 of the screen.
std::string figure(const Screen& s) {
  std::string dots;
  for (int y = 0; y < 140; ++y) dots += s.lines.at(1 + y);
  return dots;
}

// The 8 by 8 dots of text cell (row, column), one digit a dot.
std::string cell_dots(const Screen& s, int row, int column) {
  std::string dots;
  for (int y = row * 8; y < row * 8 + 8; ++y)
    for (int x = column * 8; x < column * 8 + 8; ++x) dots += static_cast<char>('0' + s.dot(y, x));
  return dots;
}

// The degree rings after the values, as the lab drew them by its last explanation, are still
// there at every position the arrow keys give.
TEST(AngleLabs, RingsStayAfterTheValuesAtEveryPosition) {
  const struct {
    int choice, explanations;
    std::vector<std::pair<int, int>> rings;
  } labs[] = {
      {1, 2, {{17, 24}, {18, 24}, {19, 28}}},
      {2, 3, {{15, 22}, {16, 22}, {17, 26}}},
      {3, 1, {{14, 7}, {14, 16}, {14, 29}, {14, 39}, {16, 17}, {16, 36}}},
  };
  for (const auto& l : labs) {
    CourseRun course;
    std::string keys =
        lab(l.choice) + times(kEnter, l.explanations) + times(kLeft, 9) + times(kRight, 3);
    ASSERT_EQ(course.tutor(keys), kKeysRanOut) << course.folder().output();
    int first_move = course.find("with arrow keys.");
    ASSERT_GT(first_move, 0);
    const Screen& explained = course.screens()[first_move - 1];
    std::vector<Screen> waits = arrow_waits(course);
    ASSERT_EQ(waits.size(), 13u) << "lab " << l.choice;
    for (auto [row, column] : l.rings) {
      ASSERT_GT(cell_colour(explained, row, column), 0) << "lab " << l.choice;
      for (std::size_t i = 0; i < waits.size(); ++i)
        EXPECT_EQ(cell_dots(waits[i], row, column), cell_dots(explained, row, column))
            << "lab " << l.choice << " ring " << row << "," << column << " position " << i;
    }
  }
}

class IntersectingLines : public ::testing::Test {
 protected:
  std::map<int, std::string> frames = e2e::frame_first_lines("angles.frames");

  // Labels and values of the frame of a position, on the screen.
  void expect_position(const Screen& s, int frame) {
    const std::string& f = frames[frame];
    std::string what = "frame " + std::to_string(frame);
    expect_letter(s, 59, field_number(f, 0), 2, what + " x");
    expect_letter(s, 59, field_number(f, 1), 1, what + " y");
    expect_letter(s, 71, field_number(f, 2), 2, what + " x");
    expect_letter(s, 71, field_number(f, 3), 1, what + " y");
    EXPECT_EQ(trimmed(s, 17, 21, 23), std::to_string(field_number(f, 4))) << what;
    EXPECT_EQ(trimmed(s, 18, 21, 23), std::to_string(field_number(f, 5))) << what;
    EXPECT_EQ(cell_colour(s, 17, 21), 2) << what;
    EXPECT_EQ(cell_colour(s, 18, 21), 1) << what;
  }
};

TEST_F(IntersectingLines, SevenLeftPressesComeBackToVertical) {
  CourseRun course;
  ASSERT_EQ(course.tutor(lab(1) + kEnter + kEnter + times(kLeft, 7)), kKeysRanOut)
      << course.folder().output();
  std::vector<Screen> waits = arrow_waits(course);
  ASSERT_EQ(waits.size(), 8u);
  const int frames_in_order[] = {533, 534, 535, 536, 530, 531, 532, 533};
  for (int i = 0; i < 8; ++i) expect_position(waits[i], frames_in_order[i]);
  // the moving line's upper end: vertical, then (10,100), (30,95), (50,90), (50,230), ...
  const int ends[][2] = {{10, 160}, {10, 100}, {30, 95},  {50, 90},
                         {50, 230}, {30, 225}, {10, 220}, {10, 160}};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(waits[i].dot(ends[i][0], ends[i][1]), 3) << "position " << i;
  EXPECT_EQ(waits[1].dot(10, 160), 0) << "the vertical line is erased";
  EXPECT_EQ(figure(waits[7]), figure(waits[0]));
  EXPECT_EQ(waits[0].dot(70, 85), 3);  // the fixed line
  EXPECT_EQ(waits[0].characters(17, 17, 22), "x = 90");
}

TEST_F(IntersectingLines, OneRightPressIsSixLeftPresses) {
  CourseRun left, right;
  ASSERT_EQ(left.tutor(lab(1) + kEnter + kEnter + times(kLeft, 6)), kKeysRanOut);
  ASSERT_EQ(right.tutor(lab(1) + kEnter + kEnter + kRight), kKeysRanOut);
  std::vector<Screen> l = arrow_waits(left), r = arrow_waits(right);
  ASSERT_EQ(l.size(), 7u);
  ASSERT_EQ(r.size(), 2u);
  expect_position(r[1], 532);
  EXPECT_EQ(figure(r[1]), figure(l[6]));
  EXPECT_EQ(r[1].characters(17, 21, 23), l[6].characters(17, 21, 23));
}

TEST_F(IntersectingLines, OtherKeysChangeNothingAndF4Leaves) {
  CourseRun course;
  ASSERT_EQ(course.tutor(lab(1) + kEnter + kEnter + "A" + kEnter + kF4), kKeysRanOut);
  std::vector<Screen> waits = arrow_waits(course);
  ASSERT_GE(waits.size(), 3u);  // the first wait, and again after each refused key
  for (const Screen& s : waits) EXPECT_EQ(figure(s), figure(waits[0]));
  EXPECT_TRUE(course.screens().back().contains(kGeometryMenu));
}

// F4 at the first pause is not looked at: the second step comes, and F4 there leaves.
TEST_F(IntersectingLines, F4AtTheFirstPauseShowsTheSecondStep) {
  CourseRun course;
  ASSERT_EQ(course.tutor(lab(1) + kF4 + kF4), kKeysRanOut);
  int second = course.find("x + y = 180");
  ASSERT_GE(second, 0);
  EXPECT_EQ(course.screens()[second].characters(18, 17, 22), "y = 90");
  EXPECT_TRUE(course.screens().back().contains(kGeometryMenu));
  EXPECT_TRUE(arrow_waits(course).empty());
}

TEST(ParallelLines, LeftFromOneHundredWrapsToTwoTwentyWithFrame559) {
  std::map<int, std::string> frames = e2e::frame_first_lines("angles.frames");
  CourseRun course;
  ASSERT_EQ(course.tutor(lab(2) + times(kEnter, 3) + times(kLeft, 3) + kRight), kKeysRanOut)
      << course.folder().output();
  std::vector<Screen> waits = arrow_waits(course);
  ASSERT_EQ(waits.size(), 5u);
  const int col1[] = {160, 130, 100, 220, 100}, frame[] = {561, 562, 563, 559, 563};
  for (int i = 0; i < 5; ++i) {
    const Screen& s = waits[i];
    const std::string& f = frames[frame[i]];
    std::string what = "frame " + std::to_string(frame[i]);
    EXPECT_EQ(s.dot(20, col1[i]), 3) << what;
    EXPECT_EQ(s.dot(110, 320 - col1[i]), 3) << what;
    const int rows[] = {40, 50, 70, 80};
    for (int r = 0; r < 4; ++r) {
      expect_letter(s, rows[r], field_number(f, 2 * r), 2, what + " x");
      expect_letter(s, rows[r], field_number(f, 2 * r + 1), 1, what + " y");
    }
    int x = field_number(f, 8);
    EXPECT_EQ(trimmed(s, 15, 19, 21), std::to_string(x)) << what;
    EXPECT_EQ(trimmed(s, 16, 19, 21), std::to_string(180 - x)) << what;
    EXPECT_EQ(s.dot(50, 85), 3);  // the parallels are drawn again
    EXPECT_EQ(s.dot(80, 235), 3);
  }
  EXPECT_EQ(waits[3].dot(20, 100), 0) << "the old transversal is erased";
  EXPECT_EQ(trimmed(waits[3], 15, 19, 21), "42");
}

class ExteriorAngle : public ::testing::Test {
 protected:
  // The values the lab writes at first (the rings stand in the cells between them).
  static void expect_first_values(const Screen& s) {
    EXPECT_EQ(s.characters(14, 0, 5), "x = 42");
    EXPECT_EQ(s.characters(14, 9, 14), "y = 96");
    EXPECT_EQ(s.characters(14, 18, 28), "x + y = 138");
    EXPECT_EQ(s.characters(14, 32, 38), "w = 138");
  }

  std::map<int, std::string> frames = e2e::frame_first_lines("angles.frames");

  void expect_position(const Screen& s, int apex) {
    int frame = 521 + (apex - 60) / 25;
    const std::string& f = frames[frame];
    std::string what = "frame " + std::to_string(frame);
    EXPECT_EQ(s.dot(20, apex), 3) << what;
    expect_letter(s, 65, field_number(f, 2), 1, what + " x");
    expect_letter(s, 24, field_number(f, 3), 1, what + " y");
    expect_letter(s, 65, field_number(f, 4), 2, what + " z");
    int x = field_number(f, 0), y = field_number(f, 1);
    EXPECT_EQ(trimmed(s, 14, 4, 6), std::to_string(x)) << what;
    EXPECT_EQ(trimmed(s, 14, 13, 15), std::to_string(y)) << what;
    EXPECT_EQ(trimmed(s, 14, 26, 28), std::to_string(x + y)) << what;
    EXPECT_EQ(trimmed(s, 14, 36, 38), std::to_string(x + y)) << what;  // w = x + y
  }
};

TEST_F(ExteriorAngle, ApexWrapsAtBothEnds) {
  CourseRun course;
  std::string keys = lab(3) + kEnter + times(kLeft, 4) + kRight + kLeft + kLeft;
  keys += kRight + times(kRight, 8) + kRight;
  ASSERT_EQ(course.tutor(keys), kKeysRanOut) << course.folder().output();
  std::vector<Screen> waits = arrow_waits(course);
  const int apexes[] = {160, 135, 110, 85,  60,  85,  60,  260, 60,
                        85,  110, 135, 160, 185, 210, 235, 260, 60};
  ASSERT_EQ(waits.size(), std::size(apexes));
  for (std::size_t i = 0; i < std::size(apexes); ++i) expect_position(waits[i], apexes[i]);
  expect_first_values(waits[0]);
}

// At every apex the letters stay whole and no dot of one touches a side: the exterior angle's w
// (colour 1, right of the right corner) keeps the dots it had at the first position.
TEST_F(ExteriorAngle, LettersStayWholeAndClearOfTheSides) {
  CourseRun course;
  std::string keys = lab(3) + kEnter + times(kRight, 5) + kLeft + kLeft + times(kLeft, 8);
  ASSERT_EQ(course.tutor(keys), kKeysRanOut) << course.folder().output();
  std::vector<Screen> waits = arrow_waits(course);
  const int apexes[] = {160, 185, 210, 235, 260, 60, 260, 235,
                        210, 185, 160, 135, 110, 85, 60,  260};
  ASSERT_EQ(waits.size(), std::size(apexes));
  auto w_dots = [](const Screen& s) {
    std::string dots;
    for (int y = 60; y < 75; ++y)
      for (int x = 228; x < 260; ++x) dots += s.dot(y, x) == 1 ? '1' : '.';
    return dots;
  };
  for (std::size_t i = 0; i < std::size(apexes); ++i) {
    const Screen& s = waits[i];
    std::string what = "apex " + std::to_string(apexes[i]);
    EXPECT_EQ(w_dots(s), w_dots(waits[0])) << what;
    for (int y = 1; y < 80; ++y)
      for (int x = 1; x < 319; ++x) {
        if (s.dot(y, x) != 1 && s.dot(y, x) != 2) continue;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            EXPECT_NE(s.dot(y + dy, x + dx), 3) << what << ": letter dot " << y << "," << x;
      }
  }
}

TEST_F(ExteriorAngle, FirstPositionKeepsTheLettersTheLabDrewFirst) {
  CourseRun course;
  ASSERT_EQ(course.tutor(lab(3)), kKeysRanOut);
  const Screen& explained = course.screens().back();
  expect_first_values(explained);
  expect_letter(explained, 65, 242, 1, "w");
  expect_letter(explained, 65, 99, 1, "x");
  expect_letter(explained, 24, 158, 1, "y");
  expect_letter(explained, 65, 215, 2, "z");
  EXPECT_EQ(explained.characters(19, 18, 18), "z");
  EXPECT_EQ(cell_colour(explained, 19, 18), 2);
}

// Without F4: the introduction and 7 + 5 + 5 pairs, the last pair frames 93 and 94, then the
// geometry menu.
TEST(RightTriangles, EighteenPausesThenTheGeometryMenu) {
  CourseRun course;
  ASSERT_EQ(course.tutor(lab(4) + times(kEnter, 18)), kKeysRanOut) << course.folder().output();
  std::vector<Screen> pauses;
  for (const Screen& s : course.screens())
    if (s.contains("PRESS ENTER TO CONTINUE.")) pauses.push_back(s);
  ASSERT_EQ(pauses.size(), 18u);
  EXPECT_EQ(pauses[0].characters(6, 16, 16), "h");
  EXPECT_EQ(cell_colour(pauses[0], 6, 16), 3);
  EXPECT_EQ(pauses[0].row(22), "        PRESS ENTER TO CONTINUE.");
  const struct {
    int pause;
    const char* title;
    const char* left;
    const char* right;
  } shown[] = {{1, "3 - 4 - 5 TRIANGLE", "The legs are 3 and 4 long", "x = 3"},
               {7, "3 - 4 - 5 TRIANGLE", "Look for 3-4-5 in the", "6-8-10"},
               {8, "RIGHT TRIANGLE", "The shortest side x lies", "shortest"},
               {13, "RIGHT TRIANGLE", "The two legs are equal,", "x = y"},
               {17, "RIGHT TRIANGLE", "Half of a square, cut", "h is the"}};
  for (const auto& p : shown) {
    const Screen& s = pauses[p.pause];
    EXPECT_TRUE(s.contains(p.title)) << "pause " << p.pause;
    EXPECT_EQ(trimmed(s, 14, 3, 29), p.left) << "pause " << p.pause;
    EXPECT_EQ(cell_colour(s, 14, 3), 2) << "pause " << p.pause;
    EXPECT_EQ(trimmed(s, 14, 31, 39), p.right) << "pause " << p.pause;
    EXPECT_EQ(cell_colour(s, 14, 31), 3) << "pause " << p.pause;
    EXPECT_EQ(s.row(24), "                   PRESS F4 TO EXIT.");
  }
  EXPECT_EQ(pauses[13].characters(0, 8, 9), "45");
  EXPECT_EQ(pauses[17].dot(79, 150), 1);  // the 45-45-90 triangle's base
  EXPECT_TRUE(course.screens().back().contains(kGeometryMenu));
}

// The angle at the top corner of a lab triangle, measured from its drawn dots (colour 1) on the
// 4:3 screen, where a dot is 1.2 times as tall as it is wide: the vertical leg is the longest
// column run, the base the longest row run at its foot.
double top_angle(const Screen& s) {
  auto run = [&](int r, int c, int dr, int dc) {
    int n = 0;
    while (s.dot(r + n * dr, c + n * dc) == 1) ++n;
    return n;
  };
  int top = 0, column = 0, height = 0;
  for (int c = 100; c < 230; ++c)
    for (int r = 10; r < 100; ++r)
      if (s.dot(r, c) == 1 && s.dot(r - 1, c) != 1 && run(r, c, 1, 0) > height)
        top = r, column = c, height = run(r, c, 1, 0);
  int width = run(top + height - 1, column, 0, 1);
  return std::atan2(width - 1, (height - 1) * 1.2) * 180 / std::acos(-1.0);
}

TEST(RightTriangles, DrawnAnglesAreTheTriangles) {
  CourseRun course;
  ASSERT_EQ(course.tutor(lab(4) + times(kEnter, 14)), kKeysRanOut);
  std::vector<Screen> pauses;
  for (const Screen& s : course.screens())
    if (s.contains("PRESS ENTER TO CONTINUE.")) pauses.push_back(s);
  ASSERT_GE(pauses.size(), 14u);
  const struct {
    int pause;
    double angle;  // across from the base: 3-4-5 has legs 3 (base) and 4
  } triangles[] = {{1, std::atan2(3, 4) * 180 / std::acos(-1.0)}, {8, 30}, {13, 45}};
  for (const auto& t : triangles)
    EXPECT_NEAR(top_angle(pauses[t.pause]), t.angle, 1.0) << "pause " << t.pause;
  // The angle values and their rings stand clear of the sides: above the base on the cells'
  // last dot row, no dot of a side among them.
  for (auto [pause, row, column] : {std::tuple{8, 7, 17}, std::tuple{8, 10, 19},
                                    std::tuple{13, 5, 15}, std::tuple{13, 9, 20}}) {
    int value = 0, side = 0;
    for (int y = row * 8; y < row * 8 + 7; ++y)
      for (int x = column * 8; x < column * 8 + 16; ++x) {
        value += pauses[pause].dot(y, x) == 2;
        side += pauses[pause].dot(y, x) == 1;
      }
    EXPECT_GT(value, 0) << "pause " << pause << " row " << row;
    EXPECT_EQ(side, 0) << "pause " << pause << " row " << row;
  }
}

TEST(RightTriangles, F4AtTheIntroductionGoesOnAndAtAPauseLeaves) {
  CourseRun course;
  ASSERT_EQ(course.tutor(lab(4) + kF4 + kEnter + kF4), kKeysRanOut);
  int first = course.find("3 - 4 - 5 TRIANGLE");
  ASSERT_GE(first, 0);
  EXPECT_EQ(course.find("3 - 4 - 5 TRIANGLE", first + 1), first + 1) << "two pairs shown";
  EXPECT_TRUE(course.screens()[first + 1].contains("Check it with the theorem:"));
  EXPECT_TRUE(course.screens().back().contains(kGeometryMenu));
}

}  // namespace
