// pchost end to end: programs run headless on a fresh machine, driven by key scripts, the virtual
// clock and snapshots; the screens are read from the dumps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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
  rlim_t file_limit = 0;  // the most bytes the host may write to a file, 0: no limit

  std::string path(const std::string& name) { return (scratch / name).string(); }
  void write(const std::string& name, const std::string& bytes) {
    e2e::write(scratch / name, bytes);
  }

  // Starts `host` (pchost, or the probe: the host with the probe as its own program) in the
  // test's folder, headless unless the arguments choose, its standard error into "stderr".
  pid_t start(const std::string& host, const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid == 0) {
      setpgid(0, 0);  // a group of its own, ended whole by finish()
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(host.c_str()));
      std::string headless = "--frontend=none";
      bool chosen = false;
      for (const std::string& a : args) chosen |= a.rfind("--frontend=", 0) == 0;
      if (!chosen) argv.push_back(headless.data());
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      if (chdir(dir.c_str()) != 0) _exit(99);
      int errors = open("stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(errors, 2);
      // What SDL's D-Bus keeps for the life of the process is no leak of ours.
      setenv("LSAN_OPTIONS", "print_suppressions=0:suppressions=" LSAN_SUPPRESSIONS, 1);
      if (file_limit > 0) {  // a full disk
        signal(SIGXFSZ, SIG_IGN);
        rlimit size{file_limit, file_limit};
        setrlimit(RLIMIT_FSIZE, &size);
      }
      execv(host.c_str(), argv.data());
      _exit(98);
    }
    return pid;
  }
  // The host's exit status; a host still running after a minute (a program that loops) fails the
  // test, and its whole process group is ended.
  static int finish(pid_t pid) {
    setpgid(pid, pid);
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 60000 && (ended = waitpid(pid, &status, WNOHANG)) == 0; ++i) usleep(1000);
    if (ended == 0) {
      ADD_FAILURE() << "the host still ran after a minute; ended";
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    kill(-pid, SIGKILL);
    if (ended != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }
  int run(const std::vector<std::string>& args) { return finish(start(PCHOST_PATH, args)); }
  int probe(const std::vector<std::string>& args) { return finish(start(PROBE_PATH, args)); }
};

TEST_F(PchostTest, ShowsWhatTheProgramWritesToTheConsole) {
  ASSERT_EQ(probe({"--frontend=none", "--dump=d.txt", "--", "print:HELLO\r\nWORLD"}), 0);
  std::string dump = read_file(path("d.txt"));
  EXPECT_EQ(lines_of(dump)[0], "mode 3 palette 0 cursor 1 5 shown");
  EXPECT_EQ(dump_row(dump, 0), "HELLO");
  EXPECT_EQ(dump_row(dump, 1), "WORLD");
  EXPECT_EQ(lines_of(dump)[26], "attributes");
  EXPECT_EQ(lines_of(dump)[27].substr(0, 10), "0707070707");
  EXPECT_EQ(lines_of(dump)[28].substr(0, 10), "0707070707");
}

TEST_F(PchostTest, ThirtyLinesLeaveTheLastTwentyFive) {
  std::vector<std::string> args = {"--dump=d.txt", "--"};
  for (int i = 1; i <= 30; ++i)
    args.push_back("print:" + std::string(i > 1 ? "\r\n" : "") + "line " + std::to_string(i));
  ASSERT_EQ(probe(args), 0);
  std::string dump = read_file(path("d.txt"));
  for (int r = 0; r < 25; ++r) EXPECT_EQ(dump_row(dump, r), "line " + std::to_string(r + 6));
}

// A display number no X server of this machine has (tests elsewhere start servers of their own).
std::string display_without_server() {
  for (int n = 77;; ++n) {
    const std::string number = std::to_string(n);
    if (access(("/tmp/.X11-unix/X" + number).c_str(), F_OK) != 0 &&
        access(("/tmp/.X" + number + "-lock").c_str(), F_OK) != 0)
      return ":" + number;
  }
}

