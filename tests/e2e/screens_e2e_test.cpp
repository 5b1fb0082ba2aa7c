// SHOWTX, WINDOW and the defined windows of a content program under pchost: the screens in the
// snapshots taken at its PAUSE statements.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

namespace fs = std::filesystem;

using e2e::repeat;
using e2e::Screen;

const fs::path kBin = fs::path(COURSEC_PATH).parent_path();
const fs::path kSources = E2E_SOURCE_DIR;

class ScreensEndToEnd : public ::testing::Test {
 protected:
  e2e::Scratch dir_;

  int run(const std::vector<std::string>& argv) { return dir_.run(argv); }
  std::vector<Screen> snapshots() { return e2e::snapshots(dir_ / "snaps"); }
};

TEST_F(ScreensEndToEnd, SnapshotsAtPauses) {
  ASSERT_EQ(
      run({(kBin / "framec").string(), "-o", "SCREENS", (kSources / "screens.frames").string()}), 0)
      << dir_.output();
  ASSERT_EQ(run({(kBin / "cfgwrite").string(), "-o", "SCREENS.CFG",
                 (kSources / "screens.config").string()}),
            0)
      << dir_.output();
  ASSERT_EQ(run({COURSEC_PATH, "-o", "SCREENS", (kSources / "screens.crs").string()}), 0)
      << dir_.output();
  fs::create_directory(dir_ / "snaps");
  ASSERT_EQ(run({PCHOST_PATH, "--frontend=none", "--clock=virtual", "--snapshots=snaps", "--",
                 "SCREENS", "SCREENS"}),
            5)
      << dir_.output();

  const auto dumps = snapshots();
  ASSERT_EQ(dumps.size(), 3u);

  // The title and the menu frame: highlighted words in light red on blue, a closing marker
  // before "," without its blank.
  const Screen& menu = dumps[0];
  EXPECT_EQ(menu.lines[0], "mode 3 palette 0 cursor 8 29 hidden");
  EXPECT_EQ(menu.characters(1, 15, 26), " PRACTICING ");
  EXPECT_EQ(menu.attributes(1, 15, 26), "10" + repeat("74", 10) + "10");
  EXPECT_EQ(menu.characters(7, 20, 52), " 1   Practice Test, 24 questions ");
  EXPECT_EQ(menu.attributes(7, 20, 39), repeat("17", 5) + repeat("1c", 13) + "1717");
  EXPECT_EQ(menu.characters(8, 20, 30), " 2   Labs  ");
  EXPECT_EQ(menu.attributes(8, 20, 30), repeat("17", 5) + repeat("1c", 4) + "1710");
  EXPECT_EQ(menu.attributes(0, 0, 79), repeat("10", 80));

  // The boxed window: yellow on blue, box and inside alike.
  const Screen& boxed = dumps[1];
  EXPECT_EQ(boxed.characters(5, 10, 20), "╔" + repeat("═", 9) + "╗");
  EXPECT_EQ(boxed.characters(10, 10, 20), "║         ║");
  EXPECT_EQ(boxed.characters(15, 10, 20), "╚" + repeat("═", 9) + "╝");
  EXPECT_EQ(boxed.attributes(10, 9, 21), "10" + repeat("1e", 11) + "10");
  EXPECT_EQ(boxed.characters(7, 21, 40), "1   Practice Test, 2");

  // The defined window over it: the shadow two columns to the left and one row down.
  const Screen& window = dumps[2];
  for (int row = 7; row <= 13; ++row) {
    EXPECT_EQ(window.attributes(row, 7, 10), "10000017") << row;
  }
  EXPECT_EQ(window.attributes(14, 7, 71), "10" + repeat("00", 61) + "101010");
  EXPECT_EQ(window.attributes(6, 8, 71), "1010" + repeat("17", 61) + "10");
  EXPECT_EQ(window.characters(7, 10, 40), "  Welcome to the  VEK  course. ");
  EXPECT_EQ(window.attributes(7, 10, 40), repeat("17", 18) + repeat("1c", 3) + repeat("17", 10));
  EXPECT_EQ(window.characters(9, 10, 24), "  Press  ENTER.");
  EXPECT_EQ(window.attributes(9, 17, 24), "1717" + repeat("1c", 5) + "17");
  EXPECT_EQ(window.characters(15, 10, 20), "╚" + repeat("═", 9) + "╝");  // the box still shows
}

}  // namespace
