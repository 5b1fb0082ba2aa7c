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

render::Image checkerboard() {
  render::Image image;
  image.width = 4;
  image.height = 2;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      for (int c = 0; c < 3; ++c) image.rgb.push_back((x + y) % 2 ? 255 : 0);
  return image;
}

TEST(PictureLayout, SharpScalingKeepsWholeMultiplesExactAndBlendsOnlyAtEdges) {
  render::Image image = checkerboard();
  render::Image doubled = scale_sharp(image, 8, 6);
  EXPECT_EQ(doubled.rgb, enlarge(image, 2, 3).rgb);
  // 4 -> 6 columns: every other output column straddles two source dots.
  render::Image stretched = scale_sharp(image, 6, 2);
  ASSERT_EQ(stretched.width, 6);
  EXPECT_EQ(stretched.rgb[0], 0);
  EXPECT_EQ(stretched.rgb[3], 128);
  EXPECT_EQ(stretched.rgb[6], 255);
  EXPECT_TRUE(scale_sharp(render::Image(), 10, 10).rgb.empty());
}

// A line one dot high stays whole at any height: rows are never blended, each output row is the
// nearest adapter row, and the line takes one or two whole output rows of its own colour.
TEST(PictureLayout, RowsAreNeverBlendedSoOneDotLinesStayWhole) {
  render::Image image;
  image.width = 4;
  image.height = 200;
  image.rgb.assign(static_cast<std::size_t>(4 * 200 * 3), 0);
  for (int x = 0; x < 4; ++x)
    for (int c = 0; c < 3; ++c) image.rgb[static_cast<std::size_t>((100 * 4 + x) * 3 + c)] = 255;
  for (int height : {200, 250, 333, 480, 600, 731, 1080}) {
    render::Image out = scale_sharp(image, 4, height);
    int lit = 0;
    for (int y = 0; y < height; ++y) {
      uint8_t v = out.rgb[static_cast<std::size_t>(y * 4 * 3)];
      EXPECT_TRUE(v == 0 || v == 255) << "height " << height << " row " << y << " is " << int(v);
      lit += v == 255;
    }
    EXPECT_GE(lit, height / 200) << height;
    EXPECT_LE(lit, height / 200 + 1) << height;
  }
}

// The window redraws only what a blinking cell (or a run of them, or the cursor) reaches: that
// must be exactly what a whole redraw gives there, and every output pixel that shows any of the
// cells must be inside it.
TEST(PictureLayout, APartialRedrawMatchesTheWholeOne) {
  struct Area {
    const char* name;
    int top, bottom, left, right;  // adapter pixels
  } areas[] = {
      {"a text row", 8, 16, 0, 64},
      {"a cell", 8, 16, 16, 24},
      {"the last cell", 32, 40, 56, 64},
      {"the first cell", 0, 8, 0, 8},
  };
  render::Image image;
  image.width = 64;
  image.height = 40;
  for (int i = 0; i < image.width * image.height; ++i)
    for (int c = 0; c < 3; ++c) image.rgb.push_back(static_cast<uint8_t>((i * 37 + c * 11) % 251));
  constexpr int kWidth = 150, kHeight = 113;
  SharpScaler scaler(image.width, image.height, kWidth, kHeight);
  std::vector<uint32_t> whole(kWidth * kHeight);
  scaler.scale_rows(image, 0, kHeight, whole.data(), kWidth);
  for (const Area& area : areas) {
    SCOPED_TRACE(area.name);
    render::Image changed = image;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left * 3; x < area.right * 3; ++x)
        changed.rgb[y * image.width * 3 + x] ^= 0xFF;
    std::vector<uint32_t> redrawn(kWidth * kHeight);
    scaler.scale_rows(changed, 0, kHeight, redrawn.data(), kWidth);
    int top = 0, bottom = 0, left = 0, right = 0;
    scaler.output_rows(area.top, area.bottom, top, bottom);
    scaler.output_columns(area.left, area.right, left, right);
    ASSERT_LT(top, bottom);
    ASSERT_LT(left, right);
    int outside = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        bool inside = y >= top && y < bottom && x >= left && x < right;
        if (whole[y * kWidth + x] != redrawn[y * kWidth + x] && !inside && ++outside <= 3)
          ADD_FAILURE() << "pixel " << x << "," << y << " changed outside";
      }
    // The area drawn alone into a canvas that holds the old picture gives the new one.
    std::vector<uint32_t> canvas = whole;
    scaler.scale_area(changed, top, bottom, left, right, canvas.data() + top * kWidth + left,
                      kWidth);
    EXPECT_TRUE(canvas == redrawn);
  }
}

}  // namespace
}  // namespace host