// The host says in one line why it has nowhere to show the course, and ends at once.
TEST_F(PchostTest, NoWindowOrNothingToShowTheCourseOnIsOneLineAndAnEnd) {
  struct Case {
    const char* display;  // nullptr: not set
    const char* frontend;
    std::string message;
  };
  const std::string no_server = display_without_server();
  const Case cases[] = {
      {no_server.c_str(), "--frontend=window",
       "pchost: cannot open a window on DISPLAY=" + no_server + "; use --frontend=terminal\n"},
      {nullptr, "--frontend=window",
       "pchost: cannot open a window: DISPLAY is not set; use --frontend=terminal\n"},
      {nullptr, "--frontend=auto",
       "pchost: no display to open a window on, standard output is no terminal, and no --keys: "
       "nothing could show the course or answer it\n"},
  };
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  for (const Case& c : cases) {
    if (c.display)
      setenv("DISPLAY", c.display, 1);
    else
      unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(run({c.frontend, "--", "tutor", "TUTOR"}), 125) << c.frontend;
    std::string errors = read_file(path("stderr"));
    EXPECT_EQ(errors.substr(std::min(errors.find("pchost:"), errors.size())), c.message);
  }
  if (display) setenv("DISPLAY", saved.c_str(), 1);
}

TEST_F(PchostTest, ExitStatus) {
  write("notes.txt", "not a program");
  write("SEVEN.BAT", "@ECHO OFF\r\nPROBE exit:3\r\nPIXSHOW\r\n");
  struct Case {
    std::string host;
    std::vector<std::string> args;
    int status;
  };
  const std::string pchost = PCHOST_PATH, probe_host = PROBE_PATH;
  const Case cases[] = {
      {probe_host, {"--frontend=none", "--", "exit:7"}, 7},
      {probe_host, {"--"}, 0},
      {probe_host, {"--frontend=none", "exit:255"}, 255},
      {probe_host, {"--", "signal:15", "sleep:60000"}, 128 + SIGTERM},
      {pchost, {"--", "SEVEN.BAT"}, 1},  // pchost knows no probe: the last program's status
      {pchost, {"--", "pixshow"}, 1},    // a course task, any case
      {pchost, {"--", "no-such-program-here"}, 127},
      {pchost, {"--", "notes.txt"}, 126},
      {pchost, {"--frontend=tv", "--", "tutor"}, 125},
      {pchost, {"--colour=yes", "--", "tutor"}, 125},
      {pchost, {"--clock=virtual:1987-02-30T00:00:00", "--", "tutor"}, 125},
      {pchost, {"--drive=B:/no/such/folder", "--", "tutor"}, 125},
      {pchost, {"--keys=/no/such/keys", "--", "tutor"}, 125},
      {pchost, {"--frontend=none"}, 124},  // the prompt, waiting for keys that never come
      {pchost, {"--frontend=none", "--keys=/dev/null"}, 124},  // no keys: the same
      {pchost, {"--frontend=none", "--", "DIR"}, 0},           // an internal command
      {pchost, {"--frontend=none", "--", "REM"}, 0},
      {pchost, {"--frontend=none", "--", "Z:"}, 0},  // "Invalid drive"
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    EXPECT_EQ(finish(start(c.host, c.args)), c.status) << c.host << " " << shown;
  }
}

// The PC's DOS through the host: the prompt answered by a key script (Ctrl+C gives ^C and a new
// prompt), an internal command as the program, the same status for a file that is no program
// however it is named, and a COPY that meets a full disk leaving no cut file.
TEST_F(PchostTest, TheDosPromptAndItsCommands) {
  write("keys",
        "VER\rabc\x03"
        "EXIT\r");
  ASSERT_EQ(run({"--keys=keys", "--dump=prompt.txt"}), 0) << read_file(path("stderr"));
  std::string screen = read_file(path("prompt.txt"));
  for (const char* row : {"C>VER", "DOS Version 3.30", "C>abc^C", "C>EXIT"})
    EXPECT_NE(screen.find(row), std::string::npos) << row << "\n" << screen;

  std::filesystem::create_directory(scratch / "b");
  write("b/JUNK.EXE", "junk");
  for (const char* name : {"B:JUNK", "B:JUNK.EXE", "b:junk.exe"})
    EXPECT_EQ(run({"--drive=B:b", "--", name}), 126) << name;
  for (const char* name : {"B:NONE", "Z:JUNK"}) EXPECT_EQ(run({"--", name}), 127) << name;
  EXPECT_EQ(run({"--", "/bin/sh"}), 126) << "a host path on the host's command line, no program";
  EXPECT_EQ(run({"--keys=/dev/null", "--dump=dir.txt", "--", "DIR", "B:"}), 124)
      << "Abort, Retry, Fail? waits for a key";
  EXPECT_NE(read_file(path("dir.txt")).find("Not ready reading drive B"), std::string::npos);

  write("BIG.TXT", std::string(200000, 'x'));
  file_limit = 65536;
  EXPECT_EQ(run({"--dump=copy.txt", "--", "COPY BIG.TXT NEW.TXT"}), 0);
  file_limit = 0;
  screen = read_file(path("copy.txt"));
  EXPECT_NE(screen.find("Insufficient disk space"), std::string::npos) << screen;
  EXPECT_NE(screen.find("        0 File(s) copied"), std::string::npos) << screen;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
    EXPECT_FALSE(entry.path().filename() == "NEW.TXT" ||
                 entry.path().filename().string().starts_with(".copy"))
        << entry.path();
}

