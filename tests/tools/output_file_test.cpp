// The one way outputs are written: a regular or missing file through a temporary and a rename, a
// symlink's target the same way, anything else written through and never replaced, the old file
// kept on any failure, and no temporary left behind.
#include "libs/output_file/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own and short ways to fill it and look into it. The
// members are public because the case table's lambdas reach them through an OutputFileTest&, which
// protected members would not allow from a derived test.
class OutputFileTest : public ::testing::Test {
 public:
  fs::path dir;
  OutputFileTest() {
    // mkdtemp writes the folder's real name over the X's, so this has to be an array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/output-file-XXXXXX";
    dir = mkdtemp(pattern);
  }
  ~OutputFileTest() override {
    // A test may leave a folder without write permission, which would stop remove_all from
    // emptying it, so the owner's rights are put back first. Symlinks are passed over, as the
    // change would reach their targets.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      if (entry.is_directory() && !entry.is_symlink())
        fs::permissions(entry, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream file(dir / name, std::ios::binary);
    // Tells a missing file from an empty one, which reads as "".
    if (!file) return "<missing>";
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  // Every name below the folder, folders included.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      names.push_back(entry.path().lexically_relative(dir).string());
    // The listing comes in no set order, and the tests compare it with lists written in byte
    // order, where "." sorts before the digits.
    std::sort(names.begin(), names.end());
    return names;
  }
};

bool is_root() { return geteuid() == 0; }

TEST_F(OutputFileTest, EachKindOfNameIsWrittenByItsRule) {
  struct Case {
    const char* what;
    std::string name;                              // written as dir/name
    std::function<bool(OutputFileTest&)> prepare;  // false: the case cannot be made here
    std::string error;                             // "" when the write succeeds
    std::function<void(OutputFileTest&)> check;
    // Empty when the write replaces a file, goes through an existing name or fails, since none of
    // these adds a name.
    std::string made = "";  // the one name the write adds
  };
  const std::string bytes = "the new bytes\n";
  // Looks at the name itself and does not follow it, so a link standing where a file is expected
  // fails the check.
  auto regular_with = [&](OutputFileTest& t, const std::string& name, const std::string& text) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(t.dir / name))) << name;
    EXPECT_EQ(t.read(name), text) << name;
  };
  const Case cases[] = {
      {"a missing file", "out", [](OutputFileTest&) { return true; }, "",
       [&](OutputFileTest& t) { regular_with(t, "out", bytes); }, "out"},
      {"a regular file", "out",
       [](OutputFileTest& t) {
         t.write("out", "the old bytes");
         return true;
       },
       "", [&](OutputFileTest& t) { regular_with(t, "out", bytes); }},
      {"a device node", "null",
       [](OutputFileTest& t) {
         // Character device 1,3 is the null device on Linux. Making a node takes privileges, so
         // for an ordinary user this returns false and the case is skipped.
         return mknod(t.path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
       },
       "",
       [](OutputFileTest& t) {
         struct stat info;
         ASSERT_EQ(lstat(t.path("null").c_str(), &info), 0);
         // A rename over the name would leave a regular file here, which the type shows; the
         // device number shows that it is still the same device.
         EXPECT_TRUE(S_ISCHR(info.st_mode)) << "the device was replaced";
         EXPECT_EQ(info.st_rdev, makedev(1, 3));
       }},
      {"a FIFO nothing reads", "fifo",
       [](OutputFileTest& t) { return mkfifo(t.path("fifo").c_str(), 0600) == 0; },
       "fifo: nothing reads from it",
       [](OutputFileTest& t) { EXPECT_TRUE(fs::is_fifo(fs::symlink_status(t.dir / "fifo"))); }},
      {"a symlink to a file", "link",
       [](OutputFileTest& t) {
         t.write("target", "the old bytes");
         fs::create_symlink("target", t.dir / "link");
         return true;
       },
       "",
       [&](OutputFileTest& t) {
         EXPECT_TRUE(fs::is_symlink(t.dir / "link"));
         // The link must keep its text as well as its kind. "target" is relative to the link's
         // folder, not to the one the test runs in.
         EXPECT_EQ(fs::read_symlink(t.dir / "link"), "target");
         regular_with(t, "target", bytes);
       }},
      {"a symlink into another folder", "link",
       [](OutputFileTest& t) {
         fs::create_directory(t.dir / "other");
         t.write("other/target", "the old bytes");
         fs::create_symlink("other/target", t.dir / "link");
         return true;
       },
       "",
       [&](OutputFileTest& t) {
         EXPECT_TRUE(fs::is_symlink(t.dir / "link"));
         regular_with(t, "other/target", bytes);
       }},
      {"a symlink to a file not made yet", "link",
       [](OutputFileTest& t) {
         fs::create_directory(t.dir / "other");
         // The link points to a name that does not exist yet. The write has to create that file
         // and leave the link alone, so the one new name is other/new.
         fs::create_symlink("other/new", t.dir / "link");
         return true;
       },
       "",
       [&](OutputFileTest& t) {
         EXPECT_TRUE(fs::is_symlink(t.dir / "link"));
         regular_with(t, "other/new", bytes);
       },
       "other/new"},
      {"a symlink loop", "loop",
       [](OutputFileTest& t) {
         // The link names itself, so following it never reaches a file and the system gives up
         // with an error.
         fs::create_symlink("loop", t.dir / "loop");
         return true;
       },
       "loop: Too many levels of symbolic links", nullptr},
      {"a missing folder", "none/out", [](OutputFileTest&) { return true; },
       "none/out: No such file or directory", nullptr},
      {"a folder", "folder",
       [](OutputFileTest& t) { return fs::create_directory(t.dir / "folder"); },
       "folder: Is a directory", nullptr},
      {"a folder that is a file", "file/out",
       [](OutputFileTest& t) {
         t.write("file", "the old bytes");
         return true;
       },
       "file/out: Not a directory",
       [&](OutputFileTest& t) { regular_with(t, "file", "the old bytes"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One fixture serves the whole table and the cases reuse names such as "out" and "link", so
    // each has to start from an empty folder.
    fs::remove_all(dir);
    fs::create_directory(dir);
    if (!c.prepare(*this)) {
      std::printf("skipped: %s (cannot be made here)\n", c.what);
      continue;
    }
    // Taken after the preparation, so that only what the write itself adds or removes shows up as
    // a difference.
    const std::vector<std::string> before = entries();
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(authoring::write_output_file(path(c.name), bytes, error), c.error.empty()) << error;
    // Opening a FIFO for writing normally waits for a reader; the case with none has to come back
    // with an error instead.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "it blocked";
    if (!c.error.empty()) {
      // The table gives names without the folder, which is different in each run. The text is cut
      // at its first colon: "loop: Too many..." becomes path("loop") followed by ": Too many...".
      EXPECT_EQ(error,
                path(c.error.substr(0, c.error.find(':'))) + c.error.substr(c.error.find(':')));
    }
    std::vector<std::string> expected = before;
    if (!c.made.empty()) expected.push_back(c.made);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(), expected) << "a temporary was left, or a name came or went";
    // The error cases that need no further look have no check, and calling an empty std::function
    // would throw.
    if (c.check) c.check(*this);
  }
}

TEST_F(OutputFileTest, AFifoWithAReaderAndADescriptorNameAreWrittenThrough) {
  const std::string fifo = path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  // Opening the FIFO holds this thread until a writer comes, and the read ends when the writer
  // closes it.
  std::thread reader([&] {
    std::ifstream in(fifo, std::ios::binary);
    got.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  });
  std::string error;
  bool written = false;
  // The reader opens its end when its thread runs.
  for (int i = 0; i < 500 && !written; ++i) {
    // A write fails as long as nobody has the FIFO open, so it is tried up to 500 times, 10 ms
    // apart, about five seconds in all.
    written = authoring::write_output_file(fifo, "through the FIFO", error);
    if (!written) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The thread fills `got`, so it has to be finished before that is read.
  reader.join();
  EXPECT_TRUE(written) << error;
  EXPECT_EQ(got, "through the FIFO");
  EXPECT_TRUE(fs::is_fifo(fifo));

  // /dev/fd/N is the descriptor itself: a file opened to append is appended to.
  write("log", "before\n");
  // Opened to append, so the new bytes must land behind "before". Truncating the file, or renaming
  // another over it, would lose that line.
  int fd = open(path("log").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(authoring::write_output_file("/dev/fd/" + std::to_string(fd), "after\n", error))
      << error;
  close(fd);
  EXPECT_EQ(read("log"), "before\nafter\n");
  EXPECT_EQ(entries(), (std::vector<std::string>{"fifo", "log"}));
}

// A folder nothing may be written in: by its permission bits, or, for root (whom they do not
// bind), as a read-only bind mount in a mount namespace of a child's own.
TEST_F(OutputFileTest, AReadOnlyFolderKeepsTheOldFile) {
  fs::create_directory(dir / "ro");
  write("ro/out", "old");
  const std::string expected =
      path("ro/out") + (is_root() ? ": Read-only file system" : ": Permission denied");
  // The attempt is made in a child, so the mounts below stay out of the test's own view of the
  // file system. It answers by exit status: 0 for the expected refusal, 1 for anything else, 2
  // when the mount cannot be made.
  pid_t child = fork();
  if (child == 0) {
    const std::string ro = path("ro");
    if (is_root()) {
      // The order matters. The mounts are first made private so that nothing spreads back, then
      // the folder is bound onto itself to become a mount point, and only then can it be made
      // read-only, since a plain bind does not take that flag.
      if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
          mount(ro.c_str(), ro.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
          mount(nullptr, ro.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        _exit(2);
    } else {
      // Unlike the mount this outlasts the child; the fixture's destructor makes the folder
      // writable again.
      chmod(ro.c_str(), 0555);
    }
    std::string why;
    bool written = authoring::write_output_file(path("ro/out"), "new", why);
    _exit(!written && why == expected ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Only status 2 skips the test; a wrong result, 1, goes on to fail below.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 2) GTEST_SKIP() << "no read-only bind mount here";
  EXPECT_EQ(status, 0) << expected;
  EXPECT_EQ(read("ro/out"), "old");
  EXPECT_EQ(entries(), (std::vector<std::string>{"ro", "ro/out"}));
}

TEST_F(OutputFileTest, AFullDiskKeepsTheOldFile) {
  write("out", "old");
  pid_t child = fork();
  if (child == 0) {
    // Going over the limit sends SIGXFSZ, which would kill the child. With the signal ignored the
    // write fails with "File too large" instead.
    signal(SIGXFSZ, SIG_IGN);
    // A file size limit stands in for the full disk. It is set in the child because an ordinary
    // process cannot raise its hard limit again.
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string why;
    // 100000 bytes against a limit of 4096: the failure comes after part could be written, so a
    // cut-off temporary has to be cleared away and "old" left untouched.
    bool written = authoring::write_output_file(path("out"), std::string(100000, 'x'), why);
    _exit(!written && why == path("out") + ": File too large" ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read("out"), "old");
  EXPECT_EQ(entries(), (std::vector<std::string>{"out"}));
}

TEST_F(OutputFileTest, ATemporaryLeftByADeadProcessGoesAtTheNextWrite) {
  // Gives the number of a process that has ended. It is waited for first, because until then the
  // number still belongs to a process the system knows.
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  const std::string stale = ".0003.txt." + std::to_string(dead) + ".0.partial";
  // The parent of the test program is still running, so a temporary carrying its number may be in
  // use and has to stay.
  const std::string live = ".0004.txt." + std::to_string(getppid()) + ".0.partial";
  const std::string other = ".notes." + std::to_string(dead) + ".partial";  // not of its naming
  for (const std::string& name : {stale, live, other}) write(name, "cut short");
  std::string error;
  ASSERT_TRUE(authoring::write_output_file(path("0001.txt"), "a snapshot", error)) << error;
  // Writing 0001.txt also clears the temporary of 0003.txt, so the cleaning covers the folder and
  // not just the name written.
  EXPECT_EQ(entries(), (std::vector<std::string>{live, other, "0001.txt"}));
}

TEST_F(OutputFileTest, NumberedFilesTakeTheNextFreeNumberEvenWhenProcessesRace) {
  write("screen-0001.png", "taken");
  // The link's target does not exist, so a test that follows links would call this number free.
  // The name itself counts as taken.
  fs::create_symlink("/nowhere", dir / "screen-0002.png");  // a name taken by a link
  int number = 1;
  std::string taken, error;
  ASSERT_TRUE(authoring::write_numbered_file(path("screen-"), ".png", number, "3", taken, error))
      << error;
  // `number` goes in as the first number to try and comes back as the one used: 1 and 2 are taken,
  // so 3.
  EXPECT_EQ(number, 3);
  EXPECT_EQ(taken, path("screen-0003.png"));
  EXPECT_EQ(read("screen-0003.png"), "3");
  EXPECT_EQ(read("screen-0001.png"), "taken");

  constexpr int kProcesses = 4, kFiles = 25;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    pid_t child = fork();
    if (child == 0) {
      for (int f = 0; f < kFiles; ++f) {
        // Each write starts again at 1, so the four processes keep competing for the same low
        // numbers.
        int n = 1;
        std::string name, why;
        if (!authoring::write_numbered_file(path("shot-"), ".txt", n, std::to_string(p), name, why))
          _exit(1);
      }
      _exit(0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(status, 0);
  }
  // 4 times 25 writes have to fill 1 to 100 without a gap. Two processes given the same number
  // would leave the last ones missing.
  for (int n = 1; n <= kProcesses * kFiles; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "shot-%04d.txt", n);
    EXPECT_NE(read(name), "<missing>") << name;
  }
  // The three are screen-0001 to screen-0003, the link among them.
  EXPECT_EQ(entries().size(), 3u + kProcesses * kFiles) << "a file was lost or a temporary left";

  // `number` is still 3 from the first write, hence shot-0003 in the message. A missing folder has
  // to be reported and not taken for a used number.
  EXPECT_FALSE(
      authoring::write_numbered_file(path("none/shot-"), ".txt", number, "x", taken, error));
  EXPECT_EQ(error, path("none/shot-0003.txt") + ": No such file or directory");
}

}  // namespace
