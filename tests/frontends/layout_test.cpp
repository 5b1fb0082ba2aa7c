#include <gtest/gtest.h>

#include <algorithm>

#include "host/window/picture_layout.h"

namespace host {
namespace {

struct LayoutCase {
  int output_width, output_height, source_width, source_height;
  Aspect aspect;
  PictureLayout expected;
};

TEST(PictureLayout, FitsCentresAndEnlargesByWholeFactors) {
  const LayoutCase cases[] = {
      {960, 720, 640, 200, Aspect::FourThree, {0, 0, 960, 720, 2, 4}},
      {1280, 720, 640, 200, Aspect::FourThree, {160, 0, 960, 720, 2, 4}},
      {800, 800, 320, 200, Aspect::FourThree, {0, 100, 800, 600, 3, 3}},
      {1280, 960, 640, 200, Aspect::Square, {0, 280, 1280, 400, 2, 2}},
      {1000, 700, 320, 200, Aspect::Square, {20, 50, 960, 600, 3, 3}},
      {500, 300, 640, 200, Aspect::Square, {0, 72, 500, 156, 1, 1}},
  };
  for (const LayoutCase& c : cases) {
    PictureLayout got =
        layout_picture(c.output_width, c.output_height, c.source_width, c.source_height, c.aspect);
    EXPECT_EQ(got.x, c.expected.x) << c.output_width << "x" << c.output_height;
    EXPECT_EQ(got.y, c.expected.y) << c.output_width << "x" << c.output_height;
    EXPECT_EQ(got.width, c.expected.width) << c.output_width << "x" << c.output_height;
    EXPECT_EQ(got.height, c.expected.height) << c.output_width << "x" << c.output_height;
    EXPECT_EQ(got.factor_x, c.expected.factor_x) << c.output_width << "x" << c.output_height;
    EXPECT_EQ(got.factor_y, c.expected.factor_y) << c.output_width << "x" << c.output_height;
  }
  EXPECT_EQ(layout_picture(0, 0, 640, 200, Aspect::FourThree).width, 0);
}

Image checkerboard() {
  Image image;
  image.width = 4;
  image.height = 2;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      for (int c = 0; c < 3; ++c) image.rgb.push_back((x + y) % 2 ? 255 : 0);
  return image;
}

TEST(PictureLayout, SharpScalingKeepsWholeMultiplesExactAndBlendsOnlyAtEdges) {
  Image image = checkerboard();
  Image doubled = scale_sharp(image, 8, 6);
  EXPECT_EQ(doubled.rgb, enlarge(image, 2, 3).rgb);
  // 4 -> 6 columns: every other output column straddles two source dots.
  Image stretched = scale_sharp(image, 6, 2);
  ASSERT_EQ(stretched.width, 6);
  EXPECT_EQ(stretched.rgb[0], 0);
  EXPECT_EQ(stretched.rgb[3], 128);
  EXPECT_EQ(stretched.rgb[6], 255);
  EXPECT_TRUE(scale_sharp(Image(), 10, 10).rgb.empty());
}

// The window redraws only the rows a blinking text row reaches: they must be exactly the rows a
// whole redraw would give, and every row that shows any of that text row must be among them.
TEST(PictureLayout, APartialRedrawMatchesTheWholeOne) {
  Image image;
  image.width = 64;
  image.height = 40;
  for (int i = 0; i < image.width * image.height; ++i)
    for (int c = 0; c < 3; ++c) image.rgb.push_back(static_cast<uint8_t>((i * 37 + c * 11) % 251));
  SharpScaler scaler(image.width, image.height, 150, 113);
  std::vector<uint32_t> whole(150 * 113);
  scaler.scale_rows(image, 0, 113, whole.data(), 150);
  Image changed = image;
  for (int y = 8; y < 16; ++y)
    for (int x = 0; x < image.width * 3; ++x) changed.rgb[y * image.width * 3 + x] ^= 0xFF;
  std::vector<uint32_t> redrawn(150 * 113);
  scaler.scale_rows(changed, 0, 113, redrawn.data(), 150);
  int first = 0, last = 0;
  scaler.output_rows(8, 16, first, last);
  ASSERT_LT(first, last);
  for (int y = 0; y < 113; ++y) {
    bool differs = !std::equal(whole.begin() + y * 150, whole.begin() + (y + 1) * 150,
                               redrawn.begin() + y * 150);
    if (differs) {
      EXPECT_TRUE(y >= first && y < last) << "row " << y << " changed outside";
    }
  }
  std::vector<uint32_t> part((last - first) * 150);
  scaler.scale_rows(changed, first, last, part.data(), 150);
  EXPECT_TRUE(std::equal(part.begin(), part.end(), redrawn.begin() + first * 150));
}

}  // namespace
}  // namespace host
