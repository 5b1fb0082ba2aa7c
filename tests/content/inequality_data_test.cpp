// The data frames of the inequalities labs agree with the scales and values they stand for: the
// dot rows of the first two labs' scales, and the eleven items of the x against x squared lab,
// whose bar records must paint exactly the bars of x and of its square, item after item.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "course_frames.h"

namespace {

using namespace course_data;

class InequalityData : public ::testing::Test {
 protected:
  std::map<int, std::string> frames = tutor_frames({"menu.frames", "labs_data.frames"});
};

TEST_F(InequalityData, ScaleRowsOfTheFirstTwoLabs) {
  struct Table {
    int frame, last, base, step;
  };
  for (Table t : {Table{0, 10, 100, -5}, Table{1, 15, 90, -6}, Table{2, 30, 90, -3},
                  Table{3, 15, 90, 6}, Table{4, 30, 90, 3}})
    for (int v = 0; v <= t.last; ++v)
      EXPECT_EQ(field_number(frames[t.frame], v), t.base + t.step * v)
          << "frame " << t.frame << " field " << v;
}

double value_of(const std::string& text) {  // "3", "-1/2", "9/16"
  std::size_t slash = text.find('/');
  if (slash == std::string::npos) return std::atof(text.c_str());
  return std::atof(text.substr(0, slash).c_str()) / std::atof(text.substr(slash + 1).c_str());
}

// The bar of value v on the scale 100 - 10v: the rows it covers, above or below the zero line.
std::vector<int> bar_rows(double v) {
  int top = 100 - static_cast<int>(std::lround(10 * v));
  std::vector<int> rows;
  for (int r = top; r < 100; ++r) rows.push_back(r);   // above zero
  for (int r = 101; r <= top; ++r) rows.push_back(r);  // below zero
  return rows;
}

TEST_F(InequalityData, ItemsOfXAgainstItsSquare) {
  bool above_one = false, one = false, fraction = false, zero = false, negative = false;
  std::string previous_sign;
  // The two columns as the lab paints them: colour by dot row.
  std::vector<int> left(200, 0), right(200, 0);
  int record = 537;
  auto paint = [&](std::vector<int>& column, bool upward) {
    const std::string& bar = frames[record++];
    int r = field_number(bar, 0), stop = field_number(bar, 1), colour = field_number(bar, 2);
    do {  // BOX5A and BOX5B: draw, step, until the stop row is passed
      if (r >= 0 && r < 200) column[r] = colour;
      r += upward ? -1 : 1;
    } while (upward ? r > stop : r < stop);
  };
  for (int item = 1; item <= 11; ++item) {
    std::string x_text = field(frames[5], item).value_or(""),
                square_text = field(frames[6], item).value_or("");
    std::string sign = field(frames[7], item).value_or("");
    double x = value_of(x_text), square = value_of(square_text);
    EXPECT_DOUBLE_EQ(square, x * x) << "item " << item;
    EXPECT_EQ(sign, x < square ? "<" : x > square ? ">" : "=") << "item " << item;
    bool blinks = item == 3 || item == 4 || item == 7 || item == 8;
    EXPECT_EQ(sign != previous_sign && item > 1, blinks) << "item " << item;
    previous_sign = sign;
    above_one |= x > 1, one |= x == 1, fraction |= x > 0 && x < 1, zero |= x == 0;
    negative |= x < 0;

    // Item 1 paints both bars upward; items 2 to 7 paint both downward; 8 to 11 paint x
    // downward (below zero) and its square upward.
    paint(left, item == 1);
    paint(right, item == 1 || item >= 8);
    for (auto [column, v, colour] : {std::tuple{&left, x, 2}, std::tuple{&right, square, 3}}) {
      std::vector<int> expected(200, 0);
      for (int r : bar_rows(v)) expected[r] = colour;
      for (int r = 0; r < 200; ++r)
        ASSERT_EQ((*column)[r], expected[r]) << "item " << item << " row " << r << " of the "
                                             << (colour == 2 ? "x" : "x squared") << " bar";
    }
  }
  EXPECT_TRUE(above_one && one && fraction && zero && negative);
  EXPECT_EQ(record, 559);
}

}  // namespace
