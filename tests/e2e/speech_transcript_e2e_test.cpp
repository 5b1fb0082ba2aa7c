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
// The three keys that make the host speak again. Each is a single control byte, so a script can
// set it between ordinary keys by plain concatenation.
const std::string kRepeatScreen = "\x12", kRepeatLast = "\x0c", kReadLine = "\x0b";
// The status spoken() expects unless told otherwise. Most scripts here stop while the program
// still waits for a key, so the run ends this way and not with a status of the program's own; the
// introduction, which ends by itself, passes 1 instead.
constexpr int kKeysRanOut = 124;

// A run's transcript: one utterance a line, emphasis marks taken out.
struct Transcript {
  // The same text is kept twice: here line by line, for checks on how an utterance begins or on
  // the order of utterances, and in one string for plain searches. spoken() fills both together,
  // and they must stay in step.
  std::vector<std::string> lines;
  // Each line is followed by a newline, the last one included, so a phrase written as "\nA.\n"
  // matches an utterance that is "A." and nothing more. The first line has no newline before it
  // and cannot be matched that way.
  std::string all;  // the lines joined by newlines

  // A phrase without a newline can only match inside one utterance. That is what makes a long
  // phrase proof that its sentence was said whole: were it cut in two, a newline would stand in
  // the middle and the search would fail.
  bool said(const std::string& phrase) const { return all.find(phrase) != std::string::npos; }
  // Counts occurrences, not utterances: a phrase that comes twice in one line counts as two. The
  // search goes on one character after each match, so overlapping matches count as well.
  int count(const std::string& phrase) const {
    int n = 0;
    for (std::size_t at = all.find(phrase); at != std::string::npos; at = all.find(phrase, at + 1))
      ++n;
    return n;
  }
};

// Runs one key script with the speech log on and returns what was said. The log lands in the
// course's folder, so a second call on the same course uses the same file name again; the tests
// here take a new CourseRun for each transcript.
Transcript spoken(CourseRun& course, const std::string& keys,
                  const std::vector<std::string>& command = {"tutor", "TUTOR"},
                  int status = kKeysRanOut) {
  // EXPECT and not ASSERT: an ASSERT returns without a value and does not compile in a function
  // that returns a Transcript. After a wrong status the transcript is still read, and the caller's
  // checks still run.
  EXPECT_EQ(course.run(keys, command, {"--speech-log=speech.txt"}), status)
      << course.folder().output();
  Transcript t;
  std::istringstream in(e2e::read(course.folder() / "speech.txt"));
  for (std::string line; std::getline(in, line);) {
    // Each asterisk goes, wherever it stands, so that a mark around a word cannot break a phrase:
    // "*ENLARGE* means" is searched as "ENLARGE means". Expected phrases must therefore be written
    // without asterisks.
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
    // The bound is written i + 2 < size() because size() is unsigned: for a line of one byte,
    // size() - 2 would wrap to a huge number and the loop would read past the end.
    for (std::size_t i = 0; i + 2 < line.size(); ++i) {
      // Box drawing and block elements are U+2500 to U+259F: E2 94 80 to E2 96 9F in UTF-8.
      unsigned char a = line[i], b = line[i + 1];
      // The bytes were taken as unsigned char because a plain char may be signed, and 0xE2 would
      // then be negative and never equal. The first two bytes decide; the third is not looked at.
      EXPECT_FALSE(a == 0xE2 && b >= 0x94 && b <= 0x96) << "a box character in: " << line;
    }
    // Three hyphens in a row are taken for a drawn rule. Single hyphens must pass, since the text
    // has them: "Questions 15-18", "3 - 4 - 5 TRIANGLE".
    EXPECT_EQ(line.find("---"), std::string::npos) << line;
    EXPECT_EQ(line.find('|'), std::string::npos) << line;
  }
}

// Checks presence only, not order. EXPECT lets one run list all the phrases that are missing
// instead of stopping at the first.
void expect_said(const Transcript& t, const std::vector<std::string>& phrases) {
  for (const std::string& phrase : phrases) EXPECT_TRUE(t.said(phrase)) << "not said: " << phrase;
}

