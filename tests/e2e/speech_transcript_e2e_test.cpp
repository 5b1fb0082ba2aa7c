// What speech says through a whole practice test, the labs and the introduction, read from
// pchost's --speech-log: every question, choice, prompt and piece of feedback is said, sentences
// that run over rows are said whole, and nothing that only draws (box characters) is said.
//
// Each run's phrases are a table, the figures' descriptions among them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "course_run.h"
#include "practice_keys.h"

namespace {

using e2e::CourseRun;
using e2e::kEnter;
using e2e::repeat;

const std::string kF4 = e2e::function_key(4);
const std::string kRepeatScreen = "\x12", kRepeatLast = "\x0c", kReadLine = "\x0b";
constexpr int kKeysRanOut = 124;

// A run's transcript: one utterance a line, emphasis marks taken out.
struct Transcript {
  std::vector<std::string> lines;
  std::string all;  // the lines joined by newlines

  bool said(const std::string& phrase) const { return all.find(phrase) != std::string::npos; }
  int count(const std::string& phrase) const {
    int n = 0;
    for (std::size_t at = all.find(phrase); at != std::string::npos; at = all.find(phrase, at + 1))
      ++n;
    return n;
  }
};

Transcript spoken(CourseRun& course, const std::string& keys,
                  const std::vector<std::string>& command = {"tutor", "TUTOR"},
                  int status = kKeysRanOut) {
  EXPECT_EQ(course.run(keys, command, {"--speech-log=speech.txt"}), status)
      << course.folder().output();
  Transcript t;
  std::istringstream in(e2e::read(course.folder() / "speech.txt"));
  for (std::string line; std::getline(in, line);) {
    std::string plain;
    for (char c : line)
      if (c != '*') plain += c;
    t.lines.push_back(plain);
    t.all += plain + '\n';
  }
  return t;
}

// What every transcript keeps to: nothing that draws, no sentence cut where a row ends.
void expect_readable(const Transcript& t) {
  for (const std::string& line : t.lines) {
    for (std::size_t i = 0; i + 2 < line.size(); ++i) {
      // Box drawing and block elements are U+2500 to U+259F: E2 94 80 to E2 96 9F in UTF-8.
      unsigned char a = line[i], b = line[i + 1];
      EXPECT_FALSE(a == 0xE2 && b >= 0x94 && b <= 0x96) << "a box character in: " << line;
    }
    EXPECT_EQ(line.find("---"), std::string::npos) << line;
    EXPECT_EQ(line.find('|'), std::string::npos) << line;
  }
}

void expect_said(const Transcript& t, const std::vector<std::string>& phrases) {
  for (const std::string& phrase : phrases) EXPECT_TRUE(t.said(phrase)) << "not said: " << phrase;
}

class PracticeTranscript : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    course_ = new CourseRun;
    transcript_ = new Transcript(spoken(*course_, e2e::whole_practice_test()));
  }
  static void TearDownTestSuite() {
    delete transcript_;
    delete course_;
  }
  static CourseRun* course_;
  static Transcript* transcript_;
};
CourseRun* PracticeTranscript::course_ = nullptr;
Transcript* PracticeTranscript::transcript_ = nullptr;

TEST_F(PracticeTranscript, SaysEveryQuestionWithItsFiveChoicesAndTheField) {
  const Transcript& t = *transcript_;
  expect_readable(t);
  for (int n = 1; n <= 24; ++n) {
    std::string number = std::to_string(n) + ". ";
    bool found = false;
    for (const std::string& line : t.lines) {
      if (line.rfind(number, 0) != 0) continue;
      found = true;
      for (const char* choice : {"(A) ", "(B) ", "(C) ", "(D) ", "(E) "})
        EXPECT_NE(line.find(choice), std::string::npos) << "question " << n << ": " << line;
      EXPECT_NE(line.find("Type in your answer and press ENTER. "), std::string::npos) << line;
      EXPECT_NE(line.find("answer: up to 2 characters, then ENTER."), std::string::npos) << line;
      break;
    }
    EXPECT_TRUE(found) << "question " << n << " is never said";
  }
}

