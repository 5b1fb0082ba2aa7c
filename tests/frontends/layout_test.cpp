#include <gtest/gtest.h>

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

}  // namespace
}  // namespace host
