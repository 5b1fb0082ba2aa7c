// coursewatch: a course program built from its three kinds of sources and run; built and run
// again after each save; a failed build waits for the next save; a signal ends it and the
// program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFrames = "%end `\n%frame 1\nwatched ~frame~\n";
constexpr const char* kSettings = "colourFlag C\nhighlightMarker ~\nframeEnd `\n";

std::string program_ending_with(int status) {
  return "program W symbols 10 strings 10\nroutine MAIN\n  SHOWTX \"2,4,7,0,H,15,1\"\n"
         "  PAUSE \"1\"\n  ENDRUN \"" +
         std::to_string(status) + "\"\nend\n";
}

// Saved as editors save: a new file renamed over the old one.
void save(const e2e::Scratch& dir, const std::string& name, const std::string& text) {
  e2e::write(dir / (name + ".new"), text);
  fs::rename(dir / (name + ".new"), dir / name);
}

class CourseWatch : public ::testing::Test {
 protected:
  e2e::Scratch dir_;
  CourseWatch() {
    e2e::write(dir_ / "w.frames", kFrames);
    e2e::write(dir_ / "w.config", kSettings);
    e2e::write(dir_ / "w.crs", program_ending_with(7));
    fs::create_directory(dir_ / "snaps");
  }
  int run(const std::vector<std::string>& args) {
    std::vector<std::string> argv{COURSEWATCH_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return dir_.run(argv, true);
  }
  // Waits up to 20 seconds for the standard error to hold `text` `times` times.
  bool said(const std::string& text, int times = 1) {
    for (int k = 0; k < 400; ++k) {
      const std::string errors = e2e::read(dir_ / "errors");
      int found = 0;
      for (std::size_t at = errors.find(text); at != std::string::npos;
           at = errors.find(text, at + 1))
        ++found;
      if (found >= times) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
};

TEST_F(CourseWatch, OnceBuildsEveryKindOfSourceAndEndsWithTheProgramsStatus) {
  EXPECT_EQ(run({"--once", "-o", "W", "w.crs", "w.frames", "w.config", "--", "--frontend=none",
                 "--clock=virtual", "--snapshots=snaps"}),
            7)
      << e2e::read(dir_ / "errors");
  const std::vector<e2e::Screen> screens = e2e::snapshots(dir_ / "snaps");
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0].characters(2, 4, 18), "watched  frame ");

  save(dir_, "w.crs", "program W\nroutine MAIN\n  NOSUCH \"1\"\nend\n");
  EXPECT_EQ(run({"--once", "-o", "W", "w.crs", "--", "--frontend=none"}), 1);
  EXPECT_NE(e2e::read(dir_ / "errors").find("w.crs:3:"), std::string::npos);
}

TEST_F(CourseWatch, EverySaveRebuildsAndRestartsTheProgram) {
  const pid_t child = ::fork();
  if (child == 0) {
    const std::string errors = (dir_ / "errors").string();
    if (::chdir(dir_.path().c_str()) != 0 || !::freopen(errors.c_str(), "w", stderr)) ::_exit(126);
    ::execl(COURSEWATCH_PATH, COURSEWATCH_PATH, "-o", "W", "w.crs", "w.frames", "w.config", "--",
            "--frontend=none", "--clock=virtual", nullptr);
    ::_exit(127);
  }
  EXPECT_TRUE(said("the program ended with status 7"));
  save(dir_, "w.crs", program_ending_with(8));
  EXPECT_TRUE(said("the program ended with status 8"));
  save(dir_, "w.frames", "%frame 1\nno end character\n");
  EXPECT_TRUE(said("the build failed; waiting for a change to a source"));
  save(dir_, "w.frames", kFrames);
  EXPECT_TRUE(said("the program ended with status 8", 2));
  ::kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
}

TEST_F(CourseWatch, ASignalEndsTheRunningProgramToo) {
  // A program that waits a minute on the real clock.
  save(dir_, "w.crs", "program W symbols 10 strings 10\nroutine MAIN\n  PAUSE \"60\"\nend\n");
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(dir_.path().c_str()) != 0) ::_exit(126);
    ::execl(COURSEWATCH_PATH, COURSEWATCH_PATH, "--once", "-o", "W", "w.crs", "w.frames",
            "w.config", "--", "--frontend=none", "--clock=real", "--dump=end.txt", nullptr);
    ::_exit(127);
  }
  for (int k = 0; k < 400 && !fs::exists(dir_ / "W"); ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ::kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  // The program's host was ended, not left behind: it wrote its dump as it ended.
  EXPECT_TRUE(e2e::read(dir_ / "end.txt").starts_with("mode 3 "));
}

}  // namespace
