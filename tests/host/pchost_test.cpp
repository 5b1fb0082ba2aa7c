// pchost end to end: programs run headless on a fresh machine, driven by key scripts, the virtual
// clock and snapshots; the screens are read from the dumps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

std::string read_file(const std::string& path) {
  return e2e::fs::exists(path) ? e2e::read(path) : "<missing>";
}

std::vector<std::string> lines_of(const std::string& text) { return e2e::screen_of(text).lines; }

// Text row r of a text-mode dump, without trailing blanks.
std::string dump_row(const std::string& dump, int r) {
  const e2e::Screen screen = e2e::screen_of(dump);
  if (static_cast<int>(screen.lines.size()) < r + 2) return "<short dump>";
  return screen.row(r);
}

class PchostTest : public ::testing::Test {
 protected:
  e2e::Scratch scratch;
  const std::string dir = scratch.path().string();

  std::string path(const std::string& name) { return (scratch / name).string(); }
  void write(const std::string& name, const std::string& bytes) {
    e2e::write(scratch / name, bytes);
  }

  pid_t start(const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid == 0) {
      std::vector<char*> argv;
      std::string host = PCHOST_PATH;
      argv.push_back(host.data());
      // Headless whatever display or terminal the tests run under.
      std::string headless = "--frontend=none";
      bool chosen = false;
      for (const std::string& a : args) chosen |= a.rfind("--frontend=", 0) == 0;
      if (!chosen) argv.push_back(headless.data());
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      if (chdir(dir.c_str()) != 0) _exit(99);
      execv(host.c_str(), argv.data());
      _exit(98);
    }
    return pid;
  }
  static int finish(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }
  int run(const std::vector<std::string>& args) { return finish(start(args)); }
};

TEST_F(PchostTest, ShowsWhatTheProgramWritesToTheConsole) {
  ASSERT_EQ(run({"--frontend=none", "--dump=d.txt", "--", "sh", "-c", "printf 'HELLO\\r\\nWORLD'"}),
            0);
  std::string dump = read_file(path("d.txt"));
  EXPECT_EQ(lines_of(dump)[0], "mode 3 palette 0 cursor 1 5 shown");
  EXPECT_EQ(dump_row(dump, 0), "HELLO");
  EXPECT_EQ(dump_row(dump, 1), "WORLD");
  EXPECT_EQ(lines_of(dump)[26], "attributes");
  EXPECT_EQ(lines_of(dump)[27].substr(0, 10), "0707070707");
  EXPECT_EQ(lines_of(dump)[28].substr(0, 10), "0707070707");
}

TEST_F(PchostTest, ThirtyLinesLeaveTheLastTwentyFive) {
  ASSERT_EQ(run({"--dump=d.txt", "--", "sh", "-c",
                 "i=1; while [ $i -le 30 ]; do [ $i -gt 1 ] && printf '\\r\\n'; printf 'line %d' "
                 "$i; i=$((i+1)); done"}),
            0);
  std::string dump = read_file(path("d.txt"));
  for (int r = 0; r < 25; ++r) EXPECT_EQ(dump_row(dump, r), "line " + std::to_string(r + 6));
}

TEST_F(PchostTest, ExitStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {{"--frontend=none", "--", "sh", "-c", "exit 7"}, 7},
      {{"--", "sh", "-c", "exit 0"}, 0},
      {{"--frontend=none", "sh", "-c", "exit 255"}, 255},
      {{"--", "sh", "-c", "kill -TERM $$"}, 128 + SIGTERM},
      {{"--", "no-such-program-here"}, 127},
      {{"--", "/dev/null"}, 126},
      {{"--frontend=tv", "--", "true"}, 125},
      {{"--colour=yes", "--", "true"}, 125},
      {{"--clock=virtual:1987-02-30T00:00:00", "--", "true"}, 125},
      {{"--drive=B:/no/such/folder", "--", "true"}, 125},
      {{"--keys=/no/such/keys", "--", "true"}, 125},
      {{"--frontend=none"}, 125},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    EXPECT_EQ(run(c.args), c.status) << shown;
  }
}

TEST_F(PchostTest, TypesOneKeyAtEachKeyWait) {
  write("keys", std::string("ab\0\x3b\r", 5));
  ASSERT_EQ(run({"--keys=keys", "--dump=d.txt", "--", PROBE_PATH, "keys:5"}), 0);
  EXPECT_EQ(dump_row(read_file(path("d.txt")), 0), "97 98 0 59 13");
}

TEST_F(PchostTest, EndsTheProgramWhenTheKeysRunOut) {
  write("keys", "a");
  ASSERT_EQ(run({"--keys=keys", "--snapshots=snaps", "--dump=d.txt", "--", PROBE_PATH, "keys:3"}),
            124);
  EXPECT_EQ(dump_row(read_file(path("d.txt")), 0), "97");
  EXPECT_EQ(dump_row(read_file(path("snaps/0002.txt")), 0), "97") << "the last wait, unanswered";
  EXPECT_EQ(read_file(path("snaps/0003.txt")), "<missing>");
  // Without a key script the first key wait ends it.
  EXPECT_EQ(run({"--", PROBE_PATH, "print:x", "keys:1"}), 124);
}

