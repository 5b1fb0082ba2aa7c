// tutor end to end: the main menu, the hand-off to the modules on drive B, and the practice test,
// driven by key scripts through pchost and read from the snapshots.
#include <gtest/gtest.h>

#include "course_run.h"
#include "practice_keys.h"

namespace {

using e2e::CourseRun;
using e2e::kEnter;
using e2e::repeat;
using e2e::whole_practice_test;

const std::string kF4 = e2e::function_key(4), kF10 = e2e::function_key(10);
constexpr int kKeysRanOut = 124;

// The main menu as it first appears, waiting for the choice on row 23.
TEST(TutorMenu, DrawsTitleMenuAreaAndFrames) {
  CourseRun course;
  ASSERT_EQ(course.tutor(""), kKeysRanOut) << course.folder().output();
  ASSERT_FALSE(course.screens().empty());
  const e2e::Screen& menu = course.screens().back();
  EXPECT_EQ(menu.header(), "mode 3 palette 0 cursor 23 0 shown");
  EXPECT_EQ(menu.row(1), repeat(" ", 16) + "PRACTICING TO TAKE THE VEK GENERAL TEST -- NO. 4");
  EXPECT_EQ(menu.attributes(1, 16, 17), "7474");  // red on white
  EXPECT_EQ(menu.characters(2, 16, 63), repeat("-", 48));
  EXPECT_EQ(menu.attributes(2, 16, 16), "71");
  EXPECT_EQ(menu.characters(3, 34, 42), "MAIN MENU");
  // The menu area: rows 6 to 15, columns 19 to 61 on blue, the rest of the screen on white.
  EXPECT_EQ(menu.attributes(6, 18, 62), "70" + repeat("10", 43) + "70");
  EXPECT_EQ(menu.attributes(14, 19, 61), repeat("10", 43));  // a blank line of the frame
  EXPECT_EQ(menu.attributes(16, 19, 19), "70");
  // Frame 371 inside it, white on blue with the options' names in light red.
  EXPECT_EQ(menu.characters(7, 20, 38), " 1   Practice Test ");
  EXPECT_EQ(menu.attributes(7, 24, 25), "171c");
  EXPECT_EQ(menu.characters(15, 20, 40), " 5   Analytical Modul");
  // Frame 372, blue on white, below the menu area.
  EXPECT_NE(menu.row(18).find("Type the number of your choice"), std::string::npos);
  EXPECT_EQ(menu.attributes(18, 1, 2), "7171");
}

TEST(TutorMenu, RefusesAChoiceOutsideOneToFive) {
  CourseRun course;
  ASSERT_EQ(course.tutor("7" + kEnter), kKeysRanOut);
  const e2e::Screen& refused = course.screens().back();
  EXPECT_EQ(refused.characters(23, 44, 59), "INVALID RESPONSE");
  EXPECT_EQ(refused.characters(23, 0, 0), "7");
}

// Options 3, 4 and 5 end tutor with their number when drive B holds the module's file.
TEST(TutorMenu, HandsAModuleOverThroughTheExitStatus) {
  for (int option : {3, 4, 5}) {
    CourseRun course;
    std::string drive = course.drive_b({"VEK1.EXE", "VEK2.EXE", "VEK3.EXE"});
    EXPECT_EQ(course.tutor(std::to_string(option) + kEnter, {drive}), option)
        << course.folder().output();
    EXPECT_EQ(course.last().header().substr(0, 6), "mode 3");
  }
}

// Without the module's file: the insert-disk prompt; ENTER tries again; F10 goes back to the
// menu, which is drawn anew.
TEST(TutorMenu, AsksForTheDiskUntilItIsThereOrF10) {
  CourseRun course;
  std::string drive = course.drive_b({"VEK1.EXE"});
  ASSERT_EQ(course.tutor("5" + kEnter + kEnter + kF10, {drive}), kKeysRanOut);
  const std::string prompt = "Please insert appropriate disk in drive b:  Then press ENTER.";
  int first = course.find(prompt);
  ASSERT_GE(first, 0);
  EXPECT_EQ(course.screens()[first].row(7), "     " + prompt);
  EXPECT_GE(course.find(prompt, first + 1), 0) << "ENTER asks again";
  const e2e::Screen& menu = course.screens().back();
  EXPECT_EQ(menu.characters(3, 34, 42), "MAIN MENU");
  EXPECT_FALSE(menu.contains("Please insert"));

  // With the file there after all, the same choice ends with its number.
  CourseRun present;
  std::string full = present.drive_b({"VEK3.EXE"});
  EXPECT_EQ(present.tutor("5" + kEnter, {full}), 5);
}

class PracticeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    course_ = new CourseRun;
    status_ = course_->tutor(whole_practice_test());
  }
  static void TearDownTestSuite() { delete course_; }
  static CourseRun* course_;
  static int status_;
};
CourseRun* PracticeTest::course_ = nullptr;
int PracticeTest::status_ = 0;

TEST_F(PracticeTest, EndsWithTheScoreTableAndReturnsToTheMenu) {
  ASSERT_EQ(status_, kKeysRanOut) << course_->folder().output();
  int table = course_->find("|   Correct   |   Incorrect   |    Total   |");
  ASSERT_GE(table, 0);
  const e2e::Screen& scores = course_->screens()[table];
  EXPECT_EQ(scores.characters(11, 20, 63), "|      18     |       6       |     24     |");
  EXPECT_EQ(scores.attributes(11, 27, 28), "0f0f");
  EXPECT_EQ(scores.attributes(9, 20, 20), "0c");
  EXPECT_EQ(course_->screens().back().characters(3, 34, 42), "MAIN MENU");
}

