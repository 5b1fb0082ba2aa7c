// The mathematics labs end to end: the labs menu and its sub-menus, and the three inequalities
// labs, driven by key scripts through pchost; bars are read from the dumps' dots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "course_run.h"

namespace {

using e2e::CourseRun;
using e2e::kEnter;
using e2e::Screen;

const std::string kF4 = e2e::function_key(4);
constexpr int kKeysRanOut = 124;
constexpr int kLeftBar = 115, kRightBar = 195;  // dot columns inside the two bars

std::string enter(int n) { return e2e::repeat(kEnter, n); }
const std::string kToInequalities = "2" + kEnter + "3" + kEnter;

// The colours of a bar's column, row by row from `from` to `to`.
std::string column(const Screen& screen, int x, int from, int to) {
  std::string colours;
  for (int y = from; y <= to; ++y) colours += static_cast<char>('0' + screen.dot(y, x));
  return colours;
}

// Lit ('#') and dark ('.') dots of a bar's column from row 0 to row `to`; rows from `hide_from`
// to `hide_to` (a text row written across the bars) are shown as '-'.
std::string lit(const Screen& screen, int x, int to, int hide_from = 1, int hide_to = 0) {
  std::string rows;
  for (int y = 0; y <= to; ++y)
    rows += y >= hide_from && y <= hide_to ? '-' : screen.dot(y, x) != 0 ? '#' : '.';
  return rows;
}

// The same for a bar of value v standing on the zero line `zero`, `per` dot rows a unit: lit
// from the zero line to the row of its value, both included.
std::string bar(int v, int zero, int per, int to, int hide_from = 1, int hide_to = 0) {
  std::string rows;
  int end = zero - per * v;
  for (int y = 0; y <= to; ++y) {
    bool on = y >= std::min(end, zero) && y <= std::max(end, zero);
    rows += y >= hide_from && y <= hide_to ? '-' : on ? '#' : '.';
  }
  return rows;
}

// The screens that pause with "PRESS ENTER TO CONTINUE.", in order.
std::vector<int> pauses(const CourseRun& course, int from) {
  std::vector<int> found;
  for (int i = from; i < static_cast<int>(course.screens().size()); ++i)
    if (course.screens()[i].contains("PRESS ENTER TO CONTINUE.")) found.push_back(i);
  return found;
}

TEST(LabsMenu, RefusesOtherNumbersAndFollowsTheF4Rules) {
  CourseRun course;
  std::string keys = "2" + kEnter + "0" + kEnter + "9" + kEnter +  // refused
                     "3" + kEnter + kF4 +                          // inequalities, F4: back
                     "1" + kEnter + kF4 + "5" + kEnter +           // geometry: F4 refused, 5 back
                     "2" + kEnter + kF4 +                          // powers introduction, F4 back
                     "4" + kEnter;                                 // the main menu
  ASSERT_EQ(course.tutor(keys), kKeysRanOut) << course.folder().output();
  int labs = course.find("MATHEMATICS LABS");
  ASSERT_GE(labs, 0);
  EXPECT_EQ(course.screens()[labs].header().substr(0, 16), "mode 4 palette 0");
  int inequalities = course.find("INEQUALITIES", labs);
  ASSERT_GT(inequalities, labs);
  // The refused numbers left the labs menu where it was.
  for (int i = labs; i < inequalities; ++i)
    EXPECT_TRUE(course.screens()[i].contains("MATHEMATICS LABS")) << i;
  int back = course.find("MATHEMATICS LABS", inequalities);
  int geometry = course.find("LINES, ANGLES AND TRIANGLES", back);
  ASSERT_GT(back, inequalities);
  ASSERT_GT(geometry, back);
  int after_geometry = course.find("MATHEMATICS LABS", geometry);
  // F4 at the geometry prompt is only refused: the sub-menu stays until 5.
  EXPECT_TRUE(course.screens()[geometry + 1].contains("LINES, ANGLES AND TRIANGLES"));
  int powers = course.find("NUMBER POWERS", after_geometry);
  ASSERT_GT(powers, after_geometry);
  EXPECT_GT(course.find("MATHEMATICS LABS", powers), powers);
  const Screen& menu = course.screens().back();
  EXPECT_EQ(menu.header().substr(0, 6), "mode 3");
  EXPECT_EQ(menu.characters(3, 34, 42), "MAIN MENU");
}

// Adding to both sides with X = 9 and Y = 10: 10, 9 and 1 steps after the first pause.
TEST(AddingLab, RunsToItsEndWithNineAndTen) {
  CourseRun course;
  std::string keys = kToInequalities + "1" + kEnter + "9" + kEnter + "10" + kEnter + enter(22);
  ASSERT_EQ(course.tutor(keys), kKeysRanOut) << course.folder().output();
  int first = course.find("9 + 10 < 10 + 10");
  ASSERT_GE(first, 0);
  const Screen& start = course.screens()[first];
  EXPECT_EQ(start.characters(14, 12, 27), "9 + 10 < 10 + 10");
  // X's bar to its value 9 (row 55) in colour 2, Y's to 10 (row 50) in colour 3, both raised by
  // the added 10 in colour 1 up to the rows of 19 and 20.
  EXPECT_EQ(column(start, kLeftBar, 4, 99), "0" + e2e::repeat("1", 50) + e2e::repeat("2", 45));
  EXPECT_EQ(column(start, kRightBar, 0, 99), e2e::repeat("1", 50) + e2e::repeat("3", 50));

  int pauses = 0, last = -1;
  for (int i = first; i < static_cast<int>(course.screens().size()); ++i)
    if (course.screens()[i].contains("PRESS ENTER TO CONTINUE.")) ++pauses, last = i;
  EXPECT_EQ(pauses, 22);
  const Screen& end = course.screens()[last];
  EXPECT_EQ(end.characters(19, 12, 29), "9 + -10 < 10 + -10");
  EXPECT_EQ(column(end, kLeftBar, 99, 106), "01111110");  // 9 - 10 = -1 below zero
  EXPECT_EQ(column(end, kRightBar, 0, 99), e2e::repeat("0", 100));
  EXPECT_TRUE(course.screens().back().contains("INEQUALITIES"));
}

// At every pause both bars stand on the zero line (row 100) and end on the rows of X + n and
// Y + n, n falling from 20 - Y to -Y; text row 14 (dot rows 112 to 119) is left out.
TEST(AddingLab, BarsEndOnTheirValuesAtEveryStep) {
  const struct { int x, y; } runs[] = {{9, 10}, {1, 10}, {4, 6}};
  for (const auto& run : runs) {
    CourseRun course;
    std::string keys = kToInequalities + "1" + kEnter + std::to_string(run.x) + kEnter +
                       std::to_string(run.y) + kEnter + enter(22);
    ASSERT_EQ(course.tutor(keys), kKeysRanOut) << course.folder().output();
    std::vector<int> found = pauses(course, 0);
    ASSERT_EQ(static_cast<int>(found.size()), 20 + 2) << run.x << " " << run.y;
    for (int k = 0; k < static_cast<int>(found.size()); ++k) {
      const Screen& screen = course.screens()[found[k]];
      int n = std::max(20 - run.y - k, -run.y);
      EXPECT_EQ(lit(screen, kLeftBar, 151, 112, 119), bar(run.x + n, 100, 5, 151, 112, 119))
          << "X " << run.x << " + " << n;
      EXPECT_EQ(lit(screen, kRightBar, 151, 112, 119), bar(run.y + n, 100, 5, 151, 112, 119))
          << "Y " << run.y << " + " << n;
    }
  }
}

TEST(AddingLab, RefusesAYNotAboveXAndLeavesWithF4) {
  CourseRun course;
  std::string keys = kToInequalities + "1" + kEnter + "5" + kEnter + "3" + kEnter + kF4;
  ASSERT_EQ(course.tutor(keys), kKeysRanOut) << course.folder().output();
  int asked = course.find("Y BETWEEN  X  AND  10.");
  ASSERT_GE(asked, 0);
  // After the refusal Y is asked again, its bar never drawn; F4 then ends the lab.
  int menu = course.find("INEQUALITIES", asked);
  ASSERT_GT(menu, asked);
  const Screen& before_f4 = course.screens()[menu - 1];
  EXPECT_TRUE(before_f4.contains("Y ="));
  EXPECT_EQ(column(before_f4, kRightBar, 90, 99), e2e::repeat("0", 10));
  EXPECT_EQ(column(before_f4, kLeftBar, 75, 99), e2e::repeat("2", 25));
}

// Multiplying both sides: the scale follows Y, "=" blinks at 0 and ">" at -1, and at the end
// only F4 leaves.
TEST(MultiplyingLab, SmallScaleBlinksAndEndsWithF4) {
  CourseRun course;
  std::string keys =
      kToInequalities + "2" + kEnter + "2" + kEnter + "5" + kEnter + enter(7) + kEnter + kF4;
  ASSERT_EQ(course.tutor(keys), kKeysRanOut) << course.folder().output();
  int first = course.find("2 x 3");
  ASSERT_GE(first, 0);
  const Screen& start = course.screens()[first];
  // Scale B, six rows a unit: a long tick on row 30 (value 10), none on row 15.
  EXPECT_EQ(start.dot(30, 67), 1);
  EXPECT_EQ(start.dot(15, 69), 0);
  EXPECT_EQ(start.characters(13, 12, 26), "2 x 3  <  5 x 3");

  // At factor 0 the sign "=" blinks on row 13, at -1 ">" on row 10.
  int zero = course.find("2 x 0");
  ASSERT_GT(zero, first);
  bool shown = false, hidden = false;
  for (int i = zero; i < zero + 6; ++i) {
    std::string sign = course.screens()[i].characters(13, 19, 19);
    shown |= sign == "=", hidden |= sign == " ";
  }
  EXPECT_TRUE(shown && hidden);
  int minus_one = course.find("2 x -1");
  ASSERT_GT(minus_one, zero);
  const Screen& after_blink = course.at("PRESS ENTER TO CONTINUE.", minus_one);
  EXPECT_EQ(after_blink.characters(10, 12, 27), "2 x -1 >  5 x -1");
  int final_step = course.find("2 x -3 >  5 x -3");
  ASSERT_GT(final_step, minus_one);
  // ENTER after the last step only beeps; F4 returns to the sub-menu.
  EXPECT_TRUE(course.screens().back().contains("INEQUALITIES"));
  EXPECT_GE(course.find("PRESS F4 TO EXIT.", final_step), 0);
}

// At every pause, and after the last one, both bars stand on the zero line (row 90) and end on
// the rows of X and Y times the factor (3 down to -3); the text row of the relation, on the other
// side of zero, is left out.
TEST(MultiplyingLab, BarsEndOnTheirValuesAndKeepTheZeroLine) {
  const struct { int x, y, per; } runs[] = {{9, 10, 3}, {4, 5, 6}, {1, 6, 3}};
  for (const auto& run : runs) {
    CourseRun course;
    std::string keys = kToInequalities + "2" + kEnter + std::to_string(run.x) + kEnter +
                       std::to_string(run.y) + kEnter + enter(7);
    ASSERT_EQ(course.tutor(keys), kKeysRanOut) << course.folder().output();
    std::vector<int> found = pauses(course, 0);
    ASSERT_EQ(found.size(), 7u) << run.x << " " << run.y;
    found.push_back(static_cast<int>(course.screens().size()) - 1);  // waiting for F4
    for (int k = 0; k < static_cast<int>(found.size()); ++k) {
      const Screen& screen = course.screens()[found[k]];
      int factor = std::max(3 - k, -3);
      int hide = factor >= 0 ? 104 : 80;  // text row 13, later row 10
      EXPECT_EQ(lit(screen, kLeftBar, 183, hide, hide + 7),
                bar(run.x * factor, 90, run.per, 183, hide, hide + 7))
          << "X " << run.x << " x " << factor << " screen " << k;
      EXPECT_EQ(lit(screen, kRightBar, 183, hide, hide + 7),
                bar(run.y * factor, 90, run.per, 183, hide, hide + 7))
          << "Y " << run.y << " x " << factor << " screen " << k;
    }
  }
}

TEST(MultiplyingLab, LargeScaleForYAboveFive) {
  CourseRun course;
  std::string keys = kToInequalities + "2" + kEnter + "9" + kEnter + "10" + kEnter;
  ASSERT_EQ(course.tutor(keys), kKeysRanOut);
  const Screen& start = course.screens().back();
  // Scale A, three rows a unit: long ticks every 15 rows; Y's bar at factor 3 reaches row 0.
  EXPECT_EQ(start.dot(15, 67), 1);
  EXPECT_EQ(start.dot(30, 67), 1);
  EXPECT_EQ(start.dot(0, kRightBar), 1);
  EXPECT_EQ(start.characters(13, 12, 27), "9 x 3  <  10 x 3");
}

// x against x squared: eleven items, each with its texts and the bars of x and its square.
TEST(SquaresLab, ShowsElevenItemsWithTheirBars) {
  CourseRun course;
  std::string keys = kToInequalities + "3" + kEnter + enter(11) + kEnter + kF4;
  ASSERT_EQ(course.tutor(keys), kKeysRanOut) << course.folder().output();
  struct Item {
    const char* x;
    const char* square;
    const char* sign;
    double value;
  };
  const Item items[] = {
      {"3", "9", "<", 3},         {"2", "4", "<", 2},         {"1", "1", "=", 1},
      {"3/4", "9/16", ">", 0.75}, {"1/2", "1/4", ">", 0.5},   {"1/4", "1/16", ">", 0.25},
      {"0", "0", "=", 0},         {"-1/2", "1/4", "<", -0.5}, {"-1", "1", "<", -1},
      {"-2", "4", "<", -2},       {"-3", "9", "<", -3}};
  auto bar = [](double v, char colour) {  // rows 0 to 199 of a bar on the scale 100 - 10v
    int top = 100 - static_cast<int>(std::lround(10 * v));
    std::string rows(200, '0');
    for (int r = top; r < 100; ++r) rows[r] = colour;
    for (int r = 101; r <= top; ++r) rows[r] = colour;
    return rows;
  };
  int at = 0, row = 14;
  for (int n = 0; n < 11; ++n) {
    if (n >= 7) row = 15 + (n - 7);
    std::string text = std::string("x = ") + items[n].x;
    at = course.find(text, at);
    ASSERT_GE(at, 0) << "item " << n + 1;
    // The pause of the item (after any blinking) shows the whole line and both bars.
    int pause = course.find("PRESS ENTER TO CONTINUE.", at);
    ASSERT_GE(pause, 0);
    const Screen& screen = course.screens()[pause];
    EXPECT_EQ(screen.characters(row, 20, 20), items[n].sign) << "item " << n + 1;
    EXPECT_NE(screen.row(row).find(std::string("= ") + items[n].square), std::string::npos)
        << "item " << n + 1;
    // The bars, but for the zero line, the raised exponent and the text rows written across them
    // (14 to 18, 22 to 24).
    auto outside_text = [](std::string rows) {
      rows[100] = '0';
      for (int r = 104; r < 152; ++r) rows[r] = '-';
      for (int r = 176; r < 200; ++r) rows[r] = '-';
      return rows;
    };
    EXPECT_EQ(outside_text(column(screen, kLeftBar, 0, 199)),
              outside_text(bar(items[n].value, '2')))
        << "item " << n + 1;
    EXPECT_EQ(outside_text(column(screen, kRightBar, 0, 199)),
              outside_text(bar(items[n].value * items[n].value, '3')))
        << "item " << n + 1;
    at = pause + 1;
  }
  EXPECT_TRUE(course.screens().back().contains("INEQUALITIES"));
}

}  // namespace
