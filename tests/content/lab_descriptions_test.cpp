// The labs' descriptions say what the screen draws: tutor runs in this process on a listening
// machine, typed into from a key script, and at every key wait the values the last description
// said are read back from the display memory: the bars' tops, the moving line's angle, the
// triangle's sides.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "course_listener.h"

namespace {

using namespace course_listener;

const std::string kLabs = "2" + kEnter;

// Adding to both sides with X = 3 and Y = 8: at every pause, each bar that stands above the zero
// line (row 100, five dot rows a unit) is lit up to the row of the value said, and no higher.
TEST_F(CourseRun, AddingLabBarsEndWhereTheDescriptionSays) {
  auto pauses =
      run(tutor_task, keys({kLabs, "3" + kEnter, "1" + kEnter, "3" + kEnter, "8" + kEnter}, 30));
  int checked = 0;
  for (std::size_t i = 0; i < pauses.size(); ++i) {
    const Pause& p = pauses[i];
    const auto x = p.said("The bar of X ends at"), y = p.said("the bar of Y ends at");
    if (!x || !y) continue;
    EXPECT_EQ(*y - *x, 5) << "pause " << i << ": " << p.figures.back();
    for (auto [value, column] : {std::pair{*x, 115}, std::pair{*y, 195}}) {
      if (value <= 0) continue;
      const int top = 100 - 5 * value;
      EXPECT_NE(p.dot(top, column), 0) << "pause " << i << ": " << p.figures.back();
      if (top > 0) {
        EXPECT_EQ(p.dot(top - 1, column), 0) << "pause " << i << ": " << p.figures.back();
      }
      ++checked;
    }
  }
  EXPECT_GE(checked, 25);
}

// Intersecting lines: at every position, the angle x said is the angle the drawn line makes
// with the right half of the level line, as a 4:3 screen shows it (a dot 1.2 times as tall as
// wide), measured between dot rows 52 and 88, which every position crosses clear of the labels.
TEST_F(CourseRun, IntersectingLinesAngleIsTheDrawnOne) {
  std::string moves;
  for (int i = 0; i < 7; ++i) moves += kRight;
  for (int i = 0; i < 14; ++i) moves += kLeft;
  auto pauses = run(tutor_task, keys({kLabs, "1" + kEnter, "1" + kEnter, kEnter + kEnter, moves}));
  auto column_at = [](const Pause& p, int y) {
    double sum = 0;
    int count = 0;
    for (int x = 85; x <= 235; ++x)
      if (p.dot(y, x) != 0) sum += x, ++count;
    return count ? sum / count : -1.0;
  };
  int checked = 0;
  for (std::size_t i = 0; i < pauses.size(); ++i) {
    const Pause& p = pauses[i];
    const auto x = p.said("the angle x,"), y = p.said("the angle y,");
    if (!x || !y) continue;
    EXPECT_EQ(*x + *y, 180) << "pause " << i;
    const double upper = column_at(p, 52), lower = column_at(p, 88);
    ASSERT_GE(upper, 0) << "pause " << i;
    ASSERT_GE(lower, 0) << "pause " << i;
    const double drawn = std::atan2((88 - 52) * 1.2, upper - lower) * 180 / 3.14159265358979;
    EXPECT_NEAR(*x, drawn, 2.5) << "pause " << i << ": " << p.figures.back();
    ++checked;
  }
  EXPECT_GE(checked, 20);
}

// The 3-4-5 triangle: the upright leg against the bottom leg, on a 4:3 screen, is 4 to 3, the
// sides its description says.
TEST_F(CourseRun, TriangleSidesAreTheDrawnOnes) {
  auto pauses = run(tutor_task, keys({kLabs, "1" + kEnter, "4" + kEnter, kEnter}, 1));
  bool checked = false;
  for (const Pause& p : pauses) {
    const auto upright = p.said("upright on the left,"), bottom = p.said("along the bottom,");
    if (!upright || !bottom) continue;
    int top = 0, right = 0;
    top = 8;                                          // below the title row
    while (top < 200 && p.dot(top, 137) == 0) ++top;  // the upright leg's top
    right = 319;
    while (right > 0 && p.dot(79, right) == 0) --right;  // the bottom leg's right end
    const double ratio = (79 - top) * 1.2 / (right - 137);
    EXPECT_NEAR(ratio, static_cast<double>(*upright) / *bottom, 0.05) << p.figures.back();
    checked = true;
    break;
  }
  EXPECT_TRUE(checked) << "no pause after the 3-4-5 triangle's description";
}

}  // namespace
