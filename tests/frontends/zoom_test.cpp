// The window's large view: which part of the picture it shows as the cursor moves and as the
// student moves it.
#include <gtest/gtest.h>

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

TEST(ZoomView, CropsThePartInView) {
  host::Image picture;
  picture.width = 8;
  picture.height = 4;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) picture.rgb.insert(picture.rgb.end(), {uint8_t(x), uint8_t(y), 0});
  host::ZoomView view(2);
  view.set_picture(8, 4);
  view.move(1, 1);
  host::Image part = view.crop(picture);
  ASSERT_EQ(part.width, 4);
  ASSERT_EQ(part.height, 2);
  EXPECT_EQ(part.rgb[0], 2);  // the view is at 2, 1
  EXPECT_EQ(part.rgb[1], 1);
  EXPECT_EQ(part.rgb[(1 * 4 + 3) * 3], 5);
  EXPECT_EQ(part.rgb[(1 * 4 + 3) * 3 + 1], 2);
  host::Image other;  // a picture of another size than the view's is shown whole
  other.width = 2;
  other.height = 2;
  other.rgb.assign(12, 7);
  EXPECT_EQ(view.crop(other).width, 2);
}

}  // namespace
