// Input statements of a content program under pchost: the screen at every wait for the keys of
// a key script.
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

// Colour, ENTER as WAITKY's key, no type-ahead discarding.
constexpr const char* kConfig = "C      TXT000013000~N 000   000201205187186200188Y@";

class InputEndToEnd : public ::testing::Test {
 protected:
  fs::path dir_;

  InputEndToEnd() {
    char pattern[] = "/tmp/input-e2e-XXXXXX";
    dir_ = ::mkdtemp(pattern);
  }
  ~InputEndToEnd() override { fs::remove_all(dir_); }

  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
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

  // INPUTS from input_fields.crs with a configuration and empty frame files.
  void build(const std::string& config) {
    ASSERT_EQ(
        run({COURSEC_PATH, "-o", "INPUTS", std::string(E2E_SOURCE_DIR) + "/input_fields.crs"}), 0)
        << read(dir_ / "output");
    write("INPUTS.CFG", config);
    write("INPUTS.FRM", "");
    write("INPUTS.IND", "");
  }

  // The snapshots in order, each as its lines.
  std::vector<std::vector<std::string>> snapshots(const std::string& folder = "snaps") {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir_ / folder)) files.push_back(entry.path());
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

std::string row(const std::vector<std::string>& screen, int r) {
  return screen.size() > 1u + r ? screen[1 + r] : "<missing>";
}

const std::string kKeys = std::string("42\r") + std::string("\0\x44", 2) + "7\r3\r";

TEST_F(InputEndToEnd, SnapshotsFollowTheKeys) {
  build(kConfig);
  write("keys", kKeys);
  int status = run({PCHOST_PATH, "--frontend=none", "--clock=virtual", "--keys=keys",
                    "--snapshots=snaps", "--", "./INPUTS", "INPUTS"});
  ASSERT_EQ(status, 3) << read(dir_ / "output");

  auto screens = snapshots();
  // A wait for each of the eight keys, and one for the error beep after "7".
  ASSERT_EQ(screens.size(), 9u);
  auto padded = [](std::string text) { return text + std::string(80 - text.size(), ' '); };

  EXPECT_EQ(screens[0][0], "mode 3 palette 0 cursor 1 8 shown");
  EXPECT_EQ(row(screens[0], 1), padded("NUMBER:"));
  EXPECT_EQ(screens[2][0], "mode 3 palette 0 cursor 1 10 shown");
  EXPECT_EQ(row(screens[2], 1), padded("NUMBER: 42"));

  // INPKEY on the answer line; F10 ends it and the content runs F10RET.
  EXPECT_EQ(screens[3][0], "mode 3 palette 0 cursor 23 0 shown");
  EXPECT_EQ(row(screens[4], 10), padded("F10 PRESSED"));
  EXPECT_EQ(screens[4][0], "mode 3 palette 0 cursor 23 0 shown") << "CHOOSE shows the cursor";

  // "7" is out of range: the message, then the beep, then the next key clears the line.
  EXPECT_EQ(row(screens[6], 23), padded("7" + std::string(43, ' ') + "INVALID RESPONSE"));
  EXPECT_EQ(row(screens[7], 23), row(screens[6], 23));
  EXPECT_EQ(row(screens[8], 23), padded("3"));
  EXPECT_EQ(screens[8][0], "mode 3 palette 0 cursor 23 1 shown");
}

TEST_F(InputEndToEnd, LoggedRunReplaysFromItsLog) {
  std::string config = kConfig;
  config[20] = 'L';
  build(config);
  write("keys", kKeys);
  ASSERT_EQ(run({PCHOST_PATH, "--frontend=none", "--clock=virtual", "--keys=keys", "--", "/bin/sh",
                 "-c", "./INPUTS INPUTS > LOG"}),
            3)
      << read(dir_ / "output");
  EXPECT_EQ(read(dir_ / "LOG"), kKeys);

  config[20] = 'D';
  config.replace(10, 3, "020");
  write("INPUTS.CFG", config);
  ASSERT_EQ(run({PCHOST_PATH, "--frontend=none", "--clock=virtual", "--snapshots=replay", "--",
                 "/bin/sh", "-c", "./INPUTS INPUTS < LOG"}),
            3)
      << read(dir_ / "output");
  auto screens = snapshots("replay");
  ASSERT_FALSE(screens.empty());
  const auto& last = screens.back();  // the half-delay after CHOOSE
  EXPECT_EQ(row(last, 1).substr(0, 10), "NUMBER: 42");
  EXPECT_EQ(row(last, 10).substr(0, 11), "F10 PRESSED");
}

}  // namespace
