// The number powers lab's number sets agree with their numbers, and the texts of the number
// powers, angle and right triangle labs fit the places where the labs show them, leaving blank
// the cells that the labs write a letter or a count into.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "course_frames.h"

namespace {

using namespace course_data;

// The whole number whose k-th power is n, if there is one.
std::optional<long> root(long n, int k) {
  long base = std::lround(std::pow(static_cast<double>(n), 1.0 / k));
  for (long b = std::max(1L, base - 1); b <= base + 1; ++b) {
    long p = 1;
    for (int i = 0; i < k; ++i) p *= b;
    if (p == n) return b;
  }
  return std::nullopt;
}

std::string star_or(std::optional<long> value) {
  return value ? std::to_string(*value) : std::string("*");
}

class LabFrames : public ::testing::Test {
 protected:
  std::map<int, std::string> frames =
      tutor_frames({"powers.frames", "angles.frames", "triangles.frames"});
};

// Four sets from frames 11, 111, 211 and 311, each ended by "END". Every number fits the five
// cells after "IS", its bases have one or two digits (the box holds two), and exponents of 2
// stay within the raised digits the lab can show (1 to 10). Each set mixes squares, cubes,
// powers of 2 and numbers that are none of them.
TEST_F(LabFrames, NumberSetsAgreeWithTheirNumbers) {
  bool exponent_ten = false;
  for (int set = 0; set < 4; ++set) {
    int first = 100 * set + 11, frame = first;
    int squares = 0, cubes = 0, powers = 0, none = 0;
    for (; frame < first + 99; ++frame) {
      ASSERT_TRUE(frames.count(frame)) << "frame " << frame << " is missing";
      const std::string& text = frames[frame];
      std::string shown = field(text, 0).value_or("");
      if (shown == "END") break;
      ASSERT_FALSE(shown.empty()) << "frame " << frame;
      ASSERT_LE(shown.size(), 5u) << "frame " << frame;
      ASSERT_EQ(shown.find_first_not_of("0123456789"), std::string::npos) << "frame " << frame;
      long n = std::atol(shown.c_str());
      ASSERT_GE(n, 2) << "frame " << frame;
      std::optional<long> square = root(n, 2), cube = root(n, 3), exponent;
      if ((n & (n - 1)) == 0) exponent = std::lround(std::log2(static_cast<double>(n)));
      EXPECT_EQ(field(text, 1), star_or(square)) << "frame " << frame;
      EXPECT_EQ(field(text, 2), star_or(cube)) << "frame " << frame;
      EXPECT_EQ(field(text, 3), exponent ? "2" : "*") << "frame " << frame;
      if (exponent) {
        EXPECT_EQ(field(text, 4), std::to_string(*exponent)) << "frame " << frame;
        EXPECT_LE(*exponent, 10) << "frame " << frame;
        exponent_ten = exponent_ten || *exponent == 10;
      }
      for (auto base : {square, cube}) EXPECT_TRUE(!base || *base <= 99) << "frame " << frame;
      squares += square.has_value();
      cubes += cube.has_value();
      powers += exponent.has_value();
      none += !square && !cube && !exponent;
    }
    ASSERT_LT(frame, first + 99) << "set " << set + 1 << " has no END";
    EXPECT_GT(squares, 0) << "set " << set + 1;
    EXPECT_GT(cubes, 0) << "set " << set + 1;
    EXPECT_GT(powers, 0) << "set " << set + 1;
    EXPECT_GT(none, 0) << "set " << set + 1;
  }
  EXPECT_TRUE(exponent_ten) << "no set shows the exponent 10";
}

struct Place {
  int frame;
  int row, column, colour, count;          // as SHOWTX shows it
  int last_row, last_column;               // the room, up to the next text or the clearing window
  std::vector<std::pair<int, int>> slots;  // cells the lab writes into: blank, between words
};

const Place kPlaces[] = {
    // angle labs: the explanation lines are cleared up to column 38
    {52, 20, 1, 3, 2, 23, 38, {}},
    {53, 21, 1, 3, 2, 23, 38, {{22, 29}}},
    {54, 19, 1, 3, 2, 23, 38, {}},
    {55, 19, 1, 3, 1, 23, 38, {}},
    {56, 19, 1, 3, 1, 23, 38, {{21, 14}}},
    {58, 18, 1, 3, 1, 23, 38, {{19, 18}}},
    // right triangles: the introduction above the prompt on row 22, h at row 6 column 16
    {59, 3, 1, 2, 1, 21, 39, {{6, 16}}},
};

void expect_fits(const Place& place, const std::string& text) {
  Cells cells = lay_out(text, place.row, place.column, place.colour != place.count);
  for (const auto& [position, character] : cells) {
    if (character == ' ') continue;
    EXPECT_LE(position.first, place.last_row) << "frame " << place.frame << " runs too low";
    EXPECT_LE(position.second, place.last_column)
        << "frame " << place.frame << " row " << position.first << " is too wide";
  }
  for (auto [row, column] : place.slots) {
    EXPECT_EQ(at(cells, row, column), ' ') << "frame " << place.frame;
    for (int beside : {column - 1, column + 1}) {
      char c = at(cells, row, beside);
      EXPECT_FALSE(std::isalnum(static_cast<unsigned char>(c)))
          << "frame " << place.frame << ": the letter at " << row << "," << column
          << " runs into the text";
    }
  }
}

TEST_F(LabFrames, ExplanationsFitTheirRooms) {
  for (const Place& place : kPlaces) {
    ASSERT_TRUE(frames.count(place.frame)) << "frame " << place.frame << " is missing";
    expect_fits(place, frames[place.frame]);
  }
}

// Pairs 61/62 to 93/94 on rows 14 to 16: the left text from column 3, clear of the right one
// from column 31 to the screen's edge.
TEST_F(LabFrames, TrianglePairsFitBesideEachOther) {
  for (int left = 61; left <= 93; left += 2) {
    ASSERT_TRUE(frames.count(left) && frames.count(left + 1)) << "pair " << left;
    expect_fits({left, 14, 3, 2, 1, 16, 29, {}}, frames[left]);
    expect_fits({left + 1, 14, 31, 3, 1, 16, 39, {}}, frames[left + 1]);
  }
}

// The results headings from row 3 over the grid: no character on a text row or column that a
// grid line crosses (dot rows 30, 65, 95, 125, 160; dot columns 2, 92, 170, 250, 312), and the
// cells of the counts left blank.
TEST_F(LabFrames, ResultsHeadingsStayInsideTheGrid) {
  ASSERT_TRUE(frames.count(363));
  Cells cells = lay_out(frames[363], 3, 1, false);
  auto crossed = [](int cell, std::initializer_list<int> lines) {
    for (int dot : lines)
      if (dot / 8 == cell) return true;
    return false;
  };
  for (const auto& [position, character] : cells) {
    if (character == ' ') continue;
    auto [row, column] = position;
    EXPECT_FALSE(crossed(row, {30, 65, 95, 125, 160})) << "row " << row << " column " << column;
    EXPECT_FALSE(crossed(column, {2, 92, 170, 250, 312})) << "row " << row << " column " << column;
    EXPECT_LT(row, 20);
  }
  for (int row : {10, 14, 18})
    for (int column : {15, 25, 35}) {
      EXPECT_EQ(at(cells, row, column), ' ');
      EXPECT_EQ(at(cells, row, column + 1), ' ');
    }
  EXPECT_EQ(at(cells, 10, 2), 'Q');  // the row headings beside the counts
  EXPECT_EQ(at(cells, 14, 2), 'R');
  EXPECT_EQ(at(cells, 18, 2), 'W');
}

}  // namespace
