// The course through the plain-lines front-end: lines typed on a pipe, or a key script, and the
// screens' new text as plain lines on standard output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "course_run.h"

namespace {

using namespace e2e;

// Nothing a braille display or a screen reader would trip over: no escape sequence, no box or
// block character (UTF-8 E2 94 80 to E2 96 9F).
void expect_plain(const std::string& out) {
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  for (std::size_t at = out.find('\xe2'); at != std::string::npos; at = out.find('\xe2', at + 1)) {
    unsigned char second = static_cast<unsigned char>(out[at + 1]);
    unsigned char third = static_cast<unsigned char>(out[at + 2]);
    EXPECT_FALSE(second == 0x94 || second == 0x95 || (second == 0x96 && third < 0xA0))
        << "a drawing character at byte " << at;
  }
}

// Where each text first appears, in order; npos for the first one missing.
void expect_in_order(const std::string& out, const std::vector<std::string>& texts) {
  std::size_t from = 0;
  for (const std::string& text : texts) {
    std::size_t at = out.find(text, from);
    ASSERT_NE(at, std::string::npos) << "\"" << text << "\" after byte " << from << " of\n" << out;
    from = at + text.size();
  }
}

// The lines front-end running `program` from the key script `keys`, with nothing to read.
int run_with_key_script(CourseRun& course, const std::string& keys, const std::string& program) {
  write(course.folder() / "keys", keys);
  return course.folder().run(
      {"/bin/sh", "-c",
       std::string("exec ") + PCHOST_PATH + " --frontend=lines --clock=virtual --keys=keys -- " +
           program + " < /dev/null"},
      true);
}

// printf's text: the intro's two pages, the practice test, right and wrong answers, an
// explanation, F4 to the menu, the labs menu and its way back, a module's disk prompt.
const char* const kPracticeLines = "\\n\\n1\\nB\\n\\nA\\nE{}\\n\\n{F4}\\n2\\n4\\n4\\n";

TEST(LinesFrontend, LinesOnAPipeTakeTheCourseOneScreenEach) {
  CourseRun course;
  // Typed all at once, yet every screen is printed: each line answers one settled screen.
  int status =
      course.folder().run({"/bin/sh", "-c",
                           std::string("printf '") + kPracticeLines + "' | " + PCHOST_PATH +
                               " --frontend=lines --resume=no --clock=virtual -- COURSE.BAT"},
                          true);
  std::string out = course.folder().output();
  EXPECT_EQ(status, 0) << read(course.folder() / "errors");
  expect_plain(out);
  expect_in_order(out, {"Welcome to PRACTICING TO TAKE THE VEK GENERAL TEST.", "Press ENTER.",
                        "HOW THE COURSE WORKS", "MAIN MENU", "1  Practice Test  24 questions",
                        "ENLARGE:", "(B) diminish", "Type in your answer and press ENTER.",
                        "Your answer  B is correct.", "FRUGAL:", "Your answer A is incorrect.",
                        "Question 2. FRUGAL describes", "MAIN MENU", "MATHEMATICS LABS",
                        "MAIN MENU", "Please insert appropriate disk in drive b:"});
  EXPECT_EQ(out.find("------"), std::string::npos) << "the rule under the title is left out";
  EXPECT_NE(out.find("\n\nPRACTICING TO TAKE THE VEK GENERAL TEST -- NO. 4\nMAIN MENU\n"),
            std::string::npos)
      << "a blank line between screens";
}

TEST(LinesFrontend, AKeyScriptAnswersAndEveryWaitIsPrinted) {
  CourseRun course;
  int status = run_with_key_script(course, "\r\r1\rB\r", "COURSE.BAT");
  std::string out = course.folder().output();
  // The script's keys come first; input at its end then quits at the wait after them.
  EXPECT_EQ(status, 0);
  expect_plain(out);
  expect_in_order(out, {"Welcome to", "HOW THE COURSE WORKS", "MAIN MENU",
                        "ENLARGE:", "Your answer  B is correct."});
}

// Questions 15 to 18 answered in braille: the graphs' values come as lines marked "Figure:",
// the figure's signs in words.
TEST(LinesFrontend, FiguresArePrintedAsLinesOfTheirOwn) {
  CourseRun course;
  std::string keys = "1\r";
  for (int q = 1; q <= 14; ++q) keys += q == 7 ? "\r\rA\r\r" : "A\r\r";
  keys += "\rD\r\rC\r\rA\r\rD\r\r";  // the graphs, then 15 to 18
  int status = run_with_key_script(course, keys, "tutor TUTOR");
  std::string out = course.folder().output();
  EXPECT_EQ(status, 0) << read(course.folder() / "errors");
  expect_plain(out);
  expect_in_order(
      out, {"What is the value of x?\nFigure: The figure: triangle ABC, with B at the top",
            "triangle DBC has area x.\n(A) 16\n", "Questions 15-18 refer to the above graphs.",
            "\nFigure: Four graphs, one in each quarter of the screen.",
            "15. Use graph I, CLUB MEMBERS.",
            "\nFigure: Graph I, CLUB MEMBERS, is a bar graph with a scale from 0 to 50 in steps of "
            "10. Its bars: 1983, 20; 1984, 30; 1985, 25; 1986, 40; 1987, 50.",
            "16. Use graph II, HOURS WORKED.",
            "Figure: Graph II, HOURS WORKED PER WEEK, is a line graph with a scale from 0 to 30 in "
            "steps of 5. Its points: week 1, 10; week 2, 15; week 3, 15; week 4, 25; week 5, 20; "
            "week 6, 30.",
            "17. Use graph III, BOOKS SOLD.",
            "Figure: Graph III, BOOKS SOLD (HUNDREDS), is a bar graph with a scale from 0 to 8 in "
            "steps of 2, in hundreds of books. Its bars: January, 4; February, 6; March, 3; April, "
            "5; May, 7.",
            "18. Use graph IV, NOON TEMPERATURE.",
            "Figure: Graph IV, NOON TEMPERATURE (DEGREES F), is a line graph with a scale from 30 "
            "to 60 in steps of 5. Its points: Monday, 40; Tuesday, 45; Wednesday, 35; Thursday, "
            "50; Friday, 55.",
            "19. One leg of a right triangle",
            "Figure: c equals the square root of 52: a square root sign stands over the 52."});
  EXPECT_EQ(out.find("A  8  D  10  C"), std::string::npos) << "the figure's labels are its own";
}

// {SCREEN} prints the screen again and {FIGURE} its figure; neither reaches the course. A key
// the course refuses is said.
TEST(LinesFrontend, ScreenAndFigureCommandsAndRefusedKeys) {
  CourseRun course;
  // The graphs' screen: ENTER, then question 15 with its graph; a refused Z; the commands.
  std::string keys = "1\r";
  for (int q = 1; q <= 14; ++q) keys += q == 7 ? "\r\rA\r\r" : "A\r\r";
  write(course.folder() / "keys", keys);
  int status = course.folder().run(
      {"/bin/sh", "-c",
       std::string("printf '\\nZ\\n{screen}\\n{FIGURE}\\nD\\n' | ") + PCHOST_PATH +
           " --frontend=lines --clock=virtual --keys=keys -- tutor TUTOR"},
      true);
  std::string out = course.folder().output();
  EXPECT_EQ(status, 0) << read(course.folder() / "errors");
  const std::string graph = "Figure: Graph I, CLUB MEMBERS, is a bar graph";
  expect_in_order(out, {"15. Use graph I, CLUB MEMBERS.", graph, "not accepted",
                        // {SCREEN}: the whole question again, and its figure.
                        "15. Use graph I, CLUB MEMBERS.", "(E) 1987", graph,
                        // {FIGURE}: the figure alone.
                        "\n\n" + graph, "Your answer  D is correct."});
  EXPECT_EQ(out.find("{screen}"), std::string::npos);
  EXPECT_EQ(out.find("{FIGURE}"), std::string::npos) << "the commands are no answer";
}

// Text the labs draw as dots (GRTEXT) is printed in its row, as the screen's other text: the
// number line's scale beside the lab's question.
TEST(LinesFrontend, DrawnTextIsPrinted) {
  CourseRun course;
  int status = run_with_key_script(course, "2\r3\r1\r5\r", "tutor TUTOR");
  std::string out = course.folder().output();
  EXPECT_EQ(status, 0) << read(course.folder() / "errors");
  expect_in_order(out, {"\n20\n15\n10\n5\n0\n-5\n-10  ENTER AN INTEGER VALUE FOR\n"
                        "X BETWEEN  1  AND  9.\n-15\n"});
}

// A terminal's own keyboard: tmux types into the pane as a person would, the terminal in its
// usual line mode echoing what is typed; F4 is the terminal's own key.
class LinesInATerminal : public ::testing::Test {
 protected:
  CourseRun course;
  std::string socket = (course.folder() / "tmux.socket").string();