// The whole practice test is run once and its transcript shared by the tests of this suite. They
// only read it through a const reference, so they can run in any order or alone.
class PracticeTranscript : public ::testing::Test {
 protected:
  // As the student starts the course: the character table first, so that the graphics screens
  // show the powers (question 19's explanation).
  static void SetUpTestSuite() {
    course_ = new CourseRun;
    // A batch file is what lets two programs run in one start, chrtab before tutor. Its lines end
    // in CR LF, as DOS text files do.
    e2e::write(course_->folder() / "PRACT.BAT", "@ECHO OFF\r\nchrtab\r\ntutor TUTOR\r\n");
    // Needs course_ and the batch file to exist already. The command given here replaces the
    // default one, while the expected status stays kKeysRanOut.
    transcript_ = new Transcript(spoken(*course_, e2e::whole_practice_test(), {"PRACT.BAT"}));
  }
  static void TearDownTestSuite() {
    delete transcript_;
    delete course_;
  }
  // Static because GoogleTest makes a new fixture object for each test and calls SetUpTestSuite()
  // without one; ordinary members would be lost between the tests.
  static CourseRun* course_;
  static Transcript* transcript_;
};
CourseRun* PracticeTranscript::course_ = nullptr;
Transcript* PracticeTranscript::transcript_ = nullptr;

TEST_F(PracticeTranscript, SaysEveryQuestionWithItsFiveChoicesAndTheField) {
  const Transcript& t = *transcript_;
  expect_readable(t);
  for (int n = 1; n <= 24; ++n) {
    // The full stop and the blank keep other lines out: "1. " is not the start of "11. ", nor of
    // the echo of a typed 1, which is said as "1." with nothing after it.
    std::string number = std::to_string(n) + ". ";
    bool found = false;
    for (const std::string& line : t.lines) {
      // rfind() with position 0 looks at the start of the line only, so it asks "does the line
      // begin with the number" and does not search the rest.
      if (line.rfind(number, 0) != 0) continue;
      found = true;
      // All five choices must be in the same utterance as the question, and so must the prompt and
      // the field below.
      for (const char* choice : {"(A) ", "(B) ", "(C) ", "(D) ", "(E) "})
        EXPECT_NE(line.find(choice), std::string::npos) << "question " << n << ": " << line;
      EXPECT_NE(line.find("Type in your answer and press ENTER. "), std::string::npos) << line;
      EXPECT_NE(line.find("answer: up to 2 characters, then ENTER."), std::string::npos) << line;
      // Only the first utterance that begins with the number is judged. Without the break, any
      // later one with the same beginning would have to hold the choices and the prompt too.
      break;
    }
    EXPECT_TRUE(found) << "question " << n << " is never said";
  }
}

TEST_F(PracticeTranscript, SaysTheAnswersFeedbackExplanationsGraphsAndScores) {
  const Transcript& t = *transcript_;
  // The phrases with a newline at both ends ask for an utterance of just that letter. A bare "A."
  // would prove nothing, since it could be the end of some other sentence.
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
  // said() would pass after one showing; the count shows that the graphs' screen is spoken again
  // when the student goes back to it, and not a third time.
  EXPECT_EQ(t.count("Questions 15-18 refer to the above graphs."), 2) << "shown twice";
  // The newline in the phrase stands for the end of an utterance, so this matches only if the
  // question were closed after "meaning" and went on as a new utterance.
  EXPECT_FALSE(t.said("meaning.\nto the word")) << "a sentence split at the row's end";
}

// The line said for question n: the one that begins with its number.
std::string question_line(const Transcript& t, int n) {
  // Finds the line in the same way as the test of the five choices above, and the first match
  // wins.
  const std::string number = std::to_string(n) + ". ";
  for (const std::string& line : t.lines)
    if (line.rfind(number, 0) == 0) return line;
  // An empty line makes each search for a phrase fail, so a question that was never said is
  // reported by the caller with its number.
  return {};
}

