// coursewatch: a course program built from its three kinds of sources and run; built and run
// again after each save, frames alone without compiling, at the place it was; a failed build
// waits for the next save; a signal ends it and the program, and so does one Ctrl+C in the
// terminal front-end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
            "w.config", "--", "--frontend=none", "--clock=real", "--dump=end.txt",
            "--snapshots=snaps", nullptr);
    ::_exit(127);
  }
  // The host writes a snapshot as the program begins its pause: the signal comes in the pause.
  for (int k = 0; k < 1200 && !fs::exists(dir_ / "snaps" / "0001.txt"); ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(fs::exists(dir_ / "snaps" / "0001.txt")) << "the program never began its pause";
  ::kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  // The program's host was ended, not left behind: it wrote its dump as it ended.
  EXPECT_TRUE(e2e::read(dir_ / "end.txt").starts_with("mode 3 "));
}

// coursewatch in the background, its standard input a pipe the test types into (the lines
// front-end reads its keys there), its output in "output" and "errors".
class Watching {
 public:
  Watching(const e2e::Scratch& dir, const std::vector<std::string>& args) {
    int keys[2];
    if (::pipe(keys) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(keys[0], 0);
      ::close(keys[1]);
      if (::chdir(dir.path().c_str()) != 0 || !::freopen("output", "w", stdout) ||
          !::freopen("errors", "w", stderr))
        ::_exit(126);
      std::vector<char*> argv{const_cast<char*>(COURSEWATCH_PATH)};
      for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(keys[0]);
    keys_ = keys[1];
  }
  ~Watching() {
    if (keys_ >= 0) ::close(keys_);
    if (pid_ > 0) end();
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(::write(keys_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  int end() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int keys_ = -1;
};

// Two pages, each ended with ENTER.
std::string two_pages(int version) {
  return "program W symbols 10 strings 10\nroutine MAIN\n  DCLNUM \"0,9,X\"\n"
         "  SHOWTX \"2,4,7,0,H,1,\"FIRST\"\"\n  WAITKY \"0,X\"\n"
         "  SHOWTX \"4,4,7,0,H,1,\"SECOND version " +
         std::to_string(version) + "\"\"\n  WAITKY \"0,X\"\nend\n";
}

bool output_holds(const e2e::Scratch& dir, const std::string& text, int times = 1) {
  for (int k = 0; k < 400; ++k) {
    const std::string output = e2e::read(dir / "output");
    int found = 0;
    for (std::size_t at = output.find(text); at != std::string::npos;
         at = output.find(text, at + 1))
      ++found;
    if (found >= times) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// A save of the frames alone makes the frame files again and runs the program as it was built;
// frame numbers are still checked, so a frame the program shows that is gone is reported.
TEST_F(CourseWatch, AChangeToTheFramesAloneRebuildsThemAndCompilesNothing) {
  Watching watching(dir_, {"-o", "W", "w.crs", "w.frames", "w.config", "--", "--frontend=none",
                           "--clock=virtual", "--snapshots=snaps"});
  ASSERT_TRUE(said("the program ended with status 7"));
  const auto built = fs::last_write_time(dir_ / "W");
  save(dir_, "w.frames", "%end `\n%frame 1\nrewritten ~frame~\n");
  ASSERT_TRUE(said("the program ended with status 7", 2));
  EXPECT_EQ(fs::last_write_time(dir_ / "W"), built) << "the program was compiled again";
  const std::vector<e2e::Screen> screens = e2e::snapshots(dir_ / "snaps");
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(screens.back().characters(2, 4, 20), "rewritten  frame ");

  // A frame the program shows that no source defines any more is named by coursec --check.
  save(dir_, "w.frames", "%end `\n%frame 2\nnot the frame it shows\n");
  EXPECT_TRUE(said("the program ended with status 7", 3));
  EXPECT_NE(e2e::read(dir_ / "errors").find("w.crs:3:"), std::string::npos)
      << e2e::read(dir_ / "errors");
  EXPECT_NE(e2e::read(dir_ / "errors").find("frame 1"), std::string::npos)
      << e2e::read(dir_ / "errors");
}

// After a save the program starts again where it was: the keys typed so far are replayed up to
// the last wait; --from-start starts it from the beginning, --keys-prefix types its keys first.
TEST_F(CourseWatch, ARestartGoesOnAtThePlaceOfTheLastRun) {
  struct Case {
    std::vector<std::string> options;
    bool type_enter;
    const char* after_restart;  // what the restarted run shows without a key
    const char* not_shown;
  } cases[] = {
      {{}, true, "SECOND version 1", nullptr},
      {{"--from-start"}, true, "FIRST", "SECOND version 1"},
      {{"--keys-prefix=enter.keys"}, false, "SECOND version 1", nullptr},
  };
  e2e::write(dir_ / "enter.keys", "\r");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "at the place" : c.options[0]);
    save(dir_, "w.crs", two_pages(0));
    fs::remove(dir_ / "output");  // the last case's, which the next coursewatch replaces
    std::vector<std::string> args = c.options;
    for (const char* arg : {"-o", "W", "w.crs", "w.frames", "w.config", "--", "--frontend=lines"})
      args.push_back(arg);
    Watching watching(dir_, args);
    ASSERT_TRUE(output_holds(dir_, "FIRST"));
    if (c.type_enter) watching.type("\n");
    ASSERT_TRUE(output_holds(dir_, "SECOND version 0"));
    save(dir_, "w.crs", two_pages(1));
    EXPECT_TRUE(output_holds(dir_, c.after_restart, c.after_restart[0] == 'F' ? 2 : 1))
        << e2e::read(dir_ / "output");
    if (c.not_shown) {
      EXPECT_EQ(e2e::read(dir_ / "output").find(c.not_shown), std::string::npos)
          << e2e::read(dir_ / "output");
    }
  }
}

// In the terminal front-end Ctrl+C is a key the host reads; under coursewatch it interrupts as a
// terminal's Ctrl+C does, and one ends coursewatch and the program, with status 0.
TEST_F(CourseWatch, OneCtrlCInTheTerminalEndsIt) {
  if (::access("/usr/bin/tmux", X_OK) != 0) GTEST_SKIP() << "no tmux";
  save(dir_, "w.crs", two_pages(0));
  const std::string socket = (dir_ / "tmux.socket").string();
  e2e::write(dir_ / "tmux.conf", "set -g status off\n");
  // The shell that runs it outlives the interrupt (a trap, not an ignored signal, which its
  // children would inherit) to write coursewatch's status.
  e2e::write(dir_ / "watch.sh", "trap : INT\ncd '" + dir_.path().string() +
                                    "' && '" COURSEWATCH_PATH
                                    "' -o W w.crs w.frames w.config -- --frontend=terminal "
                                    "2>errors; echo $? > status\n");
  const std::string tmux_command =
      "tmux -S '" + socket + "' -f '" + (dir_ / "tmux.conf").string() + "' ";
  auto tmux = [&](const std::string& arguments) {
    return std::system((tmux_command + arguments + " >/dev/null 2>&1").c_str());
  };
  const std::string capture =
      tmux_command + "capture-pane -p -t w > '" + (dir_ / "pane").string() + "' 2>/dev/null";
  ASSERT_EQ(tmux("new-session -d -s w -x 100 -y 30 'sh " + (dir_ / "watch.sh").string() + "'"), 0);
  bool first = false;
  for (int k = 0; k < 400 && !first; ++k) {
    if (std::system(capture.c_str()) != 0) continue;
    first = e2e::read(dir_ / "pane").find("FIRST") != std::string::npos;
    if (!first) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(first) << e2e::read(dir_ / "pane") << e2e::read(dir_ / "errors");
  tmux("send-keys -t w C-c");
  for (int k = 0; k < 200 && !fs::exists(dir_ / "status"); ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  tmux("kill-server");
  EXPECT_EQ(e2e::read(dir_ / "status"), "0\n") << e2e::read(dir_ / "errors");
}

}  // namespace
