// Graphics programs under pchost: the table chrtab leaves resident shapes character 200 of a
// content program in mode 4, and PIXSHOW run by DOSCMD draws its picture under a content program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/pc.h"

namespace {

namespace fs = std::filesystem;

// A configuration with ENTER as the key WAITKY takes.
constexpr const char* kConfig = "C      TXT000013000~N 000   000201205187186200188Y@";

class GraphicsEndToEnd : public ::testing::Test {
 protected:
  fs::path dir_;

  GraphicsEndToEnd() {
    char pattern[] = "/tmp/graphics-e2e-XXXXXX";
    dir_ = ::mkdtemp(pattern);
  }
  ~GraphicsEndToEnd() override { fs::remove_all(dir_); }

  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string read(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Runs `argv` in the test folder, output into the file "output"; the exit status, or -1.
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

  // Compiles a content program of this folder's sources into the test folder, with its
  // configuration and empty frame files.
  void build(const std::string& base, const std::string& source) {
    ASSERT_EQ(run({COURSEC_PATH, "-o", base, std::string(E2E_SOURCE_DIR) + "/" + source}), 0)
        << read(dir_ / "output");
    write(base + ".CFG", kConfig);
    write(base + ".FRM", "");
    write(base + ".IND", "");
  }

  // Runs a shell command line under pchost with ENTER typed at the first key wait; returns the
  // exit status and leaves the last snapshot's lines in `screen`.
  int run_under_host(const std::string& command, std::vector<std::string>& screen) {
    write("keys", "\r");
    fs::create_directory(dir_ / "snaps");
    const int status = run({PCHOST_PATH, "--frontend=none", "--keys=keys", "--snapshots=snaps",
                            "--", "/bin/sh", "-c", command});
    fs::path last;
    for (const auto& entry : fs::directory_iterator(dir_ / "snaps"))
      if (last.empty() || entry.path() > last) last = entry.path();
    std::istringstream lines(last.empty() ? "" : read(last));
    for (std::string line; std::getline(lines, line);) screen.push_back(line);
    return status;
  }

  // The 40 or 80 characters of text row `row` in a graphics snapshot, as UTF-8.
  static std::string text_row(const std::vector<std::string>& screen, int row) {
    return screen.size() > 202u + row ? screen[202 + row] : "";
  }
};

// The dots of text cell (5, 10) as the snapshot shows them, against a shape in colour 3.
void expect_cell_shape(const std::vector<std::string>& screen, const uint8_t shape[8]) {
  for (int line = 0; line < 8; ++line) {
    std::string expected;
    for (int x = 0; x < 8; ++x) expected += (shape[line] >> (7 - x)) & 1 ? '3' : '0';
    EXPECT_EQ(screen[1 + 40 + line].substr(80, 8), expected) << line;
  }
}

TEST_F(GraphicsEndToEnd, ChrtabShapesCharacter200InMode4) {
  build("CHR200", "chr200.crs");
  std::string table(1024, '\0');
  const uint8_t shape[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x99};
  table.replace((200 - 128) * 8, 8, reinterpret_cast<const char*>(shape), 8);
  write("EXTASCII.TAB", table);
  std::vector<std::string> screen;
  ASSERT_EQ(run_under_host("chrtab && ./CHR200 CHR200", screen), 0) << read(dir_ / "output");
  ASSERT_EQ(screen.size(), 227u);
  EXPECT_EQ(screen[0].rfind("mode 4", 0), 0u) << screen[0];
  EXPECT_EQ(screen[201], "text");
  EXPECT_EQ(text_row(screen, 5).substr(10, 3), "╚");  // three UTF-8 bytes
  expect_cell_shape(screen, shape);
}

TEST_F(GraphicsEndToEnd, CourseTableFromTheBuildShapesCharacter200) {
  build("CHR200", "chr200.crs");
  fs::copy_file(fs::path(COURSE_DIR) / "EXTASCII.TAB", dir_ / "EXTASCII.TAB");
  std::vector<std::string> screen;
  ASSERT_EQ(run_under_host("chrtab && ./CHR200 CHR200", screen), 0) << read(dir_ / "output");
  ASSERT_EQ(screen.size(), 227u);
  expect_cell_shape(screen, pc::adapter_font() + 200 * 8);
}

TEST_F(GraphicsEndToEnd, WithoutChrtabCharacter200IsBlankInMode4) {
  build("CHR200", "chr200.crs");
  std::vector<std::string> screen;
  ASSERT_EQ(run_under_host("./CHR200 CHR200", screen), 0) << read(dir_ / "output");
  ASSERT_EQ(screen.size(), 227u);
  for (int line = 0; line < 8; ++line) EXPECT_EQ(screen[1 + 40 + line].substr(80, 8), "00000000");
}

TEST_F(GraphicsEndToEnd, DoscmdRunsPixshowAndItsPictureIsInTheNextSnapshot) {
  build("PIXDOS", "pixshow_doscmd.crs");
  fs::copy_file(fs::path(COURSE_DIR) / "PRACT.CMP", dir_ / "PRACT.CMP");
  const std::string records = read(dir_ / "PRACT.CMP");
  std::vector<uint8_t> image(pc::kPictureBytes, 0);
  pc::expand_picture(reinterpret_cast<const uint8_t*>(records.data()),
                     std::min(records.size(), pc::kPictureBytes), image.data(), 0);

  std::vector<std::string> screen;
  ASSERT_EQ(run_under_host("./PIXDOS PIXDOS", screen), 0) << read(dir_ / "output");
  ASSERT_EQ(screen.size(), 227u);
  EXPECT_EQ(screen[0].rfind("mode 6", 0), 0u) << screen[0];
  int lit = 0;
  for (int y = 0; y < 200; ++y) {
    std::string expected;
    for (int x = 0; x < 640; ++x) {
      const uint8_t byte = image[(y & 1) * 8192 + (y >> 1) * 80 + x / 8];
      expected += (byte >> (7 - x % 8)) & 1 ? '1' : '0';
    }
    lit += static_cast<int>(std::count(expected.begin(), expected.end(), '1'));
    ASSERT_EQ(screen[1 + y], expected) << "scan line " << y;
  }
  EXPECT_GT(lit, 1000);  // the graphs are there
}

}  // namespace
