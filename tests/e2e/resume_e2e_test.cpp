// A run left in the middle goes on where it was: pchost keeps the journal of the run's inputs in
// the state folder and replays it on the next start (--resume=yes), so that the student is back
// at the same wait with the same answers; a damaged or foreign journal is said and not used.
#include <gtest/gtest.h>

#include <cstdlib>

#include "course_run.h"
#include "practice_keys.h"

namespace {

using e2e::CourseRun;
using e2e::kEnter;

constexpr int kKeysRanOut = 124;
const std::string kResume = "--resume=yes";
const std::string kQuestion5 = "5.  Choose the words that best complete the sentence.";

// The keys of the practice test up to the wait for the answer of question 5 (the first keys of
// e2e::whole_practice_test()).
std::string keys_to_question_5() {
  auto answer = [](const std::string& letter) { return letter + kEnter + kEnter; };
  return "1" + kEnter + "A" + kEnter + "E" + kEnter + kEnter + answer("E") + answer("A") +
         answer("B");
}

class Resume : public ::testing::Test {
 protected:
  e2e::Scratch state;
  CourseRun course;

  void SetUp() override {
    setenv("XDG_STATE_HOME", state.path().c_str(), 1);
    // Each run here goes on from the one before: a record of runs one by one cannot show that.
    unsetenv("COURSE_E2E_RECORD");
  }

  // The one journal file in the state folder ("" when there is none).
  std::string journal() const {
    const e2e::fs::path folder = state / "vek-course";
    if (!e2e::fs::exists(folder)) return {};
    for (const auto& entry : e2e::fs::directory_iterator(folder))
      if (entry.path().extension() == ".journal") return entry.path();
    return {};
  }
};

// Left at question 5 and started again, the course shows question 5 at once, and from there on
// every screen is the one a run never broken off shows: the answers before judged as before, the
// same score table.
TEST_F(Resume, GoesOnAtTheSameQuestionWithTheSameAnswers) {
  const std::string whole = e2e::whole_practice_test();
  const std::string first = keys_to_question_5();
  ASSERT_EQ(whole.substr(0, first.size()), first);

  CourseRun unbroken;
  ASSERT_EQ(unbroken.tutor(whole, {"--resume=no"}), kKeysRanOut);
  const int at_question_5 = unbroken.find(kQuestion5);
  ASSERT_GE(at_question_5, 0);
  const std::vector<e2e::Screen> from_question_5(unbroken.screens().begin() + at_question_5,
                                                 unbroken.screens().end());

  ASSERT_EQ(course.tutor(first, {kResume}), kKeysRanOut) << course.folder().output();
  ASSERT_TRUE(course.last().contains(kQuestion5));
  ASSERT_NE(journal(), "");

  ASSERT_EQ(course.tutor(whole.substr(first.size()), {kResume}), kKeysRanOut)
      << course.folder().output();
  ASSERT_EQ(course.screens().size(), from_question_5.size());
  for (std::size_t i = 0; i < from_question_5.size(); ++i)
    ASSERT_EQ(course.screens()[i].lines, from_question_5[i].lines) << "screen " << i;
  EXPECT_TRUE(from_question_5.back().contains("MAIN MENU"));
  EXPECT_EQ(course.last().lines, unbroken.last().lines);
}

// A journal that is not whole, or not a journal, is said on standard error and not replayed; one
// made for another version or another course starts afresh with its own notice.
TEST_F(Resume, StartsAfreshFromADamagedOrForeignJournal) {
  struct Case {
    const char* name;
    std::string (*spoil)(std::string);
    const char* notice;
  };
  const Case cases[] = {
      {"a changed byte",
       [](std::string f) {
         f.back() ^= 0x40;
         return f;
       },
       "damaged"},
      {"cut short", [](std::string f) { return f.substr(0, f.size() - 3); }, "damaged"},
      {"cut in the header", [](std::string f) { return f.substr(0, 30); }, "damaged"},
      {"no journal at all",
       [](std::string) {
         return std::string(
             "\x7f"
             "ELF\2\1\1",
             7);
       },
       "damaged"},
      {"another version",
       [](std::string f) { return "vek-course journal 9" + f.substr(f.find('\n')); },
       "The course has changed"},
      {"another course",
       [](std::string f) {
         std::size_t at = f.find("course ", 5) + 7;
         f[at] = f[at] == '0' ? '1' : '0';
         return f;
       },
       "The course has changed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::fs::remove_all(state / "vek-course");
    ASSERT_EQ(course.tutor(keys_to_question_5(), {kResume}), kKeysRanOut);
    const std::string path = journal();
    ASSERT_NE(path, "");
    e2e::write(path, c.spoil(e2e::read(path)));

    ASSERT_EQ(course.tutor("", {kResume}), kKeysRanOut);
    EXPECT_NE(course.folder().output().find(c.notice), std::string::npos)
        << course.folder().output();
    ASSERT_FALSE(course.screens().empty());
    EXPECT_TRUE(course.last().contains("MAIN MENU")) << "a fresh start";
    // The fresh run's own journal replaced the spoilt one.
    ASSERT_EQ(course.tutor("", {kResume}), kKeysRanOut);
    EXPECT_EQ(course.folder().output(), "");
    EXPECT_TRUE(course.last().contains("MAIN MENU"));
  }
}

// A course that ends by itself is over: nothing is kept for the next start. Scripted runs keep
// nothing and resume nothing unless asked.
TEST_F(Resume, KeepsNothingAfterTheEndOrForScriptedRuns) {
  std::string drive = course.drive_b({"VEK1.EXE"});
  ASSERT_EQ(course.tutor("3" + kEnter, {kResume, drive}), 3);
  EXPECT_EQ(journal(), "");

  ASSERT_EQ(course.tutor(keys_to_question_5()), kKeysRanOut);
  EXPECT_EQ(journal(), "") << "--keys without --resume keeps nothing";

  ASSERT_EQ(course.tutor(keys_to_question_5(), {kResume}), kKeysRanOut);
  ASSERT_NE(journal(), "");
  ASSERT_EQ(course.tutor(""), kKeysRanOut);
  EXPECT_TRUE(course.last().contains("MAIN MENU")) << "--keys alone does not resume";
}

}  // namespace