// Key scripts and the settings file are read as regular files of a bounded size: anything else
// ends the host with 125 and one line that names the file and the reason.
TEST_F(PchostTest, KeysAndSettingsThatAreNoRegularFilesEndTheHost) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  write("big", "");
  ASSERT_EQ(truncate(path("big").c_str(), (16 << 20) + 1), 0);
  e2e::fs::create_directories(scratch / "folder-settings/vek-course/settings");
  e2e::fs::create_directories(scratch / "zero-settings/vek-course");
  e2e::fs::create_symlink("/dev/zero", scratch / "zero-settings/vek-course/settings");
  struct Case {
    std::string option;  // --keys=...
    std::string config;  // XDG_CONFIG_HOME, "" for none
    std::string said;    // the first line on standard error
  } cases[] = {
      {"--keys=/tmp", "", "pchost: cannot read the keys /tmp: not a regular file"},
      {"--keys=/dev/zero", "", "pchost: cannot read the keys /dev/zero: not a regular file"},
      {"--keys=fifo", "", "pchost: cannot read the keys fifo: not a regular file"},
      {"--keys=big", "", "pchost: cannot read the keys big: larger than 16777216 bytes"},
      {"--keys=/no/such", "", "pchost: cannot read the keys /no/such: No such file or directory"},
      {"--frontend=none", dir + "/folder-settings",
       "pchost: cannot read the settings " + dir +
           "/folder-settings/vek-course/settings: not a "
           "regular file"},
      {"--frontend=none", dir + "/zero-settings",
       "pchost: cannot read the settings " + dir +
           "/zero-settings/vek-course/settings: not a "
           "regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option + " " + c.config);
    setenv("XDG_CONFIG_HOME", (c.config.empty() ? dir + "/none" : c.config).c_str(), 1);
    EXPECT_EQ(probe({c.option, "--", "print:x"}), 125);
    unsetenv("XDG_CONFIG_HOME");
    std::string said = read_file(path("stderr"));
    EXPECT_EQ(said.substr(0, said.find('\n')), c.said);
  }
  // A configuration folder that is a file holds no settings: the defaults, and the host runs.
  setenv("XDG_CONFIG_HOME", path("big").c_str(), 1);
  EXPECT_EQ(probe({"--", "print:x"}), 0);
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(read_file(path("stderr")), "");
}

// A program's last words on the console (a usage line, a file it could not open) are all the user
// sees of a failure once the host's screen is gone: the host repeats them on its standard error.
TEST_F(PchostTest, AFailingProgramsConsoleMessageReachesTheUser) {
  EXPECT_EQ(run({"--", "PIXSHOW", "NOSUCH.CMP"}), 1);
  EXPECT_EQ(read_file(path("stderr")), "Unable to open NOSUCH.CMP\n");
  EXPECT_EQ(run({"--", "no-such-program-here"}), 127);
  EXPECT_EQ(read_file(path("stderr")), "pchost: no-such-program-here: no such program\n");
  EXPECT_EQ(probe({"--", "print:all is well"}), 0);
  EXPECT_EQ(read_file(path("stderr")), "");
}

