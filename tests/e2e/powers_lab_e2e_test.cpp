// The number powers lab end to end: right and wrong answers in each column of the first set's
// numbers (the clock the runs start at draws set 1: 64, 50, 27, 1024, ...), the exponent 10,
// refused replies, F4 at the first question and the results screen.
#include <gtest/gtest.h>

#include "course_run.h"
#include "lab_screens.h"

namespace {

using e2e::cell_colour;
using e2e::CourseRun;
using e2e::kEnter;
using e2e::Screen;

const std::string kF4 = e2e::function_key(4);
constexpr int kKeysRanOut = 124;
const std::string kToTheLab = "2" + kEnter + "2" + kEnter + kEnter;  // labs menu, introduction
const std::string kNextNumber = "PRESS ENTER TO SEE THE NEXT NUMBER.";

std::string replies(const std::string& three) {
  std::string keys;
  for (char c : three) keys += std::string(1, c) + kEnter;
  return keys;
}

// A reply and its verdict under a column: the reply in colour 2 on row 18, R or W on row 20.
void expect_verdict(const Screen& s, int column, const std::string& reply, const std::string& rw) {
  EXPECT_EQ(s.characters(18, column, column), reply) << "column " << column;
  EXPECT_EQ(cell_colour(s, 18, column), 2) << "column " << column;
  EXPECT_EQ(s.characters(20, column, column), rw) << "column " << column;
  EXPECT_EQ(cell_colour(s, 20, column), rw == "R" ? 1 : 2) << "column " << column;
}

// The fill points of the three boxes, on dot row 104 and in the middle of the box.
const int kFillColumns[] = {125, 197, 263};
void expect_filled(const Screen& s, int box, int colour) {
  EXPECT_EQ(s.dot(104, kFillColumns[box]), colour) << "box " << box + 1;
  EXPECT_EQ(s.dot(92, kFillColumns[box] + 20), colour) << "box " << box + 1;
}

// Set 1's first seven numbers, answered so that every column sees a right yes, a right no, a
// wrong yes and a wrong no; then F4 at the pause before the eighth.
class PowersLab : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    course_ = new CourseRun;
    std::string keys = kToTheLab;
    keys += replies("YYY") + kEnter;  // 64: square of 8, cube of 4, 2 to the 6th
    keys += replies("NYY") + kEnter;  // 50: none of them
    keys += replies("YNN") + kEnter;  // 27: cube of 3
    keys += replies("NNY") + kEnter;  // 1024: square of 32, 2 to the 10th
    keys += replies("YNN") + kEnter;  // 81: square of 9
    keys += replies("NYY") + kEnter;  // 343: cube of 7
    keys += replies("NNN") + kF4;     // 128: 2 to the 7th
    status_ = course_->tutor(keys);
  }
  static void TearDownTestSuite() { delete course_; }
  // The screen at the pause after the n-th number (1, 2, ...).
  static const Screen& after_number(int n) {
    int at = -1;
    for (int k = 0; k < n && (k == 0 || at >= 0); ++k) at = course_->find(kNextNumber, at + 1);
    static const Screen none{{"<no such pause>"}};
    return at < 0 ? none : course_->screens()[at];
  }
  static CourseRun* course_;
  static int status_;
};
CourseRun* PowersLab::course_ = nullptr;
int PowersLab::status_ = 0;

TEST_F(PowersLab, RightYesShowsTheBaseWithItsRaisedExponent) {
  ASSERT_EQ(status_, kKeysRanOut) << course_->folder().output();
  const Screen& s = after_number(1);
  EXPECT_EQ(s.characters(7, 3, 11), "IS 64   A");
  EXPECT_EQ(s.characters(12, 17, 17), "8");
  EXPECT_EQ(cell_colour(s, 12, 17), 1);
  EXPECT_EQ(s.dot(93, 18 * 8 + 2), 1);  // a raised 2 in the next column
  EXPECT_EQ(s.characters(12, 26, 26), "4");
  EXPECT_EQ(s.dot(92, 27 * 8 + 2), 1);  // a raised 3
  EXPECT_EQ(s.characters(12, 34, 34), "2");
  EXPECT_EQ(s.dot(92, 35 * 8 + 3), 1);  // a raised 6
  EXPECT_EQ(s.dot(92, 35 * 8 + 5), 1);
  for (int column : {17, 26, 34}) expect_verdict(s, column, "Y", "R");

  const Screen& nine = after_number(5);
  EXPECT_EQ(nine.characters(7, 3, 11), "IS 81   A");
  EXPECT_EQ(nine.characters(12, 17, 17), "9");
  EXPECT_EQ(cell_colour(nine, 12, 17), 1);
  const Screen& seven = after_number(6);
  EXPECT_EQ(seven.characters(12, 26, 26), "7");
  EXPECT_EQ(seven.dot(92, 27 * 8 + 2), 1);
}

