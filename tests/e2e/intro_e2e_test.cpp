// intro end to end: the title picture for the seven-second pause, the two introduction windows
// closed with ENTER, exit status 1; and a missing picture.
#include <gtest/gtest.h>

#include <vector>

#include "course_run.h"
#include "pc/pc.h"
#include "pixshow/picture.h"

namespace {

using e2e::CourseRun;
using e2e::kEnter;
using e2e::repeat;

int intro(CourseRun& course, const std::string& keys) {
  return course.run(keys, {"intro", "INTRO"});
}

// The colour of dot (y, x) of a mode 4 picture image.
int picture_dot(const std::vector<uint8_t>& image, int y, int x) {
  uint8_t byte = image[(y & 1) * 8192 + (y >> 1) * 80 + x / 4];
  return (byte >> (6 - 2 * (x % 4))) & 3;
}

TEST(Intro, ShowsThePictureThenTwoWindowsAndEndsWithOne) {
  CourseRun course;
  ASSERT_EQ(intro(course, "A" + kEnter + kEnter), 1) << course.folder().output();
  const auto& screens = course.screens();
  ASSERT_GE(screens.size(), 4u);

  // The pause: mode 4, palette 1, every dot as the picture has it.
  const e2e::Screen& title = screens[0];
  EXPECT_EQ(title.header().substr(0, 16), "mode 4 palette 1");
  std::string file = e2e::read(course.folder() / "VEK.CMP");
  std::vector<uint8_t> image(pixshow::kPictureBytes, 0);
  pixshow::expand_picture(reinterpret_cast<const uint8_t*>(file.data()), file.size(), image.data(),
                          0);
  int differences = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) differences += title.dot(y, x) != picture_dot(image, y, x);
  EXPECT_EQ(differences, 0);

  // The first window: its shadow two columns to the left and one row down, white on blue with
  // light red words, and the prompt below.
  const e2e::Screen& first = screens[1];
  EXPECT_EQ(first.header().substr(0, 6), "mode 3");
  for (int row = 7; row <= 14; ++row) EXPECT_EQ(first.attributes(row, 8, 9), "0000") << row;
  EXPECT_EQ(first.attributes(14, 8, 68), repeat("00", 61));
  EXPECT_EQ(first.attributes(14, 69, 70), "7070");
  EXPECT_EQ(first.attributes(6, 10, 70), repeat("17", 61));
  EXPECT_EQ(first.attributes(5, 10, 10), "70");
  EXPECT_NE(first.row(7).find("Welcome to PRACTICING TO TAKE THE VEK GENERAL TEST."),
            std::string::npos);
  EXPECT_EQ(first.attributes(7, 25, 26), "1c1c");
  EXPECT_EQ(first.characters(21, 40, 51), "Press ENTER.");

  // A key other than ENTER is refused: the same window waits again.
  EXPECT_TRUE(screens[2].contains("Welcome to"));
  EXPECT_FALSE(screens[2].contains("HOW THE COURSE WORKS"));

  // The second window, rows 2 to 18, without a prompt of its own.
  const e2e::Screen& second = screens.back();
  EXPECT_TRUE(second.row(3).find("HOW THE COURSE WORKS") != std::string::npos);
  EXPECT_EQ(second.attributes(2, 10, 72), repeat("17", 63));
  EXPECT_EQ(second.attributes(19, 8, 70), repeat("00", 63));
  // After intro ends the screen is back in text mode.
  EXPECT_EQ(course.last().header().substr(0, 6), "mode 3");
}

TEST(Intro, GoesOnWithoutItsPicture) {
  CourseRun course;
  e2e::fs::remove(course.folder() / "VEK.CMP");
  ASSERT_EQ(intro(course, kEnter + kEnter), 1) << course.folder().output();
  const e2e::Screen& title = course.screens()[0];
  EXPECT_EQ(title.header().substr(0, 6), "mode 4");
  EXPECT_TRUE(course.screens()[1].contains("Welcome to"));
}

}  // namespace