TEST_F(PchostTest, TypesOneKeyAtEachKeyWait) {
  write("keys", std::string("ab\0\x3b\r", 5));
  ASSERT_EQ(probe({"--keys=keys", "--dump=d.txt", "--", "keys:5"}), 0);
  EXPECT_EQ(dump_row(read_file(path("d.txt")), 0), "97 98 0 59 13");
}

TEST_F(PchostTest, EndsTheProgramWhenTheKeysRunOut) {
  write("keys", "a");
  ASSERT_EQ(probe({"--keys=keys", "--snapshots=snaps", "--dump=d.txt", "--", "keys:3"}), 124);
  EXPECT_EQ(dump_row(read_file(path("d.txt")), 0), "97");
  EXPECT_EQ(dump_row(read_file(path("snaps/0002.txt")), 0), "97") << "the last wait, unanswered";
  EXPECT_EQ(read_file(path("snaps/0003.txt")), "<missing>");
  // Without a key script the first key wait ends it.
  EXPECT_EQ(probe({"--", "print:x", "keys:1"}), 124);
}

// The waits of a batch file are the machine's like any program's: PAUSE takes a key of the
// script, and keys running out there end the machine.
TEST_F(PchostTest, KeyScriptsAnswerTheWaitsOfABatchFile) {
  write("TWICE.BAT", "@ECHO OFF\r\nPAUSE\r\nECHO once\r\nPAUSE\r\nECHO twice\r\n");
  write("keys", "x");
  EXPECT_EQ(run({"--keys=keys", "--dump=d.txt", "--", "twice.bat"}), 124);
  std::string dump = read_file(path("d.txt"));
  EXPECT_EQ(dump_row(dump, 1), "once");
  EXPECT_EQ(dump_row(dump, 2), "Press any key to continue . . .");
  write("keys", "xy");
  EXPECT_EQ(run({"--keys=keys", "--dump=d.txt", "--", "TWICE.BAT"}), 0);
  EXPECT_EQ(dump_row(read_file(path("d.txt")), 3), "twice");
}

TEST_F(PchostTest, SnapshotAtEveryWaitBeforeItIsAnswered) {
  write("keys", "x");
  ASSERT_EQ(probe({"--keys=keys", "--snapshots=snaps", "--clock=virtual", "--", "print:A",
                   "sleep:100", "print:B", "keys:1", "print:C", "until:50"}),
            0);
  EXPECT_EQ(dump_row(read_file(path("snaps/0001.txt")), 0), "A");
  EXPECT_EQ(dump_row(read_file(path("snaps/0002.txt")), 0), "AB");
  EXPECT_EQ(dump_row(read_file(path("snaps/0003.txt")), 0), "AB120 C");
  EXPECT_EQ(read_file(path("snaps/0004.txt")), "<missing>");
}

TEST_F(PchostTest, VirtualClockMovesOnlyByWaits) {
  ASSERT_EQ(probe({"--clock=virtual:1987-03-03T14:15:09", "--dump=d.txt", "--", "now", "sleep:1500",
                   "now", "until:4000", "now"}),
            0);
  EXPECT_EQ(dump_row(read_file(path("d.txt")), 0),
            "1987-03-03 14:15:09.00 1987-03-03 14:15:10.50 time 1987-03-03 14:15:14.50");

  write("keys", "k");
  ASSERT_EQ(probe({"--clock=virtual:2000-02-28T23:59:59", "--keys=keys", "--dump=d.txt", "--",
                   "until:4000", "now", "keys:1", "sleep:1000", "now"}),
            0);
  EXPECT_EQ(dump_row(read_file(path("d.txt")), 0),
            "time 2000-02-29 00:00:03.00 107 2000-02-29 00:00:04.00");
}

TEST_F(PchostTest, ConsoleOutputOfOtherProgramsStaysInOrder) {
  ASSERT_EQ(probe({"--dump=d.txt", "--", "print:one ", "run:PROBE print:two", "print: three"}), 0);
  EXPECT_EQ(dump_row(read_file(path("d.txt")), 0), "one two three");
}