TEST_F(PracticeTest, VerdictsNameTheLetterTyped) {
  EXPECT_EQ(course_->at("Your answer  E").row(21), "          Your answer  E is correct.");
  EXPECT_EQ(course_->at("is incorrect").row(21), "          Your answer A is incorrect.");
}

// Questions 1 to 10: the general explanation in the upper box, the chosen letter's in the lower.
TEST_F(PracticeTest, ExplainsTheChoiceOfTheFirstTenInTwoBoxes) {
  const e2e::Screen& first = course_->at("Question 1.");
  EXPECT_NE(first.row(2).find("ENLARGE means to make larger"), std::string::npos);
  EXPECT_NE(first.row(15).find("(A) expand means to make larger"), std::string::npos);
  EXPECT_EQ(first.attributes(2, 5, 6), "171c");  // white on blue, the heading in light red
  EXPECT_EQ(first.attributes(15, 5, 5), "70");   // black on white
  EXPECT_EQ(first.attributes(0, 3, 4), "6666");  // the brown border
  EXPECT_EQ(first.attributes(12, 76, 76), "66");

  const e2e::Screen& fifth = course_->at("Question 5.");  // frame 455 above, 457 below
  EXPECT_NE(fifth.row(15).find("(B) dull is not praise"), std::string::npos);
}

TEST_F(PracticeTest, ShowsTheGraphsAndAgainOnASpace) {
  int first = course_->find("Questions 15-18 refer to the above graphs.");
  ASSERT_GE(first, 0);
  const e2e::Screen& graphs = course_->screens()[first];
  EXPECT_EQ(graphs.header().substr(0, 6), "mode 6");
  EXPECT_EQ(graphs.dot(40, 40), 1);  // the scale line of graph I
  EXPECT_GE(course_->find("Questions 15-18 refer to the above graphs.",
                          course_->find("16. Use graph II")),
            0);
}

TEST_F(PracticeTest, ExplainsQuestionNineteenOnTheGraphicsScreen) {
  const e2e::Screen& explanation = course_->at("In a right triangle, the squares");
  EXPECT_EQ(explanation.header().substr(0, 6), "mode 6");
  // The right-angle mark of the drawn triangle: its corner at dot (78, 284).
  EXPECT_EQ(explanation.dot(78, 284), 1);
  EXPECT_EQ(explanation.dot(74, 278), 1);
}

// Question 23: after a wrong answer, each letter typed shows that choice's explanation.
TEST_F(PracticeTest, BrowsesTheChoicesOfQuestionTwentyThree) {
  int general = course_->find("Question 23.");
  ASSERT_GE(general, 0);
  int c = course_->find("(C) L gives a talk on Thursday.", general);
  int a = course_->find("(A) F gives a talk on Thursday.", c);
  EXPECT_GT(c, general);
  EXPECT_GT(a, c);
  // F10 before the C is refused: it shows no choice of its own (U held the wrong answer A).
  EXPECT_EQ(course_->find("(A) F gives a talk on Thursday.", general), a);
  EXPECT_GE(course_->find("24. If L gives a talk on Friday", a), 0);
}

// F4 leaves the practice test at a question and at a pause; entering again starts at question 1
// with both counts at 0.
TEST(PracticeLeaving, F4AtAQuestionAndAtAPause) {
  CourseRun course;
  std::string keys = "1" + kEnter + kF4 +                 // F4 at question 1
                     "1" + kEnter + "B" + kEnter + kF4 +  // right, then F4 at the pause
                     "1" + kEnter + repeat("A" + kEnter + kEnter, 1);
  ASSERT_EQ(course.tutor(keys), kKeysRanOut);
  int menu_again = course.find("MAIN MENU", course.find("1.  Choose the word"));
  ASSERT_GE(menu_again, 0);
  int second_pass = course.find("1.  Choose the word", menu_again);
  ASSERT_GE(second_pass, 0);
  EXPECT_GE(course.find("Your answer  B is correct.", second_pass), 0);
  int third_pass = course.find("1.  Choose the word", course.find("MAIN MENU", second_pass + 1));
  EXPECT_GT(third_pass, second_pass);
  EXPECT_FALSE(course.screens().back().contains("Correct   |"));
}

// F10 at an answer prompt is refused as at question 1: the previous answer is not judged again.
TEST(PracticeLeaving, F10AtAnAnswerPromptIsNotAnAnswer) {
  CourseRun course;
  ASSERT_EQ(course.tutor("1" + kEnter + "B" + kEnter + kEnter + kF10), kKeysRanOut);
  const e2e::Screen& still = course.screens().back();
  EXPECT_TRUE(still.contains("2.  Choose the word"));
  EXPECT_FALSE(still.contains("Your answer"));
  EXPECT_EQ(still.header(), "mode 3 palette 0 cursor 23 0 shown");  // asked again
}

// A space is the graphs' key only at questions 15 to 18: elsewhere it is refused.
TEST(PracticeLeaving, SpaceIsRefusedOutsideTheGraphQuestions) {
  CourseRun course;
  ASSERT_EQ(course.tutor("1" + kEnter + " " + kEnter), kKeysRanOut);
  const e2e::Screen& still = course.screens().back();
  EXPECT_TRUE(still.contains("1.  Choose the word"));
  EXPECT_FALSE(still.contains("Your answer"));
}

}  // namespace
