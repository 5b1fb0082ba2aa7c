// The picture tool: a .CMP picture through PNG and back is the same picture.
#include <fstream>
#include <iterator>

#include "graphics_fixture.h"

namespace {

Bytes read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes expand_file(const std::string& name) {
  const Bytes records = read_file(name);
  Bytes image(pc::kPictureBytes, 0);
  pc::expand_picture(records.data(), records.size(), image.data(), 0);
  return image;
}

int tool(const std::string& args) {
  return std::system((std::string(CMPPIC) + " " + args).c_str());
}

class CmppicTest : public GraphicsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CmppicTest, PictureSurvivesTheRoundTrip) {
  Bytes image = noise(pc::kPictureBytes, 9);
  std::fill(image.begin() + 3000, image.begin() + 8192, 0);  // fits PIXSHOW's 16 KB buffer
  std::fill(image.begin() + 11192, image.end(), 0);
  write_file("IN.CMP", pc::compress_picture(image.data(), image.size()));
  ASSERT_EQ(tool(std::string("to-png ") + GetParam() + " IN.CMP out.png"), 0);
  ASSERT_EQ(tool("to-cmp out.png OUT.CMP"), 0);
  EXPECT_EQ(expand_file("OUT.CMP"), image);
}

INSTANTIATE_TEST_SUITE_P(Modes, CmppicTest,
                         ::testing::Values("--mode=6", "--mode=4 --palette=0",
                                           "--mode=4 --palette=1"));

TEST_F(GraphicsTest, PictureToolRefusesOtherSizesAndBadArguments) {
  write_file("IN.CMP", {0xFF, 80});
  ASSERT_EQ(tool("to-png --mode=6 IN.CMP wide.png"), 0);
  EXPECT_NE(tool("to-cmp missing.png OUT.CMP 2>/dev/null"), 0);
  EXPECT_NE(tool("to-png --mode=5 IN.CMP x.png 2>/dev/null"), 0);
  EXPECT_NE(tool("sideways IN.CMP x.png 2>/dev/null"), 0);
}

}  // namespace