TEST_F(PracticeTranscript, SaysTheAnswersFeedbackExplanationsGraphsAndScores) {
  const Transcript& t = *transcript_;
  expect_said(t, {
                     // Sentences that run over two rows of the screen, said whole.
                     "most nearly opposite in meaning to the word in capital letters.",
                     "Its opposite is a word that means to make smaller.",
                     "Watch for choices that are close in meaning to the capitalized word: they "
                     "are traps.",
                     "the relationship of the pair in capital letters.",
                     "Although the critics praised the play's blank dialogue",
                     // Feedback and explanations.
                     "Your answer A is incorrect. Press E for an explanation or press ENTER to "
                     "continue.",
                     "Your answer E is correct. Press ENTER to continue.",
                     "Question 1. ENLARGE means to make larger.",
                     "Question 14. Let Ben's age now be b.",
                     "Question 19. In a right triangle",
                     "(C) L gives a talk on Thursday. This must be true",
                     "(A) F gives a talk on Thursday. This cannot be true.",
                     // The graphs, the reading passage, the score table.
                     "Questions 15-18 refer to the above graphs. Press ENTER to continue.",
                     "Press space bar to see the graph again.",
                     "Questions 21 and 22 are based on this passage.",
                     "Correct, Incorrect, Total. 18, 6, 24. Press ENTER.",
                     // The keys typed and refused.
                     "\nA.\n",
                     "\nE.\n",
                     "not accepted.",
                     // The figures, told beside the screen.
                     "The figure: triangle ABC, with B at the top, A at the lower left and C at "
                     "the lower right.",
                     "Four graphs, one in each quarter of the screen.",
                     "Graph III, BOOKS SOLD (HUNDREDS), is a bar graph with a scale from 0 to 8",
                     "The figure: a right triangle with the right angle at C, the lower right "
                     "corner.",
                 });
  EXPECT_EQ(t.count("Questions 15-18 refer to the above graphs."), 2) << "shown twice";
  EXPECT_FALSE(t.said("meaning.\nto the word")) << "a sentence split at the row's end";
}

TEST(LabsTranscript, SaysTheMenusAndOneLabOfEachKind) {
  const std::string labs = "2" + kEnter, geometry = "1" + kEnter;
  const struct {
    const char* name;
    std::string keys;
    std::vector<std::string> phrases;
  } runs[] = {
      {"the labs menu",
       labs + "0" + kEnter + "4" + kEnter,
       {"MATHEMATICS LABS. In these labs you try out ideas of the test's mathematics questions on "
        "the screen",
        "1 Lines, angles and triangles. 2 Number powers. 3 Inequalities. 4 Return to the main "
        "menu.",
        "one digit, then ENTER.", "\n0.\n", "not accepted."}},
      {"adding to both sides",
       labs + "3" + kEnter + "1" + kEnter + "9" + kEnter + "10" + kEnter + repeat(kEnter, 22),
       {"INEQUALITIES. What happens to an inequality such as X is less than Y when you add the "
        "same "
        "number to both sides",
        "ENTER AN INTEGER VALUE FOR X BETWEEN 1 AND 9.",
        "ENTER AN INTEGER VALUE FOR Y BETWEEN X AND 10.", "a number of up to 2 digits, then ENTER.",
        "9 plus 10 is less than 10 plus 10.",
        "9 plus negative 10 is less than 10 plus negative 10.", "PRESS ENTER TO CONTINUE.",
        "The bar of X rises from 0 to 9.",
        "The bar of X ends at 19, that is 9 plus 10, and the bar of Y ends at 20, that is 10 plus "
        "10."}},
      {"an angles lab",
       labs + geometry + "1" + kEnter + repeat(kEnter, 2) + repeat(e2e::kLeft, 2) + kF4,
       {"LINES, ANGLES AND TRIANGLES. 1 Intersecting lines. 2 Parallel lines and a transversal.",
        "When two lines cross at right angles, each of the four angles is 90 degrees.",
        "Together they make a straight line: x plus y equals 180.",
        "Move intersecting line with arrow keys.", "x equals 130 y equals 50 x plus y equals 180.",
        "Above the level line, the angle x, 130 degrees, lies right of the moving line and the "
        "angle y, 50 degrees, left of it."}},
      {"the triangles lab",
       labs + geometry + "4" + kEnter + repeat(kEnter, 18),
       {"The Pythagorean theorem says that",
        // The text beside the figure read whole, the figure's values after it.
        "Multiply each side by 2: legs of 6 and 8 give a hypotenuse of 10. x equals 6 y equals 8 h "
        "equals 10.",
        "The longer leg y, across from the 60 degree angle, is x times root 3.",
        "Half of a square, cut along its diagonal, is a 45-45-90 triangle.",
        "the leg y upright on the left, 4 long, the leg x along the bottom, 3 long, and the "
        "hypotenuse h, 5 long",
        "The angles at the top and at the lower right are 45 degrees each."}},
      {"the powers lab",
       labs + "2" + kEnter + kEnter + "Y" + kEnter + "N" + kEnter + "Y" + kEnter + kEnter + kF4,
       {"A number is a perfect square when it is a whole number times itself",
        "PRESS Y OR N AND PRESS ENTER.", "one character, then ENTER.",
        "PRESS ENTER TO SEE THE NEXT NUMBER.",
        // A table's headings, two rows each, read down their columns.
        "PERFECT SQUARE. PERFECT CUBE. POWER OF 2.",
        "Under each number stand three boxes in a row, one under each heading",
        "The pointer is under the first box, perfect square."}},
  };
  for (const auto& run : runs) {
    CourseRun course;
    Transcript t = spoken(course, run.keys);
    SCOPED_TRACE(run.name);
    expect_readable(t);
    expect_said(t, run.phrases);
  }
}

