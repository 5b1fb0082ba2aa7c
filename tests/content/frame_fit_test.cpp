// Every frame of the built course fits the place where the content shows it: no line wider than
// its room, no more lines than its rows, and no text under the figures that are drawn over the
// frames of practice questions 12 and 19 and their explanations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "course_frames.h"

namespace {

using namespace course_data;

constexpr char kFrameEnd = '`';

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The frames of a built .FRM/.IND pair, read as the runtime reads them.
std::map<int, std::string> read_frames(const std::string& base) {
  std::string index = read_file(base + ".IND"), text = read_file(base + ".FRM");
  std::map<int, std::string> frames;
  for (std::size_t n = 0; (n + 1) * 9 <= index.size(); ++n) {
    long offset = std::stol(index.substr(n * 9, 7));
    if (offset < 0) continue;
    std::size_t end = text.find(kFrameEnd, offset);
    frames[static_cast<int>(n)] = text.substr(offset, end - offset);
  }
  return frames;
}

struct Place {
  int first, last;  // frame numbers
  int row, column;  // where SHOWTX shows them
  int last_row, last_column;
};

// Where the content shows each frame, and how far the room reaches before the next text the
// content writes (or the window's edge).
const Place kPlaces[] = {
    {371, 371, 7, 20, 15, 60},  // the menu area, rows 6-15, columns 19-61
    {372, 372, 18, 1, 22, 79},  // above the choice on row 23
    {401, 406, 1, 6, 16, 73},   // questions in the window 0-17, 5-74
    {407, 407, 1, 6, 17, 73},   // first introductions: the window reaches row 18
    {408, 408, 1, 6, 16, 73},   // second introductions
    {409, 413, 1, 6, 16, 73},
    {414, 414, 1, 6, 20, 79},  // question 12 on the 640-dot screen, prompts on rows 22-23
    {415, 420, 1, 6, 16, 73},
    {421, 421, 1, 6, 20, 79},  // question 19 on the 640-dot screen
    {422, 422, 1, 6, 16, 73},
    {423, 423, 1, 6, 17, 73},
    {424, 424, 1, 6, 16, 73},
    {425, 426, 1, 6, 16, 73},
    {427, 427, 1, 6, 17, 73},
    {428, 429, 1, 6, 16, 73},
    {491, 491, 1, 6, 16, 73},  // general explanations of 11 to 22
    {492, 492, 2, 5, 21, 79},  // question 12's explanation on the 640-dot screen
    {493, 498, 1, 6, 16, 73},
    {499, 499, 2, 5, 21, 79},  // question 19's explanation
    {500, 502, 1, 6, 16, 73},
    {503, 514, 1, 6, 16, 73},  // questions 23 and 24: general and choice explanations
    // labs menus, 40 columns
    {350, 350, 1, 1, 10, 39},
    {351, 351, 11, 1, 21, 39},
    {364, 364, 22, 1, 22, 39},
    {50, 50, 3, 1, 6, 39},
    {51, 51, 7, 1, 21, 39},
    {356, 356, 2, 1, 10, 39},
    {357, 357, 11, 1, 21, 39},
    {362, 362, 2, 1, 24, 39},
};

void expect_within(const Cells& cells, int frame, int last_row, int last_column) {
  for (const auto& [position, character] : cells) {
    if (character == ' ') continue;
    EXPECT_LE(position.first, last_row) << "frame " << frame << " runs below its room";
    EXPECT_LE(position.second, last_column)
        << "frame " << frame << " row " << position.first << " is too wide";
  }
}

class TutorFrames : public ::testing::Test {
 protected:
  std::map<int, std::string> frames = read_frames(COURSE_DIR "/TUTOR");
};

TEST_F(TutorFrames, EveryFrameFitsItsPlace) {
  for (const Place& place : kPlaces)
    for (int n = place.first; n <= place.last; ++n) {
      ASSERT_TRUE(frames.count(n)) << "frame " << n << " is missing";
      expect_within(lay_out(frames[n], place.row, place.column), n, place.last_row,
                    place.last_column);
    }
}

// Explanations of questions 1 to 10: the general frame in the upper box (rows 2-10, columns
// 5-74), each choice's frame in the lower box (rows 15-21, columns 5-75).
TEST_F(TutorFrames, ExplanationsOfTheFirstTenFitTheirBoxes) {
  for (int question = 0; question < 10; ++question) {
    int general = 431 + 6 * question;
    expect_within(lay_out(frames[general], 2, 5), general, 10, 74);
    for (int choice = 1; choice <= 5; ++choice)
      expect_within(lay_out(frames[general + choice], 15, 5), general + choice, 21, 75);
  }
}

TEST_F(TutorFrames, AnswerKeyHoldsTwentyFourLetters) {
  const std::string& key = frames[520];
  ASSERT_EQ(key.size(), 24u);
  for (char c : key) EXPECT_TRUE(c >= 'A' && c <= 'E') << key;
}

void triangle_dots(std::vector<int> p, std::set<std::pair<int, int>>& dots) {
  line_dots(p[0], p[1], p[2], p[3], dots);
  line_dots(p[2], p[3], p[4], p[5], dots);
  line_dots(p[4], p[5], p[0], p[1], dots);
}

// No character cell that a frame writes (other than a blank) holds a dot of the figure.
void expect_clear_of(const Cells& cells, const std::set<std::pair<int, int>>& dots, int frame) {
  for (const auto& [row, column] : dots) {
    auto cell = cells.find({row / 8, column / 8});
    if (cell != cells.end()) {
      EXPECT_EQ(cell->second, ' ') << "frame " << frame << ": text at row " << row / 8 << " column "
                                   << column / 8 << " lies under the figure";
    }
  }
}

TEST_F(TutorFrames, FiguresOfQuestionTwelveStandInBlankSpace) {
  std::set<std::pair<int, int>> figure, markers;
  triangle_dots({134, 220, 82, 270, 134, 400}, figure);
  triangle_dots({134, 220, 82, 270, 134, 300}, figure);
  triangle_dots({166, 378, 160, 382, 166, 386}, markers);
  triangle_dots({166, 206, 160, 210, 166, 214}, markers);
  Cells question = lay_out(frames[414], 1, 6);
  expect_clear_of(question, figure, 414);
  expect_clear_of(question, markers, 414);
  // The small triangles stand as signs in front of the triangles' names on row 20.
  EXPECT_EQ(at(question, 20, 27), 'A');
  EXPECT_EQ(at(question, 20, 49), 'D');

  std::set<std::pair<int, int>> signs;
  triangle_dots({47, 426, 41, 430, 47, 434}, signs);
  triangle_dots({55, 132, 49, 136, 55, 140}, signs);
  Cells explanation = lay_out(frames[492], 2, 5);
  expect_clear_of(explanation, signs, 492);
  EXPECT_EQ(at(explanation, 5, 55), 'D');
  EXPECT_EQ(at(explanation, 6, 18), 'A');
}

TEST_F(TutorFrames, FiguresOfQuestionNineteenStandInBlankSpace) {
  // The square-root sign before cell (11, 17) with its bar over two cells.
  std::set<std::pair<int, int>> radical;
  const int top = 11 * 8 - 1, left = 17 * 8 - 2, bottom = 12 * 8 - 1;
  radical.insert({top + 4, left - 8});
  line_dots(top + 3, left - 7, bottom, left - 4, radical);
  line_dots(bottom, left - 4, top, left, radical);
  Cells question = lay_out(frames[421], 1, 6);
  expect_clear_of(question, radical, 421);
  EXPECT_EQ(at(question, 11, 17), '5');  // the radicand stands under the bar
  EXPECT_EQ(at(question, 11, 18), '2');

  std::set<std::pair<int, int>> triangle;
  triangle_dots({30, 284, 78, 284, 78, 205}, triangle);
  for (int r : {74, 78}) line_dots(r, 278, r, 284, triangle);
  for (int c : {278, 284}) line_dots(74, c, 78, c, triangle);
  Cells explanation = lay_out(frames[499], 2, 5);
  expect_clear_of(explanation, triangle, 499);
}

// intro's windows: the frame's lines, markers included, within the interior.
TEST(IntroFrames, FitTheirWindows) {
  std::map<int, std::string> frames = read_frames(COURSE_DIR "/INTRO");
  for (auto [frame, width, height] : {std::tuple{373, 59, 6}, std::tuple{374, 61, 15}}) {
    std::stringstream text(frames[frame]);
    int rows = 0;
    for (std::string line; std::getline(text, line, '\n'); ++rows) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      EXPECT_LE(static_cast<int>(line.size()), width) << "frame " << frame << ": " << line;
    }
    EXPECT_LE(rows, height) << "frame " << frame;
  }
}

}  // namespace