// For every question, the words a student needs to tell the right answer from the others: the
// signs said as words, the figures' and graphs' values, the blanks and ratios.
TEST_F(PracticeTranscript, SaysTheWordsThatDecideEachQuestion) {
  const Transcript& t = *transcript_;
  // Indexed by question number; the empty first entry stands for 0, so that deciding[1] belongs to
  // question 1. Entries must stay in order and reach 24, because the loop below uses [] and that
  // does not check the range.
  const std::vector<std::vector<std::string>> deciding = {
      {},
      {"ENLARGE: (A) expand. (B) diminish."},
      {"FRUGAL: (A) thrifty.", "(E) extravagant."},
      {"BIRD is to NEST as (A) bee is to hive. (B) dog is to bone."},
      {"THERMOMETER is to TEMPERATURE as (A) ruler is to inch. (B) scale is to weight."},
      {"praised the play's blank dialogue, they found its plot blank: they could guess",
       "(A) witty blank predictable. (B) dull blank exciting."},
      {"conclusions were blank; no other laboratory"},
      {"(A) F, K, J, G, L, H. (B) G, F, J, K, L, H."},
      {"P equals 3 fourths of 40, Q equals 2 thirds of 45.", "(A) P is greater than Q."},
      {"A coat priced at 80 dollars is on sale at 25 percent off",
       "(A) 20 dollars. (B) 55 dollars. (C) 60 dollars."},
      {"If 3x minus 7 equals 11, then x equals. (A) 6. (B) 3. (C) 4 thirds. (D) 12. (E) 18."},
      {"a perimeter of 30 and a length of 9. What is the area of the rectangle?"},
      {"with AD equals 8 and DC equals 10. What is the value of x?",
       "D is a point on the base AC, 8 from A and 10 from C"},
      {"The average (arithmetic mean) of four numbers is 15. Three of the numbers are 10, 12 and "
       "20."},
      {"Ann is 4 years older than Ben. In 3 years the sum of their ages will be 30."},
      {"first exceed 30?", "Its bars: 1983, 20; 1984, 30; 1985, 25; 1986, 40; 1987, 50."},
      {"more than 15 hours worked?",
       "Its points: week 1, 10; week 2, 15; week 3, 15; week 4, 25; week 5, 20; week 6, 30."},
      {"from January through May?",
       "Its bars: January, 4; February, 6; March, 3; April, 5; May, 7."},
      {"from Wednesday to Friday?",
       "Its points: Monday, 40; Tuesday, 45; Wednesday, 35; Thursday, 50; Friday, 55."},
      {"One leg of a right triangle has length 4", "c equals the square root of 52"},
      {"(A) n squared plus 1. (B) n plus 2. (C) 3n. (D) 2n plus 1. (E) n times n times n."},
      {"The passage is mainly concerned with", "(D) how a honeybee tells others where food is."},
      {"the direction of the straight run of the dance shows",
       "(B) the direction of the flowers relative to the sun."},
      {"If H gives a talk on Tuesday, which of the following must be true?"},
      {"If L gives a talk on Friday, who gives the talk on Thursday?"},
  };
  for (int n = 1; n <= 24; ++n) {
    const std::string line = question_line(t, n);
    // The search is in the question's own utterance and not in the whole transcript: words that
    // come only later, in the explanation, do not help a student who has to answer now.
    for (const std::string& words : deciding[n])
      EXPECT_NE(line.find(words), std::string::npos) << "question " << n << ": " << line;
  }
  // The explanations' arithmetic, subtraction and powers included.
  expect_said(t, {"(b plus 3) plus (b plus 7) equals 30. 2b plus 10 equals 30.",
                  "b equals (30 minus 6) divided by 2 equals 12.",
                  "c squared equals 52. Take 16 from both sides: x squared is 36",
                  "Check: 4 squared plus 6 squared equals 16 plus 36 equals 52 equals c squared.",
                  "Choice (E), 48, is 52 minus 4: it forgets to square the 4."});
  // Where a figure splits the lines, its description tells its text in its place, and the
  // labels on the screen are not read as well.
  const std::string q12 = question_line(t, 12);
  // The phrase spans the join between the question and the description, so it checks the place as
  // well as the words. The next one does the same at the join with the choices. The description
  // must give 8, 10 and the area 20: the two triangles have the same height, so x is 20 times 10
  // over 8, which is 25.
  EXPECT_NE(q12.find("What is the value of x? The figure: triangle ABC"), std::string::npos) << q12;
  EXPECT_NE(q12.find("triangle ABD has area 20 and triangle DBC has area x. (A) 16."),
            std::string::npos)
      << q12;
  EXPECT_EQ(q12.find("A, 8, D, 10, C"), std::string::npos) << q12;
  const std::string q19 = question_line(t, 19);
  // Here the figure stands in the middle of the question: the description ends with the 52 and the
  // text goes on at "What is the length". With the leg of 4 these are the numbers needed: 52 minus
  // 16 is 36, so the other leg is 6.
  EXPECT_NE(q19.find("hypotenuse is. c equals the square root of 52: a square root sign stands "
                     "over the 52. What is the length"),
            std::string::npos)
      << q19;
  expect_said(t, {"the square of the hypotenuse: The figure: a right triangle with the right "
                  "angle at C",
                  "is c. Here c is the square root of 52",
                  "Put the new fact in the diagram and follow it. The diagram has a box for each "
                  "day, Monday through Saturday: H is on Tuesday and J on Wednesday",
                  "(C) L gives a talk on Thursday. This must be true"});
  // Labels read off the screen would come as a list with commas. Unlike the check for question 12,
  // these two search the whole transcript, so the explanations' figures are covered as well.
  EXPECT_FALSE(t.said("A, 4, C")) << "the figure's labels are its description's";
  EXPECT_FALSE(t.said("Mon Tue Wed")) << "the diagram's days are its description's";

  // No sign reaches the voice as a sign.
  for (const std::string& line : t.lines)
    for (const char* sign : {" < ", " > ", " = ", " - 7", "3/4", "$8", "²"})
      EXPECT_EQ(line.find(sign), std::string::npos) << sign << " in: " << line;
}