// Redirected standard output is a file of CR LF lines; redirected standard input gives the
// file's bytes without waiting for the keyboard. Both last for their command only.
TEST_F(PchostTest, RedirectedStandardInputAndOutput) {
  write("in.txt", std::string("AB\0\x48", 4));
  ASSERT_EQ(
      probe({"--dump=d.txt", "--", "run:PROBE print:one keys:4 > out.txt < in.txt", "print:shown"}),
      0);
  EXPECT_EQ(read_file(path("out.txt")), "one65 66 0 72 ");
  EXPECT_EQ(dump_row(read_file(path("d.txt")), 0), "shown");
  ASSERT_EQ(run({"--", "PIXSHOW > USAGE.TXT"}), 1) << "a DOS command line for the interpreter";
  EXPECT_EQ(read_file(path("USAGE.TXT")), "Usage: PIXSHOW FILE.CMP\r\n");
}

TEST_F(PchostTest, ProgramsFindTheCourseProgramsAndTheDrives) {
  ASSERT_EQ(mkdir(path("disk").c_str(), 0777), 0);
  write("disk/Note.Txt", "on drive B");
  ASSERT_EQ(probe({"--drive=b:disk", "--dump=d.txt", "--", "run:TYPE B:NOTE.TXT",
                   "run:B:\\..\\..\\PIXSHOW", "run:pixshow.exe"}),
            0);
  e2e::Screen screen = e2e::screen_of(read_file(path("d.txt")));
  EXPECT_TRUE(screen.contains("on drive B"));
  EXPECT_TRUE(screen.contains("Bad command or file name")) << "`..` stays on drive B";
  EXPECT_TRUE(screen.contains("Usage: PIXSHOW FILE.CMP"));
}

TEST_F(PchostTest, EndsOnTheTerminatingSignals) {
  for (int number : {SIGTERM, SIGINT, SIGHUP}) {
    std::remove(path("started").c_str());
    pid_t host = start(PROBE_PATH, {"--clock=real", "--", "stamp:started", "sleep:30000"});
    for (int i = 0; i < 1000 && access(path("started").c_str(), F_OK) != 0; ++i) usleep(10000);
    kill(host, number);
    EXPECT_EQ(finish(host), 128 + number) << number;
  }
}

// A task that never unwinds (it neither waits nor looks at the machine) is given up on: the host
// ends within a second of the signal with 143, its dump written, and says why.
TEST_F(PchostTest, EndsWithinASecondOfTheSignalWhenTheTaskNeverUnwinds) {
  std::remove(path("started").c_str());
  pid_t host = start(PROBE_PATH, {"--clock=real", "--dump=d.txt", "--", "print:spinning",
                                  "stamp:started", "spin"});
  for (int i = 0; i < 1000 && access(path("started").c_str(), F_OK) != 0; ++i) usleep(10000);
  const auto signalled = std::chrono::steady_clock::now();
  kill(host, SIGTERM);
  EXPECT_EQ(finish(host), 128 + SIGTERM);
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(3));
  EXPECT_TRUE(e2e::screen_of(read_file(path("d.txt"))).contains("spinning"));
  EXPECT_EQ(read_file(path("stderr")), "pchost: the program did not end; given up\n");
}

// What the given-up task read before the signal is kept: its redirected output (as the key log
// is), a whole block and a part of the next, is written by the host in its place.
TEST_F(PchostTest, KeysReadBeforeTheSignalAreLoggedWhenTheTaskNeverUnwinds) {
  std::string keys, logged;
  for (int i = 0; i < 500; ++i) {
    const char key = static_cast<char>('a' + i % 26);
    keys += key;
    logged += std::to_string(key) + " ";
  }
  ASSERT_GT(logged.size(), 1024u);
  write("keys", keys);
  std::remove(path("started").c_str());
  pid_t host = start(PROBE_PATH, {"--clock=real", "--keys=keys", "--",
                                  "run:PROBE keys:500 stamp:started spin > log"});
  for (int i = 0; i < 1000 && access(path("started").c_str(), F_OK) != 0; ++i) usleep(10000);
  kill(host, SIGTERM);
  EXPECT_EQ(finish(host), 128 + SIGTERM);
  EXPECT_EQ(read_file(path("log")), logged);
  EXPECT_EQ(read_file(path("stderr")), "pchost: the program did not end; given up\n");
}