TEST(IntroTranscript, SaysBothPagesAndTheirPrompt) {
  CourseRun course;
  Transcript t = spoken(course, kEnter + kEnter, {"intro", "INTRO"}, 1);
  expect_readable(t);
  expect_said(
      t, {"This course prepares you for the three parts of the test: verbal, quantitative "
          "and analytical questions.",
          "Read it carefully before you begin. Press ENTER.",
          "Type the letter of your answer (A to E) and press ENTER.", "Now press ENTER to begin.",
          "The title picture, in a double frame of cyan and magenta."});
  EXPECT_GE(t.lines.size(), 2u);
}

// The speech keys in a key script are the host's: they repeat, and the program never gets them.
TEST(SpeechKeys, RepeatTheScreenTheLastWordsAndTheLineWithoutReachingTheProgram) {
  CourseRun course;
  Transcript t = spoken(course, kRepeatScreen + kRepeatLast + "1" + kReadLine + kEnter);
  ASSERT_GE(t.lines.size(), 6u) << t.all;
  EXPECT_EQ(t.lines[1], t.lines[0]) << "the whole screen again";
  EXPECT_EQ(t.lines[2], t.lines[1]) << "the last words again";
  EXPECT_EQ(t.lines[3], "1.") << "the key echoed";
  EXPECT_EQ(t.lines[4], "1.") << "the cursor's line, the answer typed so far";
  EXPECT_EQ(t.lines[5].rfind("1. Choose the word that is most nearly opposite", 0), 0u)
      << "the menu took the 1 and nothing else: " << t.lines[5];
}

// Without speech nothing listens: the same keys give the same screens as before.
TEST(SpeechLog, ChangesNothingTheProgramDoes) {
  CourseRun with, without;
  const std::string keys = "1" + kEnter + "A" + kEnter + kEnter;
  ASSERT_EQ(with.tutor(keys, {"--speech-log=speech.txt"}), kKeysRanOut);
  ASSERT_EQ(without.tutor(keys), kKeysRanOut);
  ASSERT_EQ(with.screens().size(), without.screens().size());
  for (std::size_t i = 0; i < with.screens().size(); ++i)
    EXPECT_EQ(with.screens()[i].lines, without.screens()[i].lines) << "snapshot " << i + 1;
}

}  // namespace