// Every step of the inequality labs says its relation, and the flip of the sign.
TEST(LabsTranscript, SaysTheRelationAtEveryStepOfTheInequalityLabs) {
  // From the main menu to the labs and on to the inequalities; each script adds the number of one
  // lab. The test of the menus below has a shorter labs that stops at the labs menu.
  const std::string labs = "2" + kEnter + "3" + kEnter;
  // The relations follow from the arithmetic. Adding one number to both sides keeps 9 below 10
  // throughout. Multiplying 3 and 5 by a falling factor gives less, then equal at 0, then greater
  // below 0. For x against x squared the order changes at 1 and at 0, where the two are equal: 3
  // is less than 9, 3/4 is greater than 9/16, and negative 2 is less than 4.
  const struct {
    const char* name;
    std::string keys;
    const char* step;                    // how a step's line begins
    std::vector<std::string> relations;  // in the order the steps come
    std::vector<std::string> phrases;
  } runs[] = {
      {"adding to both sides",
       labs + "1" + kEnter + "9" + kEnter + "10" + kEnter + repeat(kEnter, 22),
       "9 plus ",
       {"is less than"},
       {"9 plus 10 is less than 10 plus 10.",
        "9 plus negative 10 is less than 10 plus negative 10.",
        "from negative 15 at the bottom to 20 at the top"}},
      {"multiplying both sides",
       labs + "2" + kEnter + "3" + kEnter + "5" + kEnter + repeat(kEnter, 7),
       "3 times ",
       {"is less than", "equals", "is greater than"},
       {"3 times 3 is less than 5 times 3.", "3 times 0 equals 5 times 0.",
        "3 times negative 1 is greater than 5 times negative 1.",
        "Both sides multiplied by negative 1: the bar of X ends at negative 3"}},
      {"x and x squared",
       labs + "3" + kEnter + repeat(kEnter, 12),
       "x equals ",
       {"is less than", "equals", "is greater than", "equals", "is less than"},
       {"x equals 3, is less than x squared equals 9.",
        "x equals 3 fourths is greater than x squared equals 9 over 16.",
        "x equals negative 2 is less than x squared equals 4.",
        "the left bar shows x equals negative 2 and the right bar shows x squared equals 4."}},
  };
  for (const auto& run : runs) {
    CourseRun course;
    Transcript t = spoken(course, run.keys);
    SCOPED_TRACE(run.name);
    expect_said(t, run.phrases);
    std::vector<std::string> seen;  // the relation of each step, a run of equal ones as one
    int steps = 0;
    for (const std::string& line : t.lines) {
      if (line.rfind(run.step, 0) != 0) continue;
      ++steps;
      // Only the first sentence counts, because the figure's description can follow in the same
      // utterance with an "equals" of its own, as in "the left bar shows x equals negative 2".
      // Without a full stop the whole line is taken.
      const std::string first = line.substr(0, line.find('.'));
      std::string relation;
      // The order matters: "equals" is tried last, since "x equals 3, is less than x squared
      // equals 9" holds it too. In that lab each step begins with "x equals", which only gives the
      // value, so equality counts only when " equals x squared" is there.
      for (const char* r : {"is less than", "is greater than", "equals"})
        if (relation.empty() && first.find(r) != std::string::npos &&
            (std::string(r) != "equals" || first.rfind("x equals", 0) != 0 ||
             first.find(" equals x squared") != std::string::npos))
          relation = r;
      EXPECT_FALSE(relation.empty()) << "no relation in: " << line;
      // Equal neighbours are folded into one: less, less, equals, greater, greater becomes three
      // entries. The test thus fixes the order of the changes but not how many steps lie between
      // them.
      if (seen.empty() || seen.back() != relation) seen.push_back(relation);
    }
    // Needed beside the comparison below: in the adding lab a single step would already give the
    // one relation expected.
    EXPECT_GE(steps, 3);
    EXPECT_EQ(seen, run.relations);
  }
}

