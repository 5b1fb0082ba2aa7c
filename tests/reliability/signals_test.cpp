// The terminating signals (SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, ...) end the machine and its
// course program cleanly: every key read so far is in the key log ('L' mode, standard output
// redirected to a file), even while the program runs a command, and the terminal the host showed it
// in is as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Keys of every kind but line feed (which the log, written as a DOS text file, turns into
// CR LF) and "S" (the program's own): letters, controls, extended keys as 0 and their scan code,
// and with `high` codes above 127 (each one a quarter-second error beep on the real clock).
std::string key_bytes(std::size_t count, bool high) {
  std::string keys;
  for (std::size_t i = 0; keys.size() < count; ++i) {
    int c = static_cast<int>((i * 37 + 11) % 256);
    if (c == '\n' || c == 'S' || (c >= 128 && !high)) continue;
    if (c == 0) {
      keys += std::string(1, '\0') + static_cast<char>(59 + i % 10);
      continue;
    }
    keys += static_cast<char>(c);
  }
  return keys;
}

// The compiled course program under pchost, its standard output redirected to the log.
class HostedKeyLogTest : public ::testing::Test {
 protected:
  std::filesystem::path dir;

  void SetUp() override {
    char pattern[] = "/tmp/keylog-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    // 51 bytes: colour, printer LPT, ENTER 13, run mode 'L' at 20, type-ahead Y, frame end '`'.
    std::string config = "C      LPT  0 13 27~L                            Y`";
    ASSERT_EQ(config.size(), 51u);
    write("KEYLOG.CFG", config);
    write("KEYLOG.FRM", "x`\r\n");
    write("KEYLOG.IND", "      0\r\n");
    std::filesystem::copy_file(KEYLOG_PATH, dir / "KEYLOG");
    write("LOOP.CFG", config);
    write("LOOP.FRM", "x`\r\n");
    write("LOOP.IND", "      0\r\n");
    std::filesystem::copy_file(LOOP_PATH, dir / "LOOP");
    write("KEYCOUNT.CFG", config);
    write("KEYCOUNT.FRM", "x`\r\n");
    write("KEYCOUNT.IND", "      0\r\n");
    std::filesystem::copy_file(KEYCOUNT_PATH, dir / "KEYCOUNT");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::string path(const std::string& name) { return (dir / name).string(); }

  // The host in the test's folder, its standard error into "host.err"; with `file_limit`, files
  // it writes cannot grow past that many bytes (a full disk).
  pid_t start_host(const std::string& keys, const std::string& command = "KEYLOG KEYLOG > log",
                   rlim_t file_limit = RLIM_INFINITY) {
    write("keys", keys);
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(99);
      int errors = open("host.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(errors, 2);
      rlimit limit{file_limit, file_limit};
      if (file_limit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(97);
      execl(PCHOST_PATH, PCHOST_PATH, "--frontend=none", "--clock=real", "--keys=keys", "--",
            command.c_str(), static_cast<char*>(nullptr));
      _exit(98);
    }
    return pid;
  }
  int finish(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 256 + WTERMSIG(status);
  }
  // Waits for a file the program writes; its text once it holds a whole line.
  std::string wait_for_line(const std::string& name) {
    for (int i = 0; i < 3000; ++i) {
      std::string text = read_file(path(name));
      if (!text.empty() && text.back() == '\n') return text;
      std::this_thread::sleep_for(10ms);
    }
    return "";
  }
};

class SignalledKeyLogTest : public HostedKeyLogTest, public ::testing::WithParamInterface<int> {};

// The program reads every key of the script, then waits in a command's aftermath for a key that
// never comes; the signal ends it with everything it read in the log. More than two of the log's
// 1024-byte blocks, so that whole blocks and a part are written.
TEST_P(SignalledKeyLogTest, EveryKeyReadBeforeTheSignalIsInTheLog) {
  const int number = GetParam();
  for (std::size_t count : {std::size_t{5}, std::size_t{2500}}) {
    std::filesystem::remove(dir / "WAITING.TXT");
    const std::string keys = key_bytes(count, count < 10) + "S";
    pid_t host = start_host(keys);
    ASSERT_EQ(wait_for_line("WAITING.TXT"), "waiting\r\n") << "the program never ran its command";
    ASSERT_EQ(kill(host, number), 0);
    EXPECT_EQ(finish(host), 128 + number);
    std::string logged = read_file(path("log"));
    EXPECT_EQ(logged.size(), keys.size()) << "signal " << number;
    EXPECT_TRUE(logged == keys) << "signal " << number << ", " << count << " keys";
  }
}

INSTANTIATE_TEST_SUITE_P(TerminatingSignals, SignalledKeyLogTest,
                         ::testing::Values(SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2,
                                           SIGALRM, SIGVTALRM, SIGXCPU, SIGRTMIN + 1));

// How many bytes wait in a pipe to be read.
int pipe_holds(int fd) {
  int bytes = -1;
  return ioctl(fd, FIONREAD, &bytes) == 0 ? bytes : -1;
}

// What each thread of process `pid` sleeps in, as the kernel names it ("0": running).
std::vector<std::string> thread_waits(pid_t pid) {
  std::vector<std::string> waits;
  std::error_code error;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error))
    waits.push_back(read_file((task.path() / "wchan").string()));
  return waits;
}

