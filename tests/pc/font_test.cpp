// The adapter font: box-drawing characters have their own lines, single and double.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "pc/fontgen/box_glyphs.h"
#include "pc/pc.h"

namespace {

const uint8_t* glyph(int code) { return pc::adapter_font() + code * 8; }

bool lit(int code, int row, int column) { return glyph(code)[row] & (0x80 >> column); }

// How many separate lines leave the cell through one edge: 0, 1 (single) or 2 (double).
int lines_through(int code, char edge) {
  int runs = 0;
  bool before = false;
  for (int i = 0; i < 8; ++i) {
    bool now = edge == 'u'   ? lit(code, 0, i)
               : edge == 'd' ? lit(code, 7, i)
               : edge == 'l' ? lit(code, i, 0)
                             : lit(code, i, 7);
    if (now && !before) ++runs;
    before = now;
  }
  return runs;
}

std::string arms_of(int code) {
  std::string arms;
  for (char edge : {'u', 'd', 'l', 'r'}) arms += char('0' + lines_through(code, edge));
  return arms;
}

std::string picture(int code) {
  std::string text;
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) text += lit(code, row, column) ? '#' : '.';
    text += '\n';
  }
  return text;
}

// Lines leaving up, down, left, right for every box character: 0 none, 1 single, 2 double.
struct BoxCase {
  int code;
  const char* arms;
};
constexpr BoxCase kBoxes[] = {
    {179, "1100"}, {180, "1110"}, {181, "1120"}, {182, "2210"}, {183, "0210"}, {184, "0120"},
    {185, "2220"}, {186, "2200"}, {187, "0220"}, {188, "2020"}, {189, "2010"}, {190, "1020"},
    {191, "0110"}, {192, "1001"}, {193, "1011"}, {194, "0111"}, {195, "1101"}, {196, "0011"},
    {197, "1111"}, {198, "1102"}, {199, "2201"}, {200, "2002"}, {201, "0202"}, {202, "2022"},
    {203, "0222"}, {204, "2202"}, {205, "0022"}, {206, "2222"}, {207, "1022"}, {208, "2011"},
    {209, "0122"}, {210, "0211"}, {211, "2001"}, {212, "1002"}, {213, "0102"}, {214, "0201"},
    {215, "2211"}, {216, "1122"}, {217, "1010"}, {218, "0101"},
};

TEST(AdapterFontTest, EveryBoxCharacterHasItsOwnArms) {
  for (const BoxCase& box : kBoxes)
    EXPECT_EQ(arms_of(box.code), box.arms) << "character " << box.code << "\n" << picture(box.code);
}

TEST(AdapterFontTest, DoubleLineBoxCharactersAreDistinctAndNotTheSingleOnes) {
  const int doubles[] = {201, 205, 187, 186, 200, 188};
  std::set<std::vector<uint8_t>> shapes;
  for (int code : doubles) shapes.insert({glyph(code), glyph(code) + 8});
  EXPECT_EQ(shapes.size(), 6u);
  EXPECT_NE(picture(192), picture(200));
  EXPECT_NE(picture(218), picture(201));
  EXPECT_NE(picture(196), picture(205));
  EXPECT_NE(picture(179), picture(186));

  // ═ is two whole rows and nothing else; ║ two whole lines of columns and nothing else.
  EXPECT_EQ(picture(205),
            "........\n........\n########\n........\n########\n........\n"
            "........\n........\n");
  std::string two_columns;
  for (int row = 0; row < 8; ++row) two_columns += "..##.##.\n";
  EXPECT_EQ(picture(186), two_columns);
}

TEST(AdapterFontTest, DoubleCornersCloseOnBothLines) {
  EXPECT_EQ(picture(201),
            "........\n........\n..######\n..##....\n..##.###\n..##.##.\n"
            "..##.##.\n..##.##.\n");
  EXPECT_EQ(picture(188),
            "..##.##.\n..##.##.\n####.##.\n.....##.\n#######.\n........\n"
            "........\n........\n");
}

// The rules that draw what a console font lacks keep to the font's own single lines, so a
// ruled character joins the font's characters beside it.
TEST(AdapterFontTest, RuledSingleLinesMatchTheFontsOwn) {
  for (int code : {179, 180, 191, 192, 193, 194, 195, 196, 197, 217, 218}) {
    auto ruled = fontgen::ruled_glyph(static_cast<uint8_t>(code));
    ASSERT_TRUE(ruled) << code;
    EXPECT_EQ(std::vector<uint8_t>(ruled->begin(), ruled->end()),
              std::vector<uint8_t>(glyph(code), glyph(code) + 8))
        << "character " << code << "\n"
        << picture(code);
  }
  for (int code = 176; code <= 223; ++code) EXPECT_TRUE(fontgen::ruled_glyph(code)) << code;
  EXPECT_FALSE(fontgen::ruled_glyph(175));
  EXPECT_FALSE(fontgen::ruled_glyph(224));
}

TEST(AdapterFontTest, TrianglesAreNotArrows) {
  EXPECT_NE(picture(30), picture(24));
  EXPECT_NE(picture(31), picture(25));
  EXPECT_TRUE(lit(30, 6, 0) && lit(30, 6, 6) && !lit(30, 0, 0));  // wide at the bottom
  EXPECT_TRUE(lit(31, 0, 0) && lit(31, 0, 6) && !lit(31, 6, 0));  // wide at the top
}

}  // namespace
