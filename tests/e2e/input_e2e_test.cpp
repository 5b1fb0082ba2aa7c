// Input statements of a content program under pchost: the screen at every wait for the keys of
// a key script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "course_run.h"

namespace {

// Colour, ENTER as WAITKY's key, no type-ahead discarding.
constexpr const char* kConfig = "C      TXT000013000~N 000   000201205187186200188Y@";

class InputEndToEnd : public ::testing::Test {
 protected:
  e2e::Scratch dir_;

  void write(const std::string& name, const std::string& text) { e2e::write(dir_ / name, text); }
  std::string read(const e2e::fs::path& file) const { return e2e::read(file); }
  int run(const std::vector<std::string>& argv) { return dir_.run(argv); }

  // INPUTS from input_fields.crs with a configuration and empty frame files.
  void build(const std::string& config) {
    ASSERT_EQ(e2e::build_program(dir_, "INPUTS", "input_fields.crs", config), 0) << dir_.output();
  }

  // The snapshots in order.
  std::vector<e2e::Screen> snapshots(const std::string& folder = "snaps") {
    return e2e::snapshots(dir_ / folder);
  }
};

// A whole text row as the dump has it, trailing blanks included.
std::string row(const e2e::Screen& screen, int r) {
  return screen.lines.size() > 1u + r ? screen.lines[1 + r] : "<missing>";
}

const std::string kKeys = std::string("42\r") + std::string("\0\x44", 2) + "7\r3\r";

TEST_F(InputEndToEnd, SnapshotsFollowTheKeys) {
  build(kConfig);
  write("keys", kKeys);
  int status = run({PCHOST_PATH, "--frontend=none", "--clock=virtual", "--keys=keys",
                    "--snapshots=snaps", "--", "INPUTS", "INPUTS"});
  ASSERT_EQ(status, 3) << dir_.output();

  auto screens = snapshots();
  // A wait for each of the eight keys, and one for the error beep after "7".
  ASSERT_EQ(screens.size(), 9u);
  auto padded = [](std::string text) { return text + std::string(80 - text.size(), ' '); };

  EXPECT_EQ(screens[0].header(), "mode 3 palette 0 cursor 1 8 shown");
  EXPECT_EQ(row(screens[0], 1), padded("NUMBER:"));
  EXPECT_EQ(screens[2].header(), "mode 3 palette 0 cursor 1 10 shown");
  EXPECT_EQ(row(screens[2], 1), padded("NUMBER: 42"));

  // INPKEY on the answer line; F10 ends it and the content runs F10RET.
  EXPECT_EQ(screens[3].header(), "mode 3 palette 0 cursor 23 0 shown");
  EXPECT_EQ(row(screens[4], 10), padded("F10 PRESSED"));
  EXPECT_EQ(screens[4].header(), "mode 3 palette 0 cursor 23 0 shown") << "CHOOSE shows the cursor";

  // "7" is out of range: the message, then the beep, then the next key clears the line.
  EXPECT_EQ(row(screens[6], 23), padded("7" + std::string(43, ' ') + "INVALID RESPONSE"));
  EXPECT_EQ(row(screens[7], 23), row(screens[6], 23));
  EXPECT_EQ(row(screens[8], 23), padded("3"));
  EXPECT_EQ(screens[8].header(), "mode 3 palette 0 cursor 23 1 shown");
}

TEST_F(InputEndToEnd, LoggedRunReplaysFromItsLog) {
  std::string config = kConfig;
  config[20] = 'L';
  build(config);
  write("keys", kKeys);
  ASSERT_EQ(run({PCHOST_PATH, "--frontend=none", "--clock=virtual", "--keys=keys", "--",
                 "INPUTS INPUTS > LOG"}),
            3)
      << dir_.output();
  EXPECT_EQ(read(dir_ / "LOG"), kKeys);

  config[20] = 'D';
  config.replace(10, 3, "020");
  write("INPUTS.CFG", config);
  ASSERT_EQ(run({PCHOST_PATH, "--frontend=none", "--clock=virtual", "--snapshots=replay", "--",
                 "INPUTS INPUTS < LOG"}),
            3)
      << dir_.output();
  auto screens = snapshots("replay");
  ASSERT_FALSE(screens.empty());
  const auto& last = screens.back();  // the half-delay after CHOOSE
  EXPECT_EQ(row(last, 1).substr(0, 10), "NUMBER: 42");
  EXPECT_EQ(row(last, 10).substr(0, 11), "F10 PRESSED");
}

}  // namespace
