// The practice test's figures and the pictures are told to a listener where they are shown: a
// whole practice run in the test's own process, and intro's title picture.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "course_frames.h"
#include "course_listener.h"

namespace {

using namespace course_listener;

// A description as it is told: its lines joined, the cells it names ({AREA:...}) taken out.
std::string told_text(std::string bytes) {
  for (std::size_t at; (at = bytes.find("{AREA:")) != std::string::npos;)
    bytes.erase(at, bytes.find('}', at) + 1 - at);
  return pc::listener_text(bytes);
}

std::string file_text(const std::string& name) {
  std::ifstream in(std::string(COURSE_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> all_figures(const std::vector<Pause>& pauses) {
  std::vector<std::string> all;
  for (const Pause& p : pauses) all.insert(all.end(), p.figures.begin(), p.figures.end());
  return all;
}

// Every question answered right, except 12 and 19, answered wrong with their explanations asked
// for.
std::string practice_run(const std::string& key) {
  std::string script = "1" + kEnter;
  for (int item = 1; item <= 24; ++item) {
    if (item == 7 || item == 21) script += kEnter + kEnter;  // the passage's two screens
    if (item == 23 || item == 15) script += kEnter;          // the conditions again; the graphs
    if (item == 12 || item == 19) {
      script += "A" + kEnter + "E" + kEnter + kEnter;
    } else {
      script += key.substr(item - 1, 1) + kEnter + kEnter;
    }
  }
  return script + kEnter;
}

// Each question's figure, the graphs' picture and the two explained figures, in order.
TEST_F(CourseRun, PracticeRunTellsEveryFigureOnceInItsPlace) {
  auto frames = course_data::tutor_frames({"menu.frames", "practice.frames", "describe.frames"});
  auto pauses = run(tutor_task, keys({practice_run(frames[520])}));
  auto question = [&](int item) {
    return told_text(course_data::field(frames[600], item).value_or("?"));
  };
  auto explained = [&](int item) {
    return told_text(course_data::field(frames[601], item).value_or("?"));
  };
  EXPECT_EQ(all_figures(pauses),
            (std::vector<std::string>{question(12), explained(12),
                                      told_text(file_text("PRACT.TXT")), question(15), question(16),
                                      question(17), question(18), question(19), explained(19)}));
  bool score_table = false;  // the run went through to the end
  for (const Pause& p : pauses) {
    std::string characters;
    for (std::size_t i = 0; i < 4000; i += 2) characters += static_cast<char>(p.display[i]);
    score_table |= characters.find("|   Correct   |   Incorrect   |") != std::string::npos;
  }
  EXPECT_TRUE(score_table);
}

// A listener changes nothing a student sees: every screen of the practice run, of every lab and
// of intro is the same byte for byte and reached at the same time on the clock, listening or
// not, and nothing is told unasked.
TEST_F(CourseRun, ScreensAreTheSameListeningOrNot) {
  auto frames = course_data::tutor_frames({"menu.frames", "practice.frames"});
  const std::string labs = "2" + kEnter;
  std::string moves;
  for (int i = 0; i < 8; ++i) moves += kRight + kLeft + kLeft;
  const std::pair<pc::TaskEntry, std::vector<std::string>> runs[] = {
      {tutor_task, keys({practice_run(frames[520])})},
      {tutor_task, keys({labs, "3" + kEnter, "1" + kEnter, "3" + kEnter, "8" + kEnter}, 30)},
      {tutor_task, keys({labs, "3" + kEnter, "2" + kEnter, "2" + kEnter, "5" + kEnter}, 12)},
      {tutor_task, keys({labs, "3" + kEnter, "3" + kEnter}, 12)},
      {tutor_task, keys({labs, "1" + kEnter, "1" + kEnter, kEnter + kEnter, moves})},
      {tutor_task, keys({labs, "1" + kEnter, "2" + kEnter, kEnter + kEnter + kEnter, moves})},
      {tutor_task, keys({labs, "1" + kEnter, "3" + kEnter, kEnter, moves})},
      {tutor_task, keys({labs, "1" + kEnter, "4" + kEnter}, 18)},
      {tutor_task,
       keys({labs, "2" + kEnter, kEnter,
             "Y" + kEnter + "N" + kEnter + "Y" + kEnter + kEnter + "N" + kEnter + "N" + kEnter})},
      {intro_task, keys({}, 2)},
  };
  for (std::size_t r = 0; r < std::size(runs); ++r) {
    const auto quiet = run(runs[r].first, runs[r].second, false);
    const auto heard = run(runs[r].first, runs[r].second, true);
    ASSERT_EQ(quiet.size(), heard.size()) << "run " << r;
    EXPECT_GE(quiet.size(), 2u) << "run " << r;
    bool told = false;
    for (std::size_t i = 0; i < quiet.size(); ++i) {
      EXPECT_TRUE(quiet[i].figures.empty()) << "run " << r << " pause " << i;
      EXPECT_TRUE(quiet[i].display == heard[i].display) << "run " << r << " pause " << i;
      EXPECT_EQ(quiet[i].ms, heard[i].ms) << "run " << r << " pause " << i;
      told |= !heard[i].figures.empty();
    }
    EXPECT_TRUE(told) << "run " << r;
  }
}

TEST_F(CourseRun, IntroTellsTheTitlePicture) {
  auto pauses = run(intro_task, keys({}, 2));
  EXPECT_EQ(all_figures(pauses), std::vector<std::string>{told_text(file_text("VEK.TXT"))});
}

}  // namespace
