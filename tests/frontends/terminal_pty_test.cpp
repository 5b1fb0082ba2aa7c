// The terminal front-end against a terminal the test plays itself on a pseudo-terminal: one that
// answers the queries with hostile sizes, grows to 65535 by 65535, stops reading, has a type
// this system does not know, or has no capabilities at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The most memory the host may hold at its peak. Under AddressSanitizer its shadow memory and
// red zones come on top (the host runs with the sanitizer's quarantine of freed blocks off).
#if defined(__SANITIZE_ADDRESS__)
constexpr long kMostKb = 128 * 1024;
#else
constexpr long kMostKb = 64 * 1024;
#endif

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The host on a pseudo-terminal of the test's: the test reads what it writes (or stops reading)
// and answers its queries.
class PtyHost {
 public:
  PtyHost() {
    char pattern[] = "/tmp/terminal-pty-XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  ~PtyHost() {
    if (pid_ > 0) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    fs::remove_all(dir_);
  }

  void start(const std::string& term, int rows, int columns, const std::vector<std::string>& args) {
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, 0);
      dup2(slave_, 1);
      int errors = open((dir_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(errors, 2);
      close(master_);
      if (term.empty())
        unsetenv("TERM");
      else
        setenv("TERM", term.c_str(), 1);
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
#if defined(__SANITIZE_ADDRESS__)
      const char* asan = std::getenv("ASAN_OPTIONS");
      setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":quarantine_size_mb=0").c_str(), 1);
#endif
      if (chdir(dir_.c_str()) != 0) _exit(99);
      std::vector<char*> argv = {const_cast<char*>(PROBE_PATH)};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(PROBE_PATH, argv.data());
      _exit(98);
    }
  }

  // Reads what the host writes for `time`, answering its query for the device attributes with
  // `answer` once; stops early once `until` (if any) has come.
  void read_for(std::chrono::milliseconds time, const std::string& answer = "",
                const std::string& until = "") {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
      if (!until.empty() && output_.find(until) != std::string::npos) return;
      pollfd ready{master_, POLLIN, 0};
      if (poll(&ready, 1, 20) <= 0) continue;
      char buffer[65536];
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return;
      output_.append(buffer, static_cast<std::size_t>(n));
      if (!answered_ && output_.find("\x1b[c") != std::string::npos) {
        answered_ = true;
        if (!answer.empty()) {
          ssize_t put = write(master_, answer.data(), answer.size());
          (void)put;
        }
      }
    }
  }

  void resize(int rows, int columns) {
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
    kill(pid_, SIGWINCH);
  }
  bool running() {
    int status = 0;
    return waitpid(pid_, &status, WNOHANG) == 0;
  }
  // The most memory the host has held, in kB.
  long peak_kb() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
  }
  // Signals the host and waits at most `limit` for its end: its exit status (-1: still running,
  // then killed), and in `took` how long it took.
  int end(int number, std::chrono::milliseconds& took, std::chrono::seconds limit = 5s) {
    const auto sent = std::chrono::steady_clock::now();
    kill(pid_, number);
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(pid_, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() - sent < limit)
      std::this_thread::sleep_for(2ms);
    took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 sent);
    if (ended == 0) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }
  int wait_end(std::chrono::seconds limit = 5s) {
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(pid_, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() - start < limit)
      std::this_thread::sleep_for(5ms);
    if (ended == 0) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }
  // The terminal's modes now are those it had before the host (what the host sets and puts back).
  bool modes_restored() const {
    termios now{};
    if (tcgetattr(slave_, &now) != 0) return false;
    return now.c_lflag == before_.c_lflag && now.c_iflag == before_.c_iflag &&
           now.c_oflag == before_.c_oflag;
  }

  const std::string& output() const { return output_; }
  std::string errors() const { return read_file(dir_ / "stderr"); }
  bool ready() const { return fs::exists(dir_ / "ready"); }  // the probe drew its screen

 private:
  fs::path dir_;
  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  termios before_{};
  std::string output_;
  bool answered_ = false;
};

const std::string kSixel = "\x1b[?62;4c";

