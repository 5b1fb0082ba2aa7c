// The terminating signals (SIGTERM, SIGINT, SIGHUP) end a course program cleanly: every key read
// so far is in its key log ('L' mode, standard output redirected to a file), no command it
// started is left running, and the terminal the host showed it in is as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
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

#include "runtime/runtime.h"

namespace {

using namespace std::chrono_literals;

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Keys of every kind but line feed (which the log, written as a DOS text file, turns into
// CR LF): letters, controls, codes above 127, extended keys as 0 and their scan code.
std::string key_bytes(std::size_t count) {
  std::string keys;
  for (std::size_t i = 0; keys.size() < count; ++i) {
    int c = static_cast<int>((i * 37 + 11) % 256);
    if (c == '\n') continue;
    if (c == 0) {
      keys += std::string(1, '\0') + static_cast<char>(59 + i % 10);
      continue;
    }
    keys += static_cast<char>(c);
  }
  return keys;
}

// A program that reads keys in 'L' mode forever, on `machine`, in a child process.
pid_t start_key_reader(pc::Machine& machine, int log_fd) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  course::Runtime rt(machine);
  rt.config.runMode = 'L';
  rt.config.typeAhead = 'Y';
  machine.console().redirect_output(log_fd);
  course::setargs("0,255,X");
  course::DCLNUM(10);
  for (;;) {
    course::setargs("6,X");
    course::WAITKY();
  }
}

// Stands in for the host: answers the program's key waits, one key each, and returns once the
// program waits again after the last one (so every key has been read).
void type_keys(pc::Machine& machine, const std::string& keys) {
  pc::MachineBlock& block = machine.block();
  uint32_t answered = block.wait_seq.load();
  auto next_wait = [&] {  // generous, for a loaded machine: a failing run only takes longer
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (block.wait_seq.load() == answered && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(200us);
    return block.wait_seq.load();
  };
  for (std::size_t i = 0; i <= keys.size(); ++i) {
    uint32_t seq = next_wait();
    ASSERT_NE(seq, answered) << "the program stopped waiting for keys after " << i;
    if (i == keys.size()) return;
    std::size_t length = keys[i] == '\0' && i + 1 < keys.size() ? 2 : 1;
    ASSERT_EQ(::write(machine.console_master_fd(), keys.data() + i, length),
              static_cast<ssize_t>(length));
    i += length - 1;
    answered = seq;
    pc::answer_wait(block, seq);
  }
}

class KeyLogSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(KeyLogSignalTest, EveryKeyReadBeforeTheSignalIsInTheLog) {
  const int number = GetParam();
  // More than two of the log's 1024-byte blocks, so that whole blocks and a part are written.
  for (std::size_t count : {std::size_t{5}, std::size_t{2500}}) {
    auto machine = pc::Machine::create(true, 557481600);
    machine->block().host_flags.fetch_or(pc::kHostWantsWaits);
    FILE* log = std::tmpfile();
    const std::string keys = key_bytes(count);
    pid_t reader = start_key_reader(*machine, fileno(log));
    type_keys(*machine, keys);
    ASSERT_EQ(kill(reader, number), 0);
    int status = 0;
    ASSERT_EQ(waitpid(reader, &status, 0), reader);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << status;

    std::string logged;
    std::rewind(log);
    for (int c; (c = std::fgetc(log)) != EOF;) logged += static_cast<char>(c);
    std::fclose(log);
    EXPECT_EQ(logged.size(), keys.size()) << "signal " << number;
    EXPECT_TRUE(logged == keys) << "signal " << number << ", " << count << " keys";
  }
}

INSTANTIATE_TEST_SUITE_P(TerminatingSignals, KeyLogSignalTest,
                         ::testing::Values(SIGTERM, SIGINT, SIGHUP));

// Output into a pipe that nobody reads blocks; the signal still ends the program.
TEST(BlockedOutputSignalTest, EndsAProgramWritingIntoAFullPipe) {
  auto machine = pc::Machine::create(true, 557481600);
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  pid_t writer = fork();
  if (writer == 0) {
    close(pipe_fds[0]);
    machine->console().redirect_output(pipe_fds[1]);
    const std::string line(100, 'x');
    for (;;) machine->console().write(line.data(), line.size());
  }
  close(pipe_fds[1]);
  std::this_thread::sleep_for(300ms);  // long enough to fill the pipe and block
  ASSERT_EQ(kill(writer, SIGTERM), 0);
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 500 && ended == 0; ++i) {
    ended = waitpid(writer, &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(10ms);
  }
  if (ended == 0) {
    kill(writer, SIGKILL);
    waitpid(writer, &status, 0);
  }
  close(pipe_fds[0]);
  EXPECT_EQ(ended, writer) << "SIGTERM did not end a program blocked on its output";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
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
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::string path(const std::string& name) { return (dir / name).string(); }

  pid_t start_host(const std::string& keys) {
    write("keys", keys);
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(99);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      std::string command =
          std::string("echo $$ > PROGRAM.PID; exec '") + KEYLOG_PATH + "' KEYLOG > log";
      execl(PCHOST_PATH, PCHOST_PATH, "--frontend=none", "--keys=keys", "--", "sh", "-c",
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

bool process_gone(pid_t pid) {
  for (int i = 0; i < 300; ++i) {
    if (kill(pid, 0) != 0) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::size_t close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z')
      return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST_F(HostedKeyLogTest, SigtermToTheHostInACommandLeavesTheWholeLogAndNoChild) {
  const std::string keys = "hello, world" + std::string(1, '\0') + ";" + "\x1b\r\xe9" + "S";
  pid_t host = start_host(keys);
  std::string child = wait_for_line("CHILD.PID");
  ASSERT_FALSE(child.empty()) << "the program never ran its command";
  ASSERT_EQ(kill(host, SIGTERM), 0);
  EXPECT_EQ(finish(host), 128 + SIGTERM);
  EXPECT_EQ(read_file(path("log")), keys);
  EXPECT_TRUE(process_gone(std::atoi(child.c_str()))) << "the command's process is left running";
}

// The program alone, not its group: its command still ends with it (the console hangs up on it).
TEST_F(HostedKeyLogTest, SigtermToTheProgramAloneInACommandLeavesTheWholeLogAndNoChild) {
  const std::string keys = "ab" + std::string(1, '\0') + "H" + "S";
  pid_t host = start_host(keys);
  std::string child = wait_for_line("CHILD.PID");
  ASSERT_FALSE(child.empty()) << "the program never ran its command";
  ASSERT_EQ(kill(std::atoi(wait_for_line("PROGRAM.PID").c_str()), SIGTERM), 0);
  EXPECT_EQ(finish(host), 128 + SIGTERM);
  EXPECT_EQ(read_file(path("log")), keys);
  EXPECT_TRUE(process_gone(std::atoi(child.c_str()))) << "the command's process is left running";
}

TEST_F(HostedKeyLogTest, KeysRunningOutEndTheProgramWithEveryKeyLogged) {
  const std::string keys = "abc" + std::string(1, '\0') + "D" + "xyz\r";
  pid_t host = start_host(keys);
  EXPECT_EQ(finish(host), 124);
  EXPECT_EQ(read_file(path("log")), keys);
}

// In a terminal (a tmux pane): keys typed one by one, then SIGTERM to the host.
TEST_F(HostedKeyLogTest, SigtermToTheTerminalFrontEndRestoresTheTerminal) {
  if (access("/usr/bin/tmux", X_OK) != 0) GTEST_SKIP() << "no tmux";
  const std::string quoted_dir = "'" + dir.string() + "'";
  write("run.sh", "cd " + quoted_dir +
                      "\n"
                      "stty -a > before.txt\n"
                      "sh -c 'echo $$ > host.pid; exec env TERM=tmux-256color \"$0\" "
                      "--frontend=terminal --snapshots=snaps -- sh -c \"exec \\\"$1\\\" KEYLOG "
                      "> log\"' '" PCHOST_PATH "' '" KEYLOG_PATH
                      "' 2> host.log\n"
                      "echo $? > status\n"
                      "stty -a > after.txt\n"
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
  ASSERT_EQ(kill(std::atoi(host.c_str()), SIGTERM), 0);
  EXPECT_EQ(wait_for_line("status"), std::to_string(128 + SIGTERM) + "\n");
  EXPECT_EQ(wait_for_line("after.txt"), read_file(path("before.txt")));
  EXPECT_EQ(read_file(path("log")), keys);
  (void)std::system((tmux + "kill-server 2>/dev/null").c_str());
}

}  // namespace