// Lines that cannot be written (standard output closed, or a full device) end the host with the
// reason and 125, instead of a course going on that nobody sees.
TEST_F(PchostTest, TheLinesFrontendEndsWhenItsOutputCannotBeWritten) {
  struct Case {
    const char* what;
    const char* reason;
  };
  const Case cases[] = {{"/dev/full", "No space left on device"},
                        {"closed", "Bad file descriptor"}};
  for (const Case& c : cases) {
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(99);
      int errors = open("stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(errors, 2);
      int input = open("/dev/null", O_RDONLY);
      dup2(input, 0);
      if (std::string(c.what) == "closed") {
        close(1);
      } else {
        int out = open(c.what, O_WRONLY);
        dup2(out, 1);
      }
      execl(PROBE_PATH, PROBE_PATH, "--frontend=lines", "--", "print:hello", "keys:1",
            static_cast<char*>(nullptr));
      _exit(98);
    }
    EXPECT_EQ(finish(pid), 125) << c.what;
    EXPECT_EQ(read_file(path("stderr")),
              std::string("pchost: cannot write to standard output: ") + c.reason + "\n")
        << c.what;
  }
}

// On a full disk the host's files stay as they were (or are not made): it says which file and
// why, once for the snapshots, and fails.
TEST_F(PchostTest, OutputsAreWholeOrNotThereOnAFullDisk) {
  write("d.txt", "old");
  write("p.png", "old");
  file_limit = 200;  // less than a dump or a PNG, more than a message line
  EXPECT_EQ(probe({"--clock=virtual", "--snapshots=snaps", "--dump=d.txt", "--png=p.png", "--",
                   "print:x", "sleep:10", "sleep:10"}),
            125);
  EXPECT_EQ(read_file(path("stderr")),
            "pchost: cannot write snaps/0001.txt: File too large\n"
            "pchost: cannot write d.txt: File too large\n"
            "pchost: cannot write p.png: File too large\n");
  EXPECT_EQ(read_file(path("d.txt")), "old");
  EXPECT_EQ(read_file(path("p.png")), "old");
  EXPECT_TRUE(e2e::fs::is_empty(scratch / "snaps")) << "no empty or cut snapshots";
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : e2e::fs::directory_iterator(scratch.path())) ++files;
  EXPECT_EQ(files, 4u) << "d.txt, p.png, snaps, stderr: no temporaries";
}

TEST_F(PchostTest, WritesThePngAtTheAdaptersPixels) {
  ASSERT_EQ(probe({"--png=s.png", "--", "print:X"}), 0);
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

// The terminal's libraries (ncurses, libchafa with glib) and libpng are loaded only by a run that
// uses them: a headless run has none of them in its memory, and its PNG still comes when asked.
TEST_F(PchostTest, AHeadlessRunLoadsNoLibraryItDoesNotUse) {
  std::remove(path("started").c_str());
  pid_t host = start(PROBE_PATH, {"--clock=real", "--", "stamp:started", "sleep:30000"});
  for (int i = 0; i < 1000 && access(path("started").c_str(), F_OK) != 0; ++i) usleep(10000);
  std::string maps = read_file("/proc/" + std::to_string(host) + "/maps");
  kill(host, SIGTERM);
  EXPECT_EQ(finish(host), 128 + SIGTERM);
  ASSERT_NE(maps, "<missing>");
  for (const char* library : {"libncurses", "libtinfo", "libchafa", "libglib", "libpng", "libSDL"})
    EXPECT_EQ(maps.find(library), std::string::npos) << library << " is loaded";
}

// A host whose terminal module is missing says so and fails, and still runs headless.
TEST_F(PchostTest, WithoutItsTerminalModuleTheHostSaysSo) {
  std::string alone = path("pchost");
  e2e::fs::copy_file(PCHOST_PATH, alone);
  e2e::fs::permissions(alone, e2e::fs::perms::owner_all);
  pid_t host = start(alone, {"--frontend=terminal", "--", "tutor"});
  EXPECT_EQ(finish(host), 125);
  std::string said = read_file(path("stderr"));
  EXPECT_NE(said.find("pchost: cannot draw in the terminal: no pchost-terminal.so beside"),
            std::string::npos)
      << said;
  write("keys", "");
  EXPECT_EQ(finish(start(alone, {"--keys=keys", "--", "ECHO headless"})), 0)
      << read_file(path("stderr"));
}
