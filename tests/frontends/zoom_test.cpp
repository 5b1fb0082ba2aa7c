// The window's large view: which part of the picture it shows as the cursor moves and as the
// student moves it.
#include <gtest/gtest.h>

#include <tuple>

#include "host/window/zoom_view.h"

namespace {

struct Place {
  int x, y, width, height;
  bool operator==(const Place&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Place& p) {
  return out << p.width << "x" << p.height << "+" << p.x << "+" << p.y;
}

Place place_of(const host::ZoomView& view) {
  return {view.x(), view.y(), view.width(), view.height()};
}

TEST(ZoomView, FollowsTheCursorNoFurtherThanNeededAndMovesByHalves) {
  host::ZoomView view(2);
  view.set_picture(640, 200);
  EXPECT_EQ(place_of(view), (Place{0, 0, 320, 100}));
  struct Step {
    const char* what;
    int row, column;  // follow this cell, or (-1) move by:
    int across, down;
    Place seen;
  };
  const Step steps[] = {
      {"a cell in view moves nothing", 5, 10, 0, 0, {0, 0, 320, 100}},
      {"the input line at the bottom right", 23, 70, 0, 0, {248, 92, 320, 100}},
      {"back along the row: only as far as the cell", 23, 20, 0, 0, {160, 92, 320, 100}},
      {"up half a view", -1, 0, 0, -1, {160, 42, 320, 100}},
      {"up again: held at the top", -1, 0, 0, -1, {160, 0, 320, 100}},
      {"right twice: held at the right edge", -1, 0, 2, 0, {320, 0, 320, 100}},
      {"the first cell", 0, 0, 0, 0, {0, 0, 320, 100}},
  };
  for (const Step& step : steps) {
    if (step.row >= 0)
      view.follow(step.row, step.column);
    else
      view.move(step.across, step.down);
    EXPECT_EQ(place_of(view), step.seen) << step.what;
  }
  // Three times on a 320x200 picture (mode 4), the cursor at the last cell.
  view.set_zoom(3);
  view.set_picture(320, 200);
  view.follow(24, 39);
  EXPECT_EQ(place_of(view), (Place{214, 134, 106, 66}));
  view.set_zoom(1);
  EXPECT_EQ(place_of(view), (Place{0, 0, 320, 200}));
}

// The view goes to a line of text that changed, the whole line when it fits; a longer one from
// its start with the focus in view.
TEST(ZoomView, HoldsAWholeLineOfTextWhenItFits) {
  host::ZoomView view(2);
  view.set_picture(320, 200);  // mode 4: 40 columns; the view is 20 columns by 12.5 rows
  view.follow(24, 39);
  // "x = 130 y = 50" at columns 16 to 29 of row 8: cut at "x = 13" by the cursor's view.
  view.follow_area(8, 16, 8, 29, 8, 16);
  EXPECT_LE(view.x(), 16 * 8);
  EXPECT_GE(view.x() + view.width(), 30 * 8);
  EXPECT_LE(view.y(), 8 * 8);
  EXPECT_GE(view.y() + view.height(), 9 * 8);
  // The changed line and the input line two rows below: both.
  view.follow_area(14, 12, 22, 27, 14, 12);
  EXPECT_LE(view.y(), 14 * 8);
  EXPECT_GE(view.y() + view.height(), 23 * 8);
  // A question filling the screen: from its first line, as far as fits.
  view.follow_area(0, 0, 24, 39, 0, 0);
  EXPECT_EQ(view.x(), 0);
  EXPECT_EQ(view.y(), 0);
  // A line wider than the view: its start, with the focus cell in view.
  view.follow_area(3, 2, 3, 38, 3, 30);
  EXPECT_LE(view.x(), 30 * 8);
  EXPECT_GE(view.x() + view.width(), 31 * 8);
}

// Rows of a 40-column screen, each text at its column.
std::vector<std::u32string> screen_rows(
    std::initializer_list<std::tuple<int, int, std::u32string>> texts) {
  std::vector<std::u32string> rows(25, std::u32string(40, U' '));
  for (const auto& [row, column, text] : texts)
    rows[static_cast<std::size_t>(row)].replace(static_cast<std::size_t>(column), text.size(),
                                                text);
  return rows;
}

// What the view goes to at a wait: the first changed text, its whole line, the input line too.
TEST(ZoomView, GoesToWhatIsReadFirstOfWhatChanged) {
  // The angle lab: the moving line's values change; the cursor is hidden.
  auto before = screen_rows({{8, 4, U"x = 90  y = 90  x + y = 180"}, {24, 20, U"PRESS F4"}});
  auto now = screen_rows({{8, 4, U"x = 130 y = 50  x + y = 180"}, {24, 20, U"PRESS F4"}});
  auto area = host::reading_area(before, now, false, 0, 0);
  ASSERT_TRUE(area);
  EXPECT_EQ(area->top, 8);
  EXPECT_EQ(area->bottom, 8);
  EXPECT_EQ(area->left, 4) << "from the line's first word, not the changed digit";
  EXPECT_EQ(area->right, 30);
  host::ZoomView view(2);
  view.set_picture(320, 200);
  view.follow(24, 39);
  view.follow_area(area->top, area->left, area->bottom, area->right, area->focus_row,
                   area->focus_column);
  EXPECT_LE(view.x(), 4 * 8);
  // Wider than the view (20 columns): from its start, so "x = 130" is whole, not "x = 13".
  EXPECT_GE(view.x() + view.width(), 11 * 8);

  // The adding lab's next step: the inequality first, the prompt below it later.
  before = screen_rows({{14, 12, U"9 + 10 < 10 + 10"}});
  now = screen_rows({{14, 12, U"9 + 9 < 10 + 9"}, {22, 15, U"PRESS ENTER TO CONTINUE."}});
  area = host::reading_area(before, now, false, 0, 0);
  ASSERT_TRUE(area);
  EXPECT_EQ(area->top, 14);
  EXPECT_EQ(area->left, 12);
  EXPECT_EQ(area->right, 25);

  // A question: its first line, with the answer field when it waits for one.
  now = screen_rows({{1, 7, U"12. In the figure below"}, {22, 13, U"Type in your answer"}});
  area = host::reading_area(before, now, true, 23, 30);
  ASSERT_TRUE(area);
  EXPECT_EQ(area->top, 1);
  EXPECT_EQ(area->bottom, 23);
  EXPECT_EQ(area->focus_row, 1);
  EXPECT_EQ(area->focus_column, 7);
  EXPECT_GE(area->right, 30);

  EXPECT_FALSE(host::reading_area(now, now, true, 23, 30)) << "nothing changed: the cursor rules";
  EXPECT_TRUE(host::reading_area({}, now, true, 99, 200)) << "a cursor off the screen is no fault";
}

TEST(ZoomView, CropsThePartInView) {
  render::Image picture;
  picture.width = 8;
  picture.height = 4;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) picture.rgb.insert(picture.rgb.end(), {uint8_t(x), uint8_t(y), 0});
  host::ZoomView view(2);
  view.set_picture(8, 4);
  view.move(1, 1);
  render::Image part = view.crop(picture);
  ASSERT_EQ(part.width, 4);
  ASSERT_EQ(part.height, 2);
  EXPECT_EQ(part.rgb[0], 2);  // the view is at 2, 1
  EXPECT_EQ(part.rgb[1], 1);
  EXPECT_EQ(part.rgb[(1 * 4 + 3) * 3], 5);
  EXPECT_EQ(part.rgb[(1 * 4 + 3) * 3 + 1], 2);
  render::Image other;  // a picture of another size than the view's is shown whole
  other.width = 2;
  other.height = 2;
  other.rgb.assign(12, 7);
  EXPECT_EQ(view.crop(other).width, 2);
}

}  // namespace