bool writes_into_a_full_pipe(pid_t pid) {
  for (const std::string& wait : thread_waits(pid))
    if (wait.find("pipe_write") != std::string::npos) return true;
  return false;
}

// The lines front-end prints the screen of every wait on the host's standard output. There, a
// pipe that nobody reads fills until the host's write blocks; a signal still ends the host soon,
// with every key the program read in its log and the screen it last showed in the dump.
TEST_F(HostedKeyLogTest, ASignalEndsAHostBlockedWritingIntoAFullPipe) {
  const std::string keys(20000, 'a');
  write("keys", keys);
  int output[2], input[2];
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);  // standard input stays open, and nothing comes
  // A small pipe, full after a few hundred waits' lines.
  const int capacity = fcntl(output[1], F_SETPIPE_SZ, 4096);
  ASSERT_GT(capacity, 0);
  pid_t host = fork();
  if (host == 0) {
    if (chdir(dir.c_str()) != 0) _exit(99);
    int errors = open("host.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(input[0], 0);
    dup2(output[1], 1);
    dup2(errors, 2);
    execl(PCHOST_PATH, PCHOST_PATH, "--frontend=lines", "--clock=real", "--keys=keys",
          "--dump=screen.txt", "--", "KEYCOUNT KEYCOUNT > log", static_cast<char*>(nullptr));
    _exit(98);
  }
  close(output[1]);
  close(input[0]);
  // Blocked: the pipe holds nearly all it can (what is left is less than the next write), and a
  // thread of the host sleeps in the kernel's write to it.
  bool blocked = false;
  for (int i = 0; i < 3000 && !blocked; ++i) {
    blocked = pipe_holds(output[0]) > capacity - 512 && writes_into_a_full_pipe(host);
    if (!blocked) std::this_thread::sleep_for(10ms);
  }
  const int held = pipe_holds(output[0]);
  const std::vector<std::string> waits = thread_waits(host);
  std::string waits_text;
  for (const std::string& wait : waits) waits_text += wait + " ";
  ASSERT_EQ(kill(host, SIGTERM), 0);
  const auto signalled = std::chrono::steady_clock::now();
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(host, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() - signalled < 10s)
    std::this_thread::sleep_for(5ms);
  const auto took = std::chrono::steady_clock::now() - signalled;
  if (ended == 0) {
    kill(host, SIGKILL);
    waitpid(host, &status, 0);
  }
  close(output[0]);
  close(input[1]);
  ASSERT_TRUE(blocked) << "the host never blocked: the pipe holds " << held << " of " << capacity
                       << " bytes; its threads wait in " << waits_text;
  EXPECT_EQ(ended, host) << "SIGTERM did not end a host blocked on its output within 10 s";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
  // The dump's first screen row is the count of keys read, and the log holds just those keys.
  std::istringstream dump(read_file(path("screen.txt")));
  std::string header;
  std::size_t count = 0;
  ASSERT_TRUE(std::getline(dump, header) && dump >> count) << read_file(path("screen.txt"));
  EXPECT_GT(count, 0u);
  const std::string logged = read_file(path("log"));
  EXPECT_EQ(logged.size(), count);
  EXPECT_TRUE(logged == keys.substr(0, count));
  EXPECT_EQ(read_file(path("host.err")),
            "pchost: standard output was not read; ended without it\n");
  std::printf(
      "SIGTERM to exit, blocked on a full pipe: %lld ms\n",
      static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
}

// The log's disk fills after twenty of its blocks: the keys that fit are kept, and the host says
// once why the rest are not. (The limit leaves room for the program's module, loaded first.)
TEST_F(HostedKeyLogTest, ALogThatCannotBeWrittenIsReportedOnceAndKeepsWhatFit) {
  constexpr std::size_t kFits = 20 * 1024;
  const std::string keys = key_bytes(kFits + 4000, false);
  pid_t host = start_host(keys, "KEYLOG KEYLOG > log", kFits);
  EXPECT_EQ(finish(host), 124);
  EXPECT_TRUE(read_file(path("log")) == keys.substr(0, kFits)) << read_file(path("log")).size();
  EXPECT_EQ(read_file(path("host.err")),
            "pchost: standard output could not be written: File too large\n");
}

TEST_F(HostedKeyLogTest, KeysRunningOutEndTheProgramWithEveryKeyLogged) {
  const std::string keys = "abc" + std::string(1, '\0') + "D" + "xyz\r";
  pid_t host = start_host(keys);
  EXPECT_EQ(finish(host), 124);
  EXPECT_EQ(read_file(path("log")), keys);
}

class SignalledTerminalTest : public HostedKeyLogTest, public ::testing::WithParamInterface<int> {};

// In a terminal (a tmux pane): keys typed one by one, then the signal to the host. It leaves the
// alternate screen and the terminal's modes as they were; a terminating signal also keeps the
// keys in the log, and a fault (here sent from outside) still ends the process as a fault does.
TEST_P(SignalledTerminalTest, TheTerminalIsRestored) {
  const int number = GetParam();
  if (access("/usr/bin/tmux", X_OK) != 0) GTEST_SKIP() << "no tmux";
  const std::string quoted_dir = "'" + dir.string() + "'";
  write("run.sh",
        "cd " + quoted_dir +
            "\n"
            "stty -a > before.txt\n"
            // A sanitizer build leaves faults to the host's own handlers, as a plain build does.
            "sh -c 'echo $$ > host.pid; exec env TERM=tmux-256color "
            "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0 TSAN_OPTIONS=handle_segv=0:handle_sigbus=0 "
            "\"$0\" "
            "--frontend=terminal --resume=no --snapshots=snaps -- \"KEYLOG KEYLOG > log\"' "
            "'" PCHOST_PATH
            "' 2> host.log\n"
            "echo $? > status\n"
            "stty -a > after.txt\n"
            "tmux -S " +
            quoted_dir +
            "/tmux.socket display -p -t t '#{alternate_on}' "
            "> alternate.txt\n"
            "sleep 30\n");
  std::filesystem::create_directory(dir / "snaps");
  const std::string tmux = "tmux -S " + quoted_dir + "/tmux.socket -f /dev/null ";
  ASSERT_EQ(std::system(
                (tmux + "new-session -d -s t -x 80 -y 25 'sh " + quoted_dir + "/run.sh'").c_str()),
            0);
  auto snapshots = [&] {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir / "snaps"))
      ++n;
    return n;
  };
  auto wait_for_snapshots = [&](std::size_t n) {
    for (int i = 0; i < 1000 && snapshots() < n; ++i) std::this_thread::sleep_for(10ms);
    return snapshots() >= n;
  };
  const std::string host = wait_for_line("host.pid");
  ASSERT_FALSE(host.empty()) << read_file(path("host.log"));
  ASSERT_TRUE(wait_for_snapshots(1)) << read_file(path("host.log"));
  const std::string keys = "key";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    ASSERT_EQ(std::system((tmux + "send-keys -t t -l " + keys.substr(i, 1)).c_str()), 0);
    ASSERT_TRUE(wait_for_snapshots(i + 2)) << "key " << i;
  }
  ASSERT_EQ(kill(std::atoi(host.c_str()), number), 0);
  EXPECT_EQ(wait_for_line("status"), std::to_string(128 + number) + "\n");
  EXPECT_EQ(wait_for_line("after.txt"), read_file(path("before.txt")));
  EXPECT_EQ(wait_for_line("alternate.txt"), "0\n") << "still in the alternate screen";
  if (number != SIGSEGV && number != SIGBUS) {
    EXPECT_EQ(read_file(path("log")), keys);
  }
  (void)std::system((tmux + "kill-server 2>/dev/null").c_str());
}

