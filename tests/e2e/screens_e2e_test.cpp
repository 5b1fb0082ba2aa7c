// SHOWTX, WINDOW and the defined windows of a content program under pchost: the screens in the
// snapshots taken at its PAUSE statements.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kBin = fs::path(COURSEC_PATH).parent_path();
const fs::path kSources = E2E_SOURCE_DIR;

class ScreensEndToEnd : public ::testing::Test {
 protected:
  fs::path dir_;

  ScreensEndToEnd() {
    char pattern[] = "/tmp/screens-e2e-XXXXXX";
    dir_ = ::mkdtemp(pattern);
  }
  ~ScreensEndToEnd() override { fs::remove_all(dir_); }

  std::string read(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  int run(const std::vector<std::string>& argv) {
    pid_t child = ::fork();
    if (child == 0) {
      int out = ::open((dir_ / "output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || ::chdir(dir_.c_str()) != 0) ::_exit(126);
      ::dup2(out, 1);
      ::dup2(out, 2);
      std::vector<char*> args;
      for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::vector<std::vector<std::string>> snapshots() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir_ / "snaps")) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::vector<std::string>> result;
    for (const fs::path& file : files) {
      std::istringstream lines(read(file));
      std::vector<std::string> screen;
      for (std::string line; std::getline(lines, line);) screen.push_back(line);
      result.push_back(screen);
    }
    return result;
  }
};

// One dump: its header, the characters of a row (UTF-8) and the attributes of a row (hex).
struct Screen {
  const std::vector<std::string>& lines;
  std::string characters(int row, int from, int to) const {
    const std::string& line = lines.at(1 + row);
    std::string out;
    int column = 0;
    for (std::size_t i = 0; i < line.size(); ++column) {
      std::size_t length = 1;
      unsigned char lead = static_cast<unsigned char>(line[i]);
      if (lead >= 0xF0)
        length = 4;
      else if (lead >= 0xE0)
        length = 3;
      else if (lead >= 0xC0)
        length = 2;
      if (column >= from && column <= to) out += line.substr(i, length);
      i += length;
    }
    return out;
  }
  std::string attributes(int row, int from, int to) const {
    return lines.at(27 + row).substr(2 * from, 2 * (to - from + 1));
  }
};

std::string repeat(const std::string& text, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += text;
  return out;
}

TEST_F(ScreensEndToEnd, SnapshotsAtPauses) {
  ASSERT_EQ(
      run({(kBin / "framec").string(), "-o", "SCREENS", (kSources / "screens.frames").string()}), 0)
      << read(dir_ / "output");
  ASSERT_EQ(run({(kBin / "cfgwrite").string(), "-o", "SCREENS.CFG",
                 (kSources / "screens.config").string()}),
            0)
      << read(dir_ / "output");
  ASSERT_EQ(run({COURSEC_PATH, "-o", "SCREENS", (kSources / "screens.crs").string()}), 0)
      << read(dir_ / "output");
  fs::create_directory(dir_ / "snaps");
  ASSERT_EQ(run({PCHOST_PATH, "--frontend=none", "--clock=virtual", "--snapshots=snaps", "--",
                 "./SCREENS", "SCREENS"}),
            5)
      << read(dir_ / "output");

  const auto dumps = snapshots();
  ASSERT_EQ(dumps.size(), 3u);

  // The title and the menu frame: highlighted words in light red on blue, a closing marker
  // before "," without its blank.
  const Screen menu{dumps[0]};
  EXPECT_EQ(menu.lines[0], "mode 3 palette 0 cursor 8 29 hidden");
  EXPECT_EQ(menu.characters(1, 15, 26), " PRACTICING ");
  EXPECT_EQ(menu.attributes(1, 15, 26), "10" + repeat("74", 10) + "10");
  EXPECT_EQ(menu.characters(7, 20, 52), " 1   Practice Test, 24 questions ");
  EXPECT_EQ(menu.attributes(7, 20, 39), repeat("17", 5) + repeat("1c", 13) + "1717");
  EXPECT_EQ(menu.characters(8, 20, 30), " 2   Labs  ");
  EXPECT_EQ(menu.attributes(8, 20, 30), repeat("17", 5) + repeat("1c", 4) + "1710");
  EXPECT_EQ(menu.attributes(0, 0, 79), repeat("10", 80));

  // The boxed window: yellow on blue, box and inside alike.
  const Screen boxed{dumps[1]};
  EXPECT_EQ(boxed.characters(5, 10, 20), "╔" + repeat("═", 9) + "╗");
  EXPECT_EQ(boxed.characters(10, 10, 20), "║         ║");
  EXPECT_EQ(boxed.characters(15, 10, 20), "╚" + repeat("═", 9) + "╝");
  EXPECT_EQ(boxed.attributes(10, 9, 21), "10" + repeat("1e", 11) + "10");
  EXPECT_EQ(boxed.characters(7, 21, 40), "1   Practice Test, 2");

  // The defined window over it: the shadow two columns to the left and one row down.
  const Screen window{dumps[2]};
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
