// The tools' outputs are whole or not there: on a full disk (a file size limit) or an output that
// cannot be renamed into place, a tool says which file and why, keeps the old file, leaves no
// temporary beside it and fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ToolOutputTest : public ::testing::Test {
 protected:
  fs::path dir;
  ToolOutputTest() {
    char pattern[] = "/tmp/tool-output-XXXXXX";
    dir = mkdtemp(pattern);
  }
  ~ToolOutputTest() override { fs::remove_all(dir); }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) {
    std::ifstream file(dir / name, std::ios::binary);
    if (!file) return "<missing>";
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  std::string said;  // the last run's standard error

  // Runs a tool in the folder, with at most `limit` bytes per file written (0: no limit); its
  // exit status. Its standard error comes through a pipe, which the limit does not cut.
  int run(const std::vector<std::string>& argv, rlim_t limit) {
    int ends[2];
    if (pipe(ends) != 0) return -1;
    pid_t child = fork();
    if (child == 0) {
      if (chdir(dir.c_str()) != 0) _exit(99);
      dup2(ends[1], 2);
      close(ends[0]);
      close(ends[1]);
      if (limit > 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit size{limit, limit};
        setrlimit(RLIMIT_FSIZE, &size);
      }
      std::vector<char*> args;
      for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(98);
    }
    close(ends[1]);
    said.clear();
    char buffer[512];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
      said.append(buffer, static_cast<std::size_t>(got));
    close(ends[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }
  std::vector<std::string> entries() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(ToolOutputTest, AFailedWriteKeepsTheOldFilesWhole) {
  write("course.frames", "%end `\n%frame 1\nthe first frame of the course\n");
  write("course.config", "colourFlag C\n");
  write("blank.CMP", "");
  ASSERT_EQ(run({CMPPIC_PATH, "to-png", "blank.CMP", "blank.png"}, 0), 0) << said;
  struct Case {
    std::vector<std::string> argv;
    std::vector<std::string> outputs;
  } cases[] = {
      {{FRAMEC_PATH, "-o", "OUT", "course.frames"}, {"OUT.FRM", "OUT.IND"}},
      {{CFGWRITE_PATH, "-o", "OUT.CFG", "course.config"}, {"OUT.CFG"}},
      {{CMPPIC_PATH, "to-cmp", "blank.png", "OUT.CMP"}, {"OUT.CMP"}},
      {{CMPPIC_PATH, "to-png", "blank.CMP", "OUT.png"}, {"OUT.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv[0]);
    for (const std::string& output : c.outputs) write(output, "old");
    const std::vector<std::string> before = entries();
    EXPECT_EQ(run(c.argv, 4), 1);
    EXPECT_NE(said.find("cannot write " + c.outputs[0] + ": File too large"), std::string::npos)
        << said;
    for (const std::string& output : c.outputs) EXPECT_EQ(read(output), "old") << output;
    EXPECT_EQ(entries(), before) << "a temporary was left";

    // An output that is a folder: the rename fails.
    for (const std::string& output : c.outputs) fs::remove(dir / output);
    fs::create_directories(dir / c.outputs.back() / "inside");
    EXPECT_EQ(run(c.argv, 0), 1);
    EXPECT_NE(said.find(c.outputs.back() + ": Is a directory"), std::string::npos) << said;
    fs::remove_all(dir / c.outputs.back());
    for (const std::string& output : c.outputs) fs::remove(dir / output);

    EXPECT_EQ(run(c.argv, 0), 0) << said;
    for (const std::string& output : c.outputs) EXPECT_NE(read(output), "<missing>") << output;
  }
}

// `coursec -o /dev/null` and the like: an output that is a device is written to, never renamed
// over; a symlink to one writes through it and stays a link.
TEST_F(ToolOutputTest, AnOutputThatIsADeviceStaysTheDevice) {
  if (mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "no device node can be made here";
  fs::create_symlink("null", dir / "link");
  write("course.frames", "%end `\n%frame 1\nthe first frame of the course\n");
  write("course.config", "colourFlag C\n");
  write("blank.CMP", "");
  write("t.crs", "program T symbols 10 strings 10\nroutine MAIN\n  beep\nend\n");
  const std::vector<std::vector<std::string>> commands = {
      {CFGWRITE_PATH, "-o", "null", "course.config"},
      {CMPPIC_PATH, "to-png", "blank.CMP", "link"},
      {COURSEC_PATH, "-o", "null", "t.crs"},
      {COURSEC_PATH, "--emit-cpp=link", "t.crs"},
      {PCHOST_PATH, "--frontend=none", "--dump=null", "--png=link", "--", "PIXSHOW"},
  };
  for (const std::vector<std::string>& argv : commands) {
    SCOPED_TRACE(argv[0] + " " + argv[1]);
    run(argv, 0);
    EXPECT_EQ(said.find("cannot"), std::string::npos) << said;
    struct stat info;
    ASSERT_EQ(lstat((dir / "null").c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << "the device was replaced";
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(entries(), (std::vector<std::string>{"blank.CMP", "course.config", "course.frames",
                                                   "link", "null", "t.crs"}));
  }
}

}  // namespace
