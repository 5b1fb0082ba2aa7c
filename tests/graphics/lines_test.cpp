// Lines and the shapes made of them, read back from display memory.
#include "graphics_fixture.h"

namespace {

// Draws lines and the shapes built from them through the fixture's run helper, then compares the
// lit dots read back from display memory with sets worked out by hand. Each LineCase pairs an
// argument text with the dots it must light, and LineTest runs the cases one at a time in mode 6;
// the other tests use the plain fixture. Tests that draw call mode() first, because the exact
// comparisons need a blank display.
struct LineCase {
  const char* args;
  Dots expected;
};

Dots column_run(int x, int from, int to, int step) {
  Dots dots;
  for (int y = from; y <= to; y += step) dots.insert({y, x});
  return dots;
}

class LineTest : public GraphicsTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineTest, LightsExactlyTheLinesDots) {
  mode(6);
  run(course::inline_DRLINE, GetParam().args);
  EXPECT_EQ(lit(), GetParam().expected);
}

// The arguments are row and column of one end, row and column of the other, colour and spacing. A
// spacing of n puts the dots n + 1 apart, and a spaced line may end past its last point: from
// column 70 to 247 with spacing 1 the last dot is 248, and from row 10 to 20 with spacing 2 the
// rows are 10, 13, 16, 19 and 22. A slanted line ignores the spacing, as the case with 5 shows.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineTest,
    ::testing::Values(LineCase{"100,70,100,247,1,0", row_run(100, 70, 247)},
                      LineCase{"100,70,100,247,1,1", row_run(100, 70, 248, 2)},
                      LineCase{"100,247,100,70,1,0", row_run(100, 70, 247)},
                      LineCase{"10,5,20,5,1,2", column_run(5, 10, 22, 3)},
                      LineCase{"0,0,3,9,1,0", {{0, 0}, {1, 3}, {2, 6}, {3, 9}}},
                      LineCase{"3,9,0,0,1,0", {{3, 9}, {2, 6}, {1, 3}, {0, 0}}},
                      LineCase{"0,0,3,9,1,5", {{0, 0}, {1, 3}, {2, 6}, {3, 9}}},
                      LineCase{"50,60,50,60,1,0", {{50, 60}}},
                      // Dots off the screen are dropped, the rest of the line stays.
                      LineCase{"5,-10,5,3,1,0", row_run(5, 0, 3)},
                      LineCase{"198,630,198,700,1,0", row_run(198, 630, 639)},
                      // A negative spacing is refused: nothing is drawn.
                      LineCase{"100,70,100,247,1,-1", {}}, LineCase{"100,70,100,247,1,-3", {}},
                      LineCase{"10,5,40,5,1,-1", {}}));

TEST_F(GraphicsTest, SteepLineHasOneDotPerRowAndNoGaps) {
  mode(6);
  run(course::inline_DRLINE, "0,100,150,130,1,0");
  Dots dots = lit();
  ASSERT_EQ(dots.size(), 151u);
  // The set is sorted by row, so the loop walks down the line, and starting from 100 also checks
  // the dot nearest the first end.
  int previous = 100;
  for (auto [y, x] : dots) {
    EXPECT_LE(std::abs(x - previous), 1) << "row " << y;
    previous = x;
  }
}

TEST_F(GraphicsTest, LineColourAndExclusiveOrInMode4) {
  mode(4);
  run(course::inline_DRLINE, "20,10,20,30,2,0");
  for (int x = 10; x <= 30; ++x) EXPECT_EQ(dot(20, x), 2);
  // 131 is 128 + 3: the 128 asks for exclusive or, and 3 is the colour combined with what is
  // there.
  run(course::inline_DRLINE, "20,10,20,30,131,0");  // 2 xor 3
  for (int x = 10; x <= 30; ++x) EXPECT_EQ(dot(20, x), 1);
}

TEST_F(GraphicsTest, DrawingFieldsAreReadLastToFirst) {
  declare_numbers("NUM,1");
  // None of the three names is declared, so each draws a message when its field is read, and the
  // order of the messages gives the order of reading.
  run(course::inline_DRLINE, "AA,BB,1,1,CC,0");
  const std::string out = output();
  const auto a = out.find("AA VARIABLE"), b = out.find("BB VARIABLE"), c = out.find("CC VARIABLE");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  ASSERT_NE(c, std::string::npos);
  EXPECT_LT(c, b);
  EXPECT_LT(b, a);
}

TEST_F(GraphicsTest, RectangleOutlineAndItsErasure) {
  mode(4);
  run(course::inline_DRRECT, "171,168,187,198,1");
  Dots outline;
  for (int x = 168; x <= 198; ++x) outline.insert({171, x}), outline.insert({187, x});
  for (int y = 171; y <= 187; ++y) outline.insert({y, 168}), outline.insert({y, 198});
  EXPECT_EQ(lit(), outline);
  run(course::inline_DRRECT, "171,168,187,198,0");
  EXPECT_TRUE(lit().empty());
}

TEST_F(GraphicsTest, TriangleIgnoresItsEighthField) {
  mode(6);
  run(course::inline_DRTRI, "134,220,82,270,134,400,1,0");
  const Bytes first = screen();
  const Dots dots = lit();
  EXPECT_TRUE(dots.count({82, 270}));
  for (int x = 220; x <= 400; ++x) EXPECT_TRUE(dots.count({134, x})) << x;
  // Two slanted sides of 52 rows each, one dot a row, apex shared, base ends shared.
  EXPECT_EQ(dots.size(), 181u + 51u + 51u + 1u);
  // Setting the mode again blanks the display; otherwise the first triangle would still be there
  // and the comparison would prove nothing.
  mode(6);
  run(course::inline_DRTRI, "134,220,82,270,134,400,1,9");
  EXPECT_EQ(screen(), first);
}

TEST_F(GraphicsTest, RingLightsItsEightDots) {
  mode(4);
  // Row 17 and column 24 are character cells, whose corner is dot (136, 192); the ring takes rows
  // 0 to 3 and columns 1 to 4 from there.
  run(course::inline_DRRING, "17,24,2");
  const Dots ring = {{136, 194}, {136, 195}, {137, 196}, {138, 196},
                     {139, 195}, {139, 194}, {138, 193}, {137, 193}};
  EXPECT_EQ(lit(), ring);
  for (auto [y, x] : ring) EXPECT_EQ(dot(y, x), 2);
}

TEST_F(GraphicsTest, RadicalOfTheExample) {
  mode(6);
  run(course::inline_RADICL, "11,17,2,1");
  Dots expected = {{91, 126},
                   // the hook, from (90, 127) down to (95, 130)
                   {90, 127},
                   {91, 128},
                   {92, 128},
                   {93, 129},
                   {94, 129},
                   {95, 130},
                   // the long stroke up to (87, 134)
                   {94, 131},
                   {93, 131},
                   {92, 132},
                   {91, 132},
                   {90, 133},
                   {89, 133},
                   {88, 134}};
  for (auto d : row_run(87, 134, 153)) expected.insert(d);
  EXPECT_EQ(lit(), expected);
}

}  // namespace