// Whatever sizes the terminal claims for its cells, and however large it grows, the host keeps
// running in bounded memory and ends cleanly.
TEST(TerminalPty, HostileSizesAndAHugeResizeKeepTheHostSmall) {
  struct Case {
    const char* what;
    std::string answer;
    int rows, columns;
  };
  const Case cases[] = {
      {"cells of 99999999 pixels", "\x1b[6;99999999;99999999t" + kSixel, 25, 80},
      {"cells of 300 by 300 pixels", "\x1b[6;300;300t" + kSixel, 25, 80},
      {"an honest 200x60 terminal of 50 by 100 pixel cells", "\x1b[6;100;50t" + kSixel, 60, 200},
      {"cells of 0 pixels", "\x1b[6;0;0t" + kSixel, 25, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtyHost host;
    host.start("xterm-256color", c.rows, c.columns,
               {"--frontend=terminal", "--", "mode6", "ready:ready"});
    host.read_for(3s, c.answer, "\x1bP");  // a sixel picture starts with DCS
    ASSERT_TRUE(host.running()) << host.errors();
    EXPECT_NE(host.output().find("\x1bP"), std::string::npos) << "no sixel picture came";
    host.resize(65535, 65535);
    host.read_for(1s);
    // A storm of sizes while pictures are drawn.
    for (int i = 0; i < 40; ++i) {
      host.resize(i % 2 ? 65535 : 1 + i, i % 3 ? 1 + i * 7 : 65535);
      host.read_for(10ms);
    }
    host.resize(c.rows, c.columns);
    host.read_for(500ms);
    ASSERT_TRUE(host.running()) << host.errors();
    const long peak = host.peak_kb();
    EXPECT_LT(peak, kMostKb) << "kB at the peak";
    std::printf("%s: peak %ld kB\n", c.what, peak);
    std::chrono::milliseconds took{};
    EXPECT_EQ(host.end(SIGTERM, took), 128 + SIGTERM) << host.errors();
    EXPECT_TRUE(host.modes_restored());
  }
}

// A terminal that stops reading (its output held) blocks the host's writes; SIGTERM still ends
// the host within half a second, with the terminal's modes put back.
TEST(TerminalPty, SigtermEndsTheHostWhenTheTerminalNeverReads) {
  for (const std::string& answer : {"\x1b_Gi=31;OK\x1b\\" + kSixel, kSixel}) {
    PtyHost host;
    host.start("xterm-256color", 60, 200,
               {"--frontend=terminal", "--", "mode4", "changes:1000:20:changes"});
    host.read_for(2s, answer, answer == kSixel ? "\x1bP" : "\x1b_G");
    ASSERT_TRUE(host.running()) << host.errors();
    std::this_thread::sleep_for(1s);  // never read again: the terminal's buffer fills
    std::chrono::milliseconds took{};
    EXPECT_EQ(host.end(SIGTERM, took), 128 + SIGTERM) << host.errors();
    EXPECT_LT(took, 2s) << "generous: the figure is printed below";
    std::printf("SIGTERM to exit with a terminal that never reads: %lld ms\n",
                static_cast<long long>(took.count()));
    EXPECT_TRUE(host.modes_restored());
  }
}

// kitty, alacritty, foot, wezterm over ssh to a system without their terminfo: xterm's sequences.
TEST(TerminalPty, AnUnknownTerminalTypeGetsXtermsSequences) {
  if (fs::exists("/usr/share/terminfo/x/xterm-kitty") || fs::exists("/lib/terminfo/x/xterm-kitty"))
    GTEST_SKIP() << "this system knows xterm-kitty";
  PtyHost host;
  host.start("xterm-kitty", 25, 80, {"--frontend=auto", "--", "text", "ready:ready"});
  host.read_for(3s, "\x1b[?62c", "\x1b[?1049h");
  for (int i = 0; i < 100 && !host.ready(); ++i) host.read_for(50ms);
  ASSERT_TRUE(host.running()) << host.errors();
  EXPECT_TRUE(host.ready()) << "the program never drew its screen";
  EXPECT_EQ(host.errors(),
            "pchost: the terminal type xterm-kitty is not known here; using xterm-256color's "
            "sequences\n");
  EXPECT_NE(host.output().find("\x1b[?1049h"), std::string::npos) << "xterm's alternate screen";
  std::chrono::milliseconds took{};
  EXPECT_EQ(host.end(SIGTERM, took), 128 + SIGTERM) << host.errors();
  EXPECT_TRUE(host.modes_restored());
}

// A terminal without capabilities is sent no queries and gets plain lines of text.
TEST(TerminalPty, ADumbTerminalGetsPlainLinesAndNoQueries) {
  for (const std::string& term : {std::string("dumb"), std::string()}) {
    for (const char* frontend : {"--frontend=auto", "--frontend=terminal"}) {
      SCOPED_TRACE(term + " " + frontend);
      PtyHost host;
      host.start(term, 25, 80, {frontend, "--", "text", "ready:ready"});
      host.read_for(1500ms);
      std::chrono::milliseconds took{};
      host.end(SIGTERM, took);
      EXPECT_EQ(host.output().find("\x1b_G"), std::string::npos) << "a kitty query";
      EXPECT_EQ(host.output().find("\x1b[c"), std::string::npos) << "a device attributes query";
      EXPECT_EQ(host.output().find("\x1b[?1049h"), std::string::npos) << "curses' screen";
      EXPECT_FALSE(host.output().empty());
    }
  }
}

}  // namespace
