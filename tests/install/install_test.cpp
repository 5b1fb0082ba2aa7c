// The installed course: `cmake --install` into a scratch root, then the course started with
// vek-course from another folder, a course program built by the installed coursec, the desktop
// entry, icon and AppStream metadata validated, and the Debian package put through lintian.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <sstream>

#include "tests/e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;
using e2e::kEnter;
using e2e::read;
using e2e::Scratch;
using e2e::write;

constexpr int kKeysRanOut = 124;
constexpr const char* kModuleConfig = "C      TXT000013000~N 000   000201205187186200188Y@";

// The system's `program`, or "" when it is not installed.
std::string find_program(const std::string& program) {
  for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"})
    if (::access((fs::path(dir) / program).c_str(), X_OK) == 0)
      return (fs::path(dir) / program).string();
  return {};
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The lines of `text` that start with `prefix`.
std::string lines_starting(const std::string& text, const std::string& prefix) {
  std::istringstream in(text);
  std::string found;
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(prefix)) found += line + "\n";
  return found;
}

// Every file below `folder` with its size and change time: what a run must leave as it was.
std::map<std::string, std::pair<std::uintmax_t, long>> contents(const fs::path& folder) {
  std::map<std::string, std::pair<std::uintmax_t, long>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    struct stat info;
    ::lstat(entry.path().c_str(), &info);
    files[entry.path().string()] = {entry.is_regular_file() ? entry.file_size() : 0,
                                    static_cast<long>(info.st_mtime)};
  }
  return files;
}

class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new Scratch;
    status_ =
        root_->run({CMAKE_PATH, "--install", BUILD_DIR, "--prefix", (*root_ / "usr").string()});
    output_ = root_->output();
  }
  static void TearDownTestSuite() {
    delete root_;
    root_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(status_, 0) << "cmake --install failed:\n" << output_; }

  static std::string usr(const std::string& name) { return (*root_ / "usr" / name).string(); }

  static Scratch* root_;
  static int status_;
  static std::string output_;
};
Scratch* Installed::root_ = nullptr;
int Installed::status_ = -1;
std::string Installed::output_;

TEST_F(Installed, PutsTheCourseUnderShareAndTheCommandInBin) {
  for (const char* file :
       {"COURSE.BAT", "TUTOR.CFG", "TUTOR.FRM", "TUTOR.IND", "INTRO.CFG", "INTRO.FRM", "INTRO.IND",
        "PRACT.CMP", "PRACT.TXT", "VEK.CMP", "VEK.TXT", "EXTASCII.TAB"})
    EXPECT_TRUE(fs::is_regular_file(fs::path(usr("share/vek-course/course")) / file)) << file;
  for (const char* program : {"vek-course", "pchost", "coursec"})
    EXPECT_EQ(::access(usr("bin/" + std::string(program)).c_str(), X_OK), 0) << program;
  EXPECT_FALSE(fs::exists(usr("course"))) << "the course folder belongs under share/";
}

TEST_F(Installed, EveryProgramHasItsManualPage) {
  int programs = 0;
  for (const auto& entry : fs::directory_iterator(usr("bin"))) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(fs::is_regular_file(usr("share/man/man1/" + name + ".1"))) << name;
    ++programs;
  }
  EXPECT_GE(programs, 12);  // the course's four, the host, the launcher and six tools
}

TEST_F(Installed, StartsTheCourseFromAnotherFolderAndWritesNothingInIt) {
  const fs::path course = usr("share/vek-course/course");
  const auto before = contents(course);
  Scratch work;
  // intro's two pages; the keys run out at the main menu. Relative paths are the user's folder's.
  write(work / "keys", kEnter + kEnter);
  const int status = work.run({usr("bin/vek-course"), "--frontend=none", "--clock=virtual",
                               "--keys=keys", "--dump=screen.txt"});
  EXPECT_EQ(status, kKeysRanOut) << work.output();
  ASSERT_TRUE(fs::exists(work / "screen.txt")) << work.output();
  EXPECT_TRUE(has(read(work / "screen.txt"), "MAIN MENU")) << read(work / "screen.txt");
  EXPECT_EQ(contents(course), before) << "the run changed the installed course folder";
}