TEST_F(PchostTest, SnapshotAtEveryWaitBeforeItIsAnswered) {
  write("keys", "x");
  ASSERT_EQ(run({"--keys=keys", "--snapshots=snaps", "--clock=virtual", "--", PROBE_PATH, "print:A",
                 "sleep:100", "print:B", "keys:1", "print:C", "until:50"}),
            0);
  EXPECT_EQ(dump_row(read_file(path("snaps/0001.txt")), 0), "A");
  EXPECT_EQ(dump_row(read_file(path("snaps/0002.txt")), 0), "AB");
  EXPECT_EQ(dump_row(read_file(path("snaps/0003.txt")), 0), "AB120 C");
  EXPECT_EQ(read_file(path("snaps/0004.txt")), "<missing>");
}

TEST_F(PchostTest, VirtualClockMovesOnlyByWaits) {
  ASSERT_EQ(run({"--clock=virtual:1987-03-03T14:15:09", "--dump=d.txt", "--", PROBE_PATH, "now",
                 "sleep:1500", "now", "until:4000", "now"}),
            0);
  EXPECT_EQ(dump_row(read_file(path("d.txt")), 0),
            "1987-03-03 14:15:09.00 1987-03-03 14:15:10.50 time 1987-03-03 14:15:14.50");

  write("keys", "k");
  ASSERT_EQ(run({"--clock=virtual:2000-02-28T23:59:59", "--keys=keys", "--dump=d.txt", "--",
                 PROBE_PATH, "until:4000", "now", "keys:1", "sleep:1000", "now"}),
            0);
  EXPECT_EQ(dump_row(read_file(path("d.txt")), 0),
            "time 2000-02-29 00:00:03.00 107 2000-02-29 00:00:04.00");
}

TEST_F(PchostTest, ConsoleOutputOfOtherProgramsStaysInOrder) {
  std::string script = "printf 'one '; " + std::string(PROBE_PATH) + " print:two; printf ' three'";
  ASSERT_EQ(run({"--dump=d.txt", "--", "sh", "-c", script}), 0);
  EXPECT_EQ(dump_row(read_file(path("d.txt")), 0), "one two three");
}

// Redirected standard output is a file of CR LF lines; redirected standard input gives the
// file's bytes without waiting for the keyboard.
TEST_F(PchostTest, RedirectedStandardInputAndOutput) {
  write("in.txt", std::string("AB\0\x48", 4));
  std::string probe = PROBE_PATH;
  std::string script = probe + " \"print:$(printf 'one\\ntwo')\" keys:4 > out.txt < in.txt; " +
                       probe + " print:shown";
  ASSERT_EQ(run({"--dump=d.txt", "--", "sh", "-c", script}), 0);
  EXPECT_EQ(read_file(path("out.txt")), "one\r\ntwo65 66 0 72 ");
  EXPECT_EQ(dump_row(read_file(path("d.txt")), 0), "shown");
}

TEST_F(PchostTest, ProgramsFindTheCourseProgramsAndTheDrives) {
  ASSERT_EQ(mkdir(path("disk").c_str(), 0777), 0);
  std::string host = PCHOST_PATH;
  std::string bin = host.substr(0, host.rfind('/'));
  ASSERT_EQ(run({"--drive=b:disk", "--dump=d.txt", "--", "sh", "-c",
                 "printf '%s|%s' \"$(command -v pchost)\" \"$PC_DRIVE_B\""}),
            0);
  std::string expected = bin + "/pchost|" + dir + "/disk";
  EXPECT_EQ(dump_row(read_file(path("d.txt")), 0), expected.substr(0, 80));
}

TEST_F(PchostTest, ForwardsTerminatingSignalsToTheProgram) {
  for (int number : {SIGTERM, SIGINT, SIGHUP}) {
    std::remove(path("started").c_str());
    pid_t host = start({"--", "sh", "-c", "exec 3>started; exec sleep 30"});
    for (int i = 0; i < 1000 && access(path("started").c_str(), F_OK) != 0; ++i) usleep(10000);
    kill(host, number);
    EXPECT_EQ(finish(host), 128 + number) << number;
  }
}

TEST_F(PchostTest, WritesThePngAtTheAdaptersPixels) {
  ASSERT_EQ(run({"--png=s.png", "--", "sh", "-c", "printf X"}), 0);
  std::string png = read_file(path("s.png"));
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  auto be32 = [&](std::size_t at) {
    return (uint8_t(png[at]) << 24) | (uint8_t(png[at + 1]) << 16) | (uint8_t(png[at + 2]) << 8) |
           uint8_t(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 640u);
  EXPECT_EQ(be32(20), 200u);
}

}  // namespace