// A sign that blinks is said once with its wait; the beep before it refuses nothing.
TEST(LabsTranscript, SaysABlinkingSignOnce) {
  CourseRun course;
  // The same way in as the multiplying lab above, with 3 and 5, and enough ENTERs to pass the
  // factors 0 and negative 1, where the sign changes.
  Transcript t = spoken(course, "2" + kEnter + "3" + kEnter + "2" + kEnter + "3" + kEnter + "5" +
                                    kEnter + repeat(kEnter, 5));
  // Counted, because said() would also pass if the line were spoken again at each blink.
  EXPECT_EQ(t.count("3 times 0 equals 5 times 0."), 1) << t.all;
  EXPECT_EQ(t.count("3 times negative 1 is greater than 5 times negative 1."), 1) << t.all;
  // Each blink has six one-second waits: said once a blink (for 0 and for -1).
  EXPECT_EQ(t.count("a key within 1 second"), 2) << t.all;
  EXPECT_FALSE(t.said("not accepted")) << t.all;
  EXPECT_FALSE(t.said("3 times 0, 5 times 0")) << "the sign's blank phase is no change";
}

TEST(LabsTranscript, SaysTheMenusAndOneLabOfEachKind) {
  const std::string labs = "2" + kEnter, geometry = "1" + kEnter;
  // The scripts also try refused input and moved figures. In the labs menu 0 is typed first and
  // must be echoed and refused before 4 is taken. The angles said must agree: in the exterior
  // angle lab 53 plus 93 is 146, which is w, and the third angle is 180 minus 146, so 34.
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
      {"the parallel lines lab",
       labs + geometry + "2" + kEnter + repeat(kEnter, 3) + repeat(e2e::kLeft, 2) + kF4,
       {"x equals 90 y equals 90 x plus y equals 180.",
        "x equals 119 y equals 61 x plus y equals 180.",
        "the angle x, 119 degrees, lies right of the transversal and the angle y, 61 degrees"}},
      {"the exterior angle lab",
       labs + geometry + "3" + kEnter + kEnter + repeat(e2e::kLeft, 2) + kF4,
       {"So w equals x plus y: the outside angle equals the two inside angles opposite it.",
        "x equals 53, y equals 93, x plus y equals 146, w equals 146.",
        "the angle z at the right corner 34 degrees. Outside the right corner, the angle w is "
        "146 degrees."}},
      {"the triangles lab",
       labs + geometry + "4" + kEnter + repeat(kEnter, 18),
       {"The Pythagorean theorem says that",
        // The text beside the figure read whole, the figure's values after it.
        "3 - 4 - 5 TRIANGLE. A right triangle with the right angle at the lower left",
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
        // The verdict, drawn as graphics text, and the base with its power.
        "Your answer was: Y. Right (R) or Wrong (W): R.", "Your answer was: Y, N.",
        "Right (R) or Wrong (W): R, W.", "squared", "cubed",
        // A table's headings, two rows each, read down their columns.
        "PERFECT SQUARE. PERFECT CUBE. POWER OF 2.",
        "Under each number stand three boxes in a row, one under each heading",
        "The pointer is under the first box, perfect square."}},
  };
  for (const auto& run : runs) {
    // A new course for each script, so that each starts at the main menu, where its first key is
    // meant to be typed.
    CourseRun course;
    Transcript t = spoken(course, run.keys);
    SCOPED_TRACE(run.name);
    expect_readable(t);
    expect_said(t, run.phrases);
    // If the labels were read as text of their own, they would follow the heading as a short list
    // like this one.
    EXPECT_FALSE(t.said("TRIANGLE. y, h.")) << "a triangle's labels are its description's";
  }
}

TEST(IntroTranscript, SaysBothPagesAndTheirPrompt) {
  CourseRun course;
  // One ENTER for each page. The program then ends by itself, so its own status 1 is expected and
  // not kKeysRanOut.
  Transcript t = spoken(course, kEnter + kEnter, {"intro", "INTRO"}, 1);
  expect_readable(t);
  expect_said(
      t, {"This course prepares you for the three parts of the test: verbal, quantitative "
          "and analytical questions.",
          "Read it carefully before you begin. Press ENTER.",
          "Type the letter of your answer (A to E) and press ENTER.", "Now press ENTER to begin.",
          "The title picture, in a double frame of cyan and magenta."});
  // The phrases alone would also be found if both pages came as one utterance; this asks for at
  // least two.
  EXPECT_GE(t.lines.size(), 2u);
}