INSTANTIATE_TEST_SUITE_P(EveryWayOut, SignalledTerminalTest,
                         ::testing::Values(SIGTERM, SIGQUIT, SIGUSR1, SIGALRM, SIGSEGV, SIGBUS));

// A course program looping without a wait ends at its next backward jump once the machine is told
// to halt: headless, SIGTERM ends it at once with 143.
TEST_F(HostedKeyLogTest, ASignalEndsAProgramLoopingWithoutAWait) {
  pid_t host = start_host("", "LOOP LOOP > log");
  ASSERT_EQ(wait_for_line("LOOPING.TXT"), "looping\r\n") << read_file(path("host.err"));
  std::this_thread::sleep_for(100ms);
  const auto signalled = std::chrono::steady_clock::now();
  ASSERT_EQ(kill(host, SIGTERM), 0);
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(host, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() - signalled < 5s)
    std::this_thread::sleep_for(5ms);
  const auto took = std::chrono::steady_clock::now() - signalled;
  if (ended == 0) {
    kill(host, SIGKILL);
    waitpid(host, &status, 0);
  }
  EXPECT_EQ(ended, host) << "still looping 5 s after SIGTERM";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
  EXPECT_EQ(read_file(path("host.err")), "") << "it unwound: nothing was given up";
  std::printf(
      "SIGTERM to exit: %lld ms\n",
      static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
}

// In a terminal, the looping program ends on SIGTERM (143) and on Ctrl+Q's Y (0), and the
// terminal is as it was.
class LoopingTerminalTest : public HostedKeyLogTest,
                            public ::testing::WithParamInterface<std::string> {};

TEST_P(LoopingTerminalTest, EndsAndRestoresTheTerminal) {
  const std::string way = GetParam();
  if (access("/usr/bin/tmux", X_OK) != 0) GTEST_SKIP() << "no tmux";
  const std::string quoted_dir = "'" + dir.string() + "'";
  write("run.sh", "cd " + quoted_dir +
                      "\n"
                      "stty -a > before.txt\n"
                      "sh -c 'echo $$ > host.pid; exec env TERM=tmux-256color \"$0\" "
                      "--frontend=terminal --resume=no -- \"LOOP LOOP > log\"' '" PCHOST_PATH
                      "' 2> host.log\n"
                      "echo $? > status\n"
                      "stty -a > after.txt\n"
                      "sleep 30\n");
  const std::string tmux = "tmux -S " + quoted_dir + "/tmux.socket -f /dev/null ";
  struct Server {
    std::string kill;
    ~Server() { (void)std::system(kill.c_str()); }
  } server{tmux + "kill-server 2>/dev/null"};
  ASSERT_EQ(std::system(
                (tmux + "new-session -d -s t -x 80 -y 25 'sh " + quoted_dir + "/run.sh'").c_str()),
            0);
  const std::string host = wait_for_line("host.pid");
  ASSERT_FALSE(host.empty());
  ASSERT_EQ(wait_for_line("LOOPING.TXT"), "looping\r\n") << read_file(path("host.log"));
  std::this_thread::sleep_for(200ms);
  if (way == "SIGTERM") {
    ASSERT_EQ(kill(std::atoi(host.c_str()), SIGTERM), 0);
  } else {
    ASSERT_EQ(std::system((tmux + "send-keys -t t C-q").c_str()), 0);
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(std::system((tmux + "send-keys -t t y").c_str()), 0);
  }
  EXPECT_EQ(wait_for_line("status"), way == "SIGTERM" ? "143\n" : "0\n")
      << read_file(path("host.log"));
  EXPECT_EQ(wait_for_line("after.txt"), read_file(path("before.txt")));
}

INSTANTIATE_TEST_SUITE_P(SignalAndQuit, LoopingTerminalTest, ::testing::Values("SIGTERM", "CtrlQ"));

}  // namespace