TEST_F(Installed, LauncherCommandLine) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string output;
  };
  const std::vector<Case> cases = {
      {{"--version"}, 0, "vek-course " COURSE_VERSION "\n"},
      {{"--help"}, 0, "usage: vek-course"},
      {{"TUTOR"}, 2, "Try 'vek-course --help'."},
      {{"--frontend=none", "--", "TUTOR"}, 2, "Try 'vek-course --help'."},
      {{"--no-such-option"}, 125, "unknown option: --no-such-option"},
  };
  for (const Case& c : cases) {
    Scratch work;
    std::vector<std::string> argv{usr("bin/vek-course")};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(work.run(argv), c.status) << c.args[0];
    EXPECT_TRUE(has(work.output(), c.output)) << c.args[0] << ":\n" << work.output();
  }
}

TEST_F(Installed, CoursecBuildsAProgramThatRunsOnTheInstalledHost) {
  Scratch work;
  write(work / "p.crs",
        "program P symbols 10 strings 20\n"
        "routine MAIN\n"
        "  DCLNUM \"0,999,X\"\n"
        "  CLRSCR \"0\"\n"
        "  SHOWTX \"5,10,3,0,H,1,\"INSTALLED PROGRAM\"\"\n"
        "  WAITKY \"0,X\"\n"
        "  ENDRUN \"0\"\n"
        "end\n");
  ASSERT_EQ(work.run({usr("bin/coursec"), "-o", "P", "p.crs"}), 0) << work.output();
  ASSERT_TRUE(fs::is_regular_file(work / "P"));
  write(work / "P.CFG", kModuleConfig);
  write(work / "P.FRM", "");
  write(work / "P.IND", "");
  write(work / "keys", "");
  EXPECT_EQ(work.run({usr("bin/pchost"), "--frontend=none", "--keys=keys", "--dump=screen.txt",
                      "--", "P", "P"}),
            kKeysRanOut)
      << work.output();
  EXPECT_TRUE(has(read(work / "screen.txt"), "INSTALLED PROGRAM")) << work.output();
}

TEST_F(Installed, DesktopEntryAndMetadataValidate) {
  Scratch work;
  ASSERT_NE(find_program("desktop-file-validate"), "") << "desktop-file-utils is not installed";
  ASSERT_NE(find_program("appstreamcli"), "") << "appstream is not installed";
  const fs::path entry = usr("share/applications/vek-course.desktop");
  EXPECT_EQ(work.run({find_program("desktop-file-validate"), entry}), 0) << work.output();
  const std::string desktop = read(entry);
  for (const char* line : {"Exec=vek-course\n", "Terminal=false\n", "Icon=vek-course\n"})
    EXPECT_TRUE(has(desktop, line)) << line;
  // Warnings and hints are advice; an error is a fault.
  work.run({find_program("appstreamcli"), "validate", "--no-net",
            usr("share/metainfo/vek-course.metainfo.xml")});
  EXPECT_EQ(lines_starting(work.output(), "E:"), "") << work.output();
  EXPECT_FALSE(has(work.output(), "errors:")) << work.output();
}

TEST_F(Installed, IconIsASquarePngOfItsFoldersSize) {
  const fs::path icon = usr("share/icons/hicolor/" COURSE_ICON_FOLDER "/apps/vek-course.png");
  const std::string png = read(icon);
  ASSERT_GE(png.size(), 24u) << icon;
  ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  auto field = [&](std::size_t at) {
    uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value = value << 8 | static_cast<unsigned char>(png[at + i]);
    return value;
  };
  const std::string size = std::to_string(field(16)) + "x" + std::to_string(field(20));
  EXPECT_EQ(size, COURSE_ICON_FOLDER);
}

// lintian's errors fail the package; its warnings are reported only.
TEST(Package, DebianPackagePassesLintian) {
#ifdef COURSE_SANITIZED
  GTEST_SKIP() << "the package is made from a plain build";
#endif
  const std::string lintian = find_program("lintian");
  if (lintian.empty()) GTEST_SKIP() << "lintian is not installed";
  Scratch work;
  ASSERT_EQ(work.run({CPACK_PATH, "--config", std::string(BUILD_DIR) + "/CPackConfig.cmake", "-B",
                      work.path().string()}),
            0)
      << work.output();
  std::string package;
  for (const auto& entry : fs::directory_iterator(work.path()))
    if (entry.path().extension() == ".deb") package = entry.path().string();
  ASSERT_FALSE(package.empty()) << work.output();
  const int status = work.run({lintian, package});
  const std::string report = work.output();
  std::cout << report;
  EXPECT_EQ(lines_starting(report, "E:"), "") << report;
  EXPECT_EQ(status, 0) << report;
}

}  // namespace
