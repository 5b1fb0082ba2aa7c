// GRFILL: row-by-row fill from a seed, bounded by every lit dot and by the screen's edges.
#include "graphics_fixture.h"

namespace {

TEST_F(GraphicsTest, FillsTheInsideOfARectangleAndNothingElse) {
  mode(4);
  declare_numbers("0,999,C1,FG");
  course::setargs(rt, "125,C1");
  course::SETNUM(rt);
  course::setargs(rt, "2,FG");
  course::SETNUM(rt);
  run(course::inline_DRRECT, "88,123,106,154,3");
  run(course::GRFILL, "104,C1,FG");
  for (int y = 80; y < 115; ++y) {
    for (int x = 115; x < 165; ++x) {
      const bool outline = ((y == 88 || y == 106) && x >= 123 && x <= 154) ||
                           ((x == 123 || x == 154) && y >= 88 && y <= 106);
      const bool inside = y > 88 && y < 106 && x > 123 && x < 154;
      EXPECT_EQ(dot(y, x), outline ? 3 : inside ? 2 : 0) << y << "," << x;
    }
  }
  EXPECT_EQ(lit().size(), 32u * 19u);
}

TEST_F(GraphicsTest, FillStopsAtTheFirstRowWhereTheSeedColumnIsLit) {
  mode(6);
  run(course::inline_DRRECT, "10,10,50,100,1");
  run(course::inline_DRLINE, "30,10,30,60,1,0");  // from the left side, part way across
  run(course::GRFILL, "20,40,1");
  for (int y = 11; y < 30; ++y)
    for (int x = 11; x < 100; ++x) ASSERT_EQ(dot(y, x), 1) << y << "," << x;
  // Below the partial line nothing is filled, though the region goes on around its end.
  for (int y = 31; y < 50; ++y)
    for (int x = 11; x < 100; ++x) ASSERT_EQ(dot(y, x), 0) << y << "," << x;
}

TEST_F(GraphicsTest, FillCoversOnlyTheRunThatHoldsTheSeedColumn) {
  mode(6);
  run(course::inline_DRRECT, "10,10,50,100,1");
  run(course::inline_DRLINE, "30,55,50,55,1,0");  // a wall in the lower half
  run(course::GRFILL, "40,30,1");
  EXPECT_EQ(dot(35, 54), 1);
  EXPECT_EQ(dot(35, 56), 0);
  // Above the wall's top the rows span the whole box; the fill started at row 11.
  EXPECT_EQ(dot(20, 90), 1);
  EXPECT_EQ(dot(11, 11), 1);
}

TEST_F(GraphicsTest, FillOfAnOpenRegionStopsAtTheScreenEdges) {
  mode(6);
  run(course::GRFILL, "100,320,1");
  EXPECT_EQ(lit().size(), 640u * 200u);
}

TEST_F(GraphicsTest, FillSeededOnALitDotFillsTheRegionAboveIt) {
  // The search starts one row above the seed, so the seed's own dot is not tested.
  mode(6);
  run(course::inline_DRLINE, "50,0,50,639,1,0");
  run(course::GRFILL, "50,100,1");
  EXPECT_EQ(lit().size(), 51u * 640u);
  EXPECT_EQ(dot(51, 100), 0);
}

}  // namespace

namespace {

TEST_F(GraphicsTest, FillInTextModeDoesNothingAndEnds) {
  mode(3);
  const Bytes before = screen();
  run(course::GRFILL, "10,10,1");
  EXPECT_EQ(screen(), before);
}

}  // namespace