// The speech keys in a key script are the host's: they repeat, and the program never gets them.
TEST(SpeechKeys, RepeatTheScreenTheLastWordsAndTheLineWithoutReachingTheProgram) {
  CourseRun course;
  // Each key adds one utterance, in this order: the menu at the start (0), the screen again (1),
  // the last words again (2), the echo of 1 (3), the line read back (4), and after ENTER question
  // 1 (5).
  Transcript t = spoken(course, kRepeatScreen + kRepeatLast + "1" + kReadLine + kEnter);
  // ASSERT, because the lines below index up to 5 and would read past the end of a shorter
  // transcript.
  ASSERT_GE(t.lines.size(), 6u) << t.all;
  EXPECT_EQ(t.lines[1], t.lines[0]) << "the whole screen again";
  EXPECT_EQ(t.lines[2], t.lines[1]) << "the last words again";
  EXPECT_EQ(t.lines[3], "1.") << "the key echoed";
  EXPECT_EQ(t.lines[4], "1.") << "the cursor's line, the answer typed so far";
  EXPECT_EQ(t.lines[5].rfind("1. Choose the word that is most nearly opposite", 0), 0u)
      << "the menu took the 1 and nothing else: " << t.lines[5];
}

// The rate and the verbosity change while the course runs; brief leaves out what a field takes
// and the keys it echoes.
TEST(SpeechKeys, ChangeTheRateAndTheVerbosityWithoutReachingTheProgram) {
  const std::string kFaster = "\x06", kSlower = "\x17", kVerbosity = "\x16", kFigure = "\x04";
  CourseRun course;
  // The utterances in order: the menu (0), one step faster (1), two slower (2, 3), brief (4), the
  // figure key (5), the input line (6), question 1 after ENTER (7), full again (8) and the echo of
  // A (9). The second slower key shows that the rate goes below the one it started from.
  Transcript t = spoken(course, kFaster + kSlower + kSlower + kVerbosity + kFigure + "1" + kEnter +
                                    kVerbosity + "A" + kEnter);
  ASSERT_GE(t.lines.size(), 10u) << t.all;
  EXPECT_EQ(t.lines[1], "rate 200.");
  EXPECT_EQ(t.lines[2], "rate 175.");
  EXPECT_EQ(t.lines[3], "rate 150.");
  EXPECT_EQ(t.lines[4], "verbosity brief.");
  EXPECT_EQ(t.lines[5], "No figure.") << "the menu has no figure to repeat";
  EXPECT_EQ(t.lines[6], "1.") << "the input line as the screen shows it, not an echo";
  EXPECT_EQ(t.lines[7].rfind("1. Choose the word that is most nearly opposite", 0), 0u)
      << "the menu took the 1 and nothing else: " << t.lines[7];
  // In full verbosity this phrase is part of each question's utterance, as the practice transcript
  // requires; here its absence shows that brief was in force when the question was spoken.
  EXPECT_EQ(t.lines[7].find("answer: up to 2 characters"), std::string::npos) << t.lines[7];
  EXPECT_EQ(t.lines[8], "verbosity full.");
  EXPECT_EQ(t.lines[9], "A.") << "the echo is said again";
}

// Without speech nothing listens: the same keys give the same screens as before.
TEST(SpeechLog, ChangesNothingTheProgramDoes) {
  // Two courses, so that the runs share no folder and neither can leave anything behind for the
  // other.
  CourseRun with, without;
  const std::string keys = "1" + kEnter + "A" + kEnter + kEnter;
  ASSERT_EQ(with.tutor(keys, {"--speech-log=speech.txt"}), kKeysRanOut);
  ASSERT_EQ(without.tutor(keys), kKeysRanOut);
  // Must stop the test when it fails: the loop takes its bound from one run and indexes both.
  ASSERT_EQ(with.screens().size(), without.screens().size());
  // The lines of a snapshot begin with the video mode, palette and cursor, so those are compared
  // along with the text. The message counts snapshots from 1.
  for (std::size_t i = 0; i < with.screens().size(); ++i)
    EXPECT_EQ(with.screens()[i].lines, without.screens()[i].lines) << "snapshot " << i + 1;
}

}  // namespace