  void SetUp() override {
    if (::access("/usr/bin/tmux", X_OK) != 0) GTEST_SKIP() << "no tmux";
  }
  void TearDown() override { tmux("kill-server"); }

  std::string tmux(const std::string& arguments) {
    std::string out;
    if (FILE* pipe = ::popen(
            ("tmux -S '" + socket + "' -f /dev/null " + arguments + " 2>/dev/null").c_str(), "r")) {
      char buffer[4096];
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
      ::pclose(pipe);
    }
    return out;
  }
  // Waits (in small sleeps, at most ten seconds) until the pane's history shows `text`, `times`
  // times.
  bool shows(const std::string& text, int times = 1) {
    for (int i = 0; i < 500; ++i) {
      std::string pane = tmux("capture-pane -p -S - -t t");
      int found = 0;
      for (std::size_t at = pane.find(text); at != std::string::npos; at = pane.find(text, at + 1))
        ++found;
      if (found >= times) return true;
      ::usleep(20000);
    }
    return false;
  }
};

TEST_F(LinesInATerminal, TypedLinesAndTheTerminalsOwnKeysReachTheCourse) {
  std::string folder = course.folder().path().string();
  tmux("new-session -d -s t -x 100 -y 50 \"cd '" + folder + "' && TERM=tmux-256color " +
       PCHOST_PATH +
       " --frontend=lines --resume=no --clock=virtual -- COURSE.BAT; echo status $?; sleep 30\"");
  ASSERT_TRUE(shows("Press ENTER."));
  tmux("send-keys -t t Enter");
  ASSERT_TRUE(shows("HOW THE COURSE WORKS"));
  tmux("send-keys -t t Enter");
  ASSERT_TRUE(shows("MAIN MENU"));
  tmux("send-keys -t t 1 Enter");
  ASSERT_TRUE(shows("ENLARGE:"));
  tmux("send-keys -t t B Enter");
  ASSERT_TRUE(shows("Your answer  B is correct."));
  tmux("send-keys -t t Enter");
  ASSERT_TRUE(shows("FRUGAL:"));
  tmux("send-keys -t t F4 Enter");  // in line mode the terminal passes F4's sequence on
  ASSERT_TRUE(shows("Type the number of your choice (1 to 5), then press ENTER.", 2))
      << "F4 leads back to the menu";
  tmux("send-keys -t t C-d");
  EXPECT_TRUE(shows("status 0")) << tmux("capture-pane -p -S - -t t");
  std::string pane = tmux("capture-pane -p -e -S - -t t");
  EXPECT_EQ(pane.find("\x1b["), std::string::npos) << "no colours or other escapes";
}

}  // namespace
