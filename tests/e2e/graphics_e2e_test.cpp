// Graphics programs under pchost: the table chrtab leaves resident shapes character 200 of a
// content program in mode 4, and PIXSHOW run by DOSCMD draws its picture under a content program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "course_run.h"
#include "pc/pc.h"
#include "pixshow/picture.h"

namespace {

namespace fs = std::filesystem;

// A configuration with ENTER as the key WAITKY takes.
constexpr const char* kConfig = "C      TXT000013000~N 000   000201205187186200188Y@";

class GraphicsEndToEnd : public ::testing::Test {
 protected:
  e2e::Scratch dir_;

  void write(const std::string& name, const std::string& text) { e2e::write(dir_ / name, text); }
  std::string read(const fs::path& file) const { return e2e::read(file); }

  // Compiles a content program of this folder's sources into the test folder, with its
  // configuration and empty frame files.
  void build(const std::string& base, const std::string& source) {
    ASSERT_EQ(e2e::build_program(dir_, base, source, kConfig), 0) << dir_.output();
  }

  // Runs the commands as a batch file under pchost with ENTER typed at the first key wait;
  // returns the exit status and leaves the last snapshot in `screen`.
  int run_under_host(const std::vector<std::string>& commands, e2e::Screen& screen) {
    std::string batch = "@ECHO OFF\r\n";
    for (const std::string& command : commands) batch += command + "\r\n";
    write("RUN.BAT", batch);
    write("keys", "\r");
    fs::create_directory(dir_ / "snaps");
    const int status = dir_.run(
        {PCHOST_PATH, "--frontend=none", "--keys=keys", "--snapshots=snaps", "--", "RUN.BAT"});
    const std::vector<e2e::Screen> screens = e2e::snapshots(dir_ / "snaps");
    if (!screens.empty()) screen = screens.back();
    return status;
  }
};

// The dots of text cell (5, 10) as the snapshot shows them, against a shape in colour 3.
void expect_cell_shape(const e2e::Screen& screen, const uint8_t shape[8]) {
  for (int line = 0; line < 8; ++line) {
    std::string expected;
    for (int x = 0; x < 8; ++x) expected += (shape[line] >> (7 - x)) & 1 ? '3' : '0';
    EXPECT_EQ(screen.lines[1 + 40 + line].substr(80, 8), expected) << line;
  }
}

TEST_F(GraphicsEndToEnd, ChrtabShapesCharacter200InMode4) {
  build("CHR200", "chr200.crs");
  std::string table(1024, '\0');
  const uint8_t shape[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x99};
  table.replace((200 - 128) * 8, 8, reinterpret_cast<const char*>(shape), 8);
  write("EXTASCII.TAB", table);
  e2e::Screen screen;
  ASSERT_EQ(run_under_host({"chrtab", "CHR200 CHR200"}, screen), 0) << dir_.output();
  ASSERT_EQ(screen.lines.size(), 227u);
  EXPECT_EQ(screen.header().rfind("mode 4", 0), 0u) << screen.header();
  EXPECT_EQ(screen.lines[201], "text");
  EXPECT_EQ(screen.characters(5, 10, 10), "╚");
  expect_cell_shape(screen, shape);
}

TEST_F(GraphicsEndToEnd, CourseTableFromTheBuildShapesCharacter200) {
  build("CHR200", "chr200.crs");
  fs::copy_file(fs::path(COURSE_DIR) / "EXTASCII.TAB", dir_ / "EXTASCII.TAB");
  e2e::Screen screen;
  ASSERT_EQ(run_under_host({"chrtab", "CHR200 CHR200"}, screen), 0) << dir_.output();
  ASSERT_EQ(screen.lines.size(), 227u);
  expect_cell_shape(screen, pc::adapter_font() + 200 * 8);
}

TEST_F(GraphicsEndToEnd, WithoutChrtabCharacter200IsBlankInMode4) {
  build("CHR200", "chr200.crs");
  e2e::Screen screen;
  ASSERT_EQ(run_under_host({"CHR200 CHR200"}, screen), 0) << dir_.output();
  ASSERT_EQ(screen.lines.size(), 227u);
  for (int line = 0; line < 8; ++line)
    EXPECT_EQ(screen.lines[1 + 40 + line].substr(80, 8), "00000000");
}

TEST_F(GraphicsEndToEnd, DoscmdRunsPixshowAndItsPictureIsInTheNextSnapshot) {
  build("PIXDOS", "pixshow_doscmd.crs");
  fs::copy_file(fs::path(COURSE_DIR) / "PRACT.CMP", dir_ / "PRACT.CMP");
  const std::string records = read(dir_ / "PRACT.CMP");
  std::vector<uint8_t> image(pixshow::kPictureBytes, 0);
  pixshow::expand_picture(reinterpret_cast<const uint8_t*>(records.data()),
                          std::min(records.size(), pixshow::kPictureBytes), image.data(), 0);

  e2e::Screen screen;
  ASSERT_EQ(run_under_host({"PIXDOS PIXDOS"}, screen), 0) << dir_.output();
  ASSERT_EQ(screen.lines.size(), 227u);
  EXPECT_EQ(screen.header().rfind("mode 6", 0), 0u) << screen.header();
  int lit = 0;
  for (int y = 0; y < 200; ++y) {
    std::string expected;
    for (int x = 0; x < 640; ++x) {
      const uint8_t byte = image[(y & 1) * 8192 + (y >> 1) * 80 + x / 8];
      expected += (byte >> (7 - x % 8)) & 1 ? '1' : '0';
    }
    lit += static_cast<int>(std::count(expected.begin(), expected.end(), '1'));
    ASSERT_EQ(screen.lines[1 + y], expected) << "scan line " << y;
  }
  EXPECT_GT(lit, 1000);  // the graphs are there
}

// The DOSCMD forms course content uses (COPY, REN, DEL of its own files, a picture shown by
// PIXSHOW): each runs, and the frame files are usable again after every one.
TEST_F(GraphicsEndToEnd, DoscmdCopiesRenamesAndDeletesAndTheFramesStayUsable) {
  const fs::path bin = fs::path(COURSEC_PATH).parent_path();
  ASSERT_EQ(dir_.run({(bin / "framec").string(), "-o", "DOSF",
                      (fs::path(E2E_SOURCE_DIR) / "screens.frames").string()}),
            0)
      << dir_.output();
  ASSERT_EQ(dir_.run({COURSEC_PATH, "-o", "DOSF",
                      (fs::path(E2E_SOURCE_DIR) / "doscmd_files.crs").string()}),
            0)
      << dir_.output();
  write("DOSF.CFG", kConfig);
  fs::copy_file(fs::path(COURSE_DIR) / "PRACT.CMP", dir_ / "PRACT.CMP");
  write("keys", "\r\r");
  fs::create_directory(dir_ / "snaps");
  ASSERT_EQ(dir_.run({PCHOST_PATH, "--frontend=none", "--keys=keys", "--snapshots=snaps", "--",
                      "DOSF", "DOSF"}),
            0)
      << dir_.output();
  const std::vector<e2e::Screen> screens = e2e::snapshots(dir_ / "snaps");
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_TRUE(screens[0].contains("Practice Test")) << screens[0].row(7);
  EXPECT_EQ(screens[1].header().rfind("mode 6", 0), 0u) << screens[1].header();
  EXPECT_TRUE(screens[1].contains("Welcome to the")) << screens[1].row(20);
  EXPECT_EQ(read(dir_ / "KEPT.FRM"), read(dir_ / "DOSF.FRM"));
  EXPECT_FALSE(fs::exists(dir_ / "PROBE.FRM"));
  EXPECT_FALSE(fs::exists(dir_ / "PROBE.OLD"));
}

}  // namespace