TEST_F(PowersLab, NoAndWrongYesFillTheBoxInTheColourOfTheVerdict) {
  const Screen& s = after_number(2);
  EXPECT_EQ(s.characters(7, 3, 11), "IS 50   A");
  expect_filled(s, 0, 1);  // right no
  expect_filled(s, 1, 2);  // wrong yes
  expect_filled(s, 2, 2);
  expect_verdict(s, 17, "N", "R");
  expect_verdict(s, 26, "Y", "W");
  expect_verdict(s, 34, "Y", "W");

  const Screen& t = after_number(3);
  EXPECT_EQ(t.characters(7, 3, 11), "IS 27   A");
  expect_filled(t, 0, 2);
  expect_filled(t, 2, 1);
  expect_verdict(t, 17, "Y", "W");
  expect_verdict(t, 34, "N", "R");
}

TEST_F(PowersLab, WrongNoShowsTheBaseInColourTwo) {
  const Screen& s = after_number(3);
  EXPECT_EQ(s.characters(12, 26, 26), "3");
  EXPECT_EQ(cell_colour(s, 12, 26), 2);
  EXPECT_EQ(s.dot(92, 27 * 8 + 2), 2);
  expect_verdict(s, 26, "N", "W");

  const Screen& t = after_number(7);
  EXPECT_EQ(t.characters(7, 3, 11), "IS 128  A");
  EXPECT_EQ(t.characters(12, 34, 34), "2");
  EXPECT_EQ(cell_colour(t, 12, 34), 2);
  EXPECT_EQ(t.dot(92, 35 * 8 + 2), 2);  // a raised 7
  EXPECT_EQ(t.dot(92, 35 * 8 + 5), 2);
  expect_verdict(t, 34, "N", "W");
}

TEST_F(PowersLab, TwoDigitBaseAndTheExponentTen) {
  const Screen& s = after_number(4);
  EXPECT_EQ(s.characters(7, 3, 11), "IS 1024 A");
  EXPECT_EQ(s.characters(12, 16, 17), "32");  // one column to the left, wrong no
  EXPECT_EQ(cell_colour(s, 12, 16), 2);
  EXPECT_EQ(s.dot(93, 18 * 8 + 2), 2);
  expect_filled(s, 1, 1);
  EXPECT_EQ(s.characters(12, 33, 33), "2");  // the base moves left for the two digits
  EXPECT_EQ(cell_colour(s, 12, 33), 1);
  EXPECT_EQ(s.dot(93, 34 * 8 + 3), 1);  // raised 1
  EXPECT_EQ(s.dot(92, 35 * 8 + 3), 1);  // raised 0
  EXPECT_EQ(s.dot(95, 35 * 8 + 5), 1);
  expect_verdict(s, 17, "N", "W");
  expect_verdict(s, 26, "N", "R");
  expect_verdict(s, 34, "Y", "R");
}

TEST_F(PowersLab, ResultsCountEachColumnAfterF4) {
  const Screen& s = course_->screens().back();
  EXPECT_EQ(s.characters(1, 10, 29), "This is how you did:");
  EXPECT_EQ(s.characters(5, 13, 19), "PERFECT");
  EXPECT_EQ(s.characters(10, 2, 10), "QUESTIONS");
  const char* counts[3][3] = {{"7", "7", "7"}, {"5", "5", "4"}, {"2", "2", "3"}};
  const int rows[] = {10, 14, 18}, columns[] = {15, 25, 35};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(s.characters(rows[r], columns[c], columns[c] + 1), std::string(counts[r][c]) + " ")
          << "row " << rows[r] << " column " << columns[c];
      EXPECT_EQ(cell_colour(s, rows[r], columns[c]), 1);
    }
  EXPECT_EQ(s.dot(125, 100), 3);  // the grid
  EXPECT_EQ(s.row(24), "                   PRESS F4 TO EXIT.");
}

TEST(PowersLabRun, F4AtTheFirstQuestionGivesZeroCountsThenTheLabsMenu) {
  CourseRun course;
  ASSERT_EQ(course.tutor(kToTheLab + kF4 + kEnter), kKeysRanOut) << course.folder().output();
  int results = course.find("This is how you did:");
  ASSERT_GE(results, 0);
  const Screen& s = course.screens()[results];
  for (int row : {10, 14, 18})
    for (int column : {15, 25, 35}) EXPECT_EQ(s.characters(row, column, column), "0");
  EXPECT_TRUE(course.screens().back().contains("MATHEMATICS LABS"));
}

TEST(PowersLabRun, AnotherReplyThanYOrNIsAskedAgain) {
  CourseRun course;
  ASSERT_EQ(course.tutor(kToTheLab + "Q" + kEnter + "Y" + kEnter), kKeysRanOut);
  int typed = -1;
  for (int i = 0; i < static_cast<int>(course.screens().size()); ++i)
    if (course.screens()[i].characters(12, 17, 17) == "Q") typed = i;
  ASSERT_GE(typed, 0);
  ASSERT_LT(typed + 1, static_cast<int>(course.screens().size()));
  const Screen& again = course.screens()[typed + 1];
  EXPECT_EQ(again.characters(12, 17, 17), " ");
  EXPECT_EQ(cell_colour(again, 14, 17), 3);      // the pointer stays under the first column
  EXPECT_EQ(again.characters(20, 17, 17), " ");  // no verdict yet
  const Screen& answered = course.screens().back();
  EXPECT_EQ(answered.characters(20, 17, 17), "R");
  EXPECT_EQ(cell_colour(answered, 14, 17), 0);
  EXPECT_EQ(cell_colour(answered, 14, 26), 3);  // the pointer under the next column
}

}  // namespace
