// The installed course: `cmake --install` into a scratch root, then the course started with
// vek-course from another folder, a course program built by the installed coursec, the desktop
// entry, icons and AppStream metadata validated, and the Debian package put through lintian.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <set>
#include <sstream>

#include "tests/e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;
using e2e::kEnter;
using e2e::read;
using e2e::Scratch;
using e2e::write;

// Installs the build into a scratch prefix once and tests what lands there, mostly by running the
// installed programs. SetUpTestSuite installs and keeps the status and output, SetUp stops each
// fixture test if that failed, and usr turns an installed name into a full path. Tests that run
// the course feed it a key file in a Scratch folder of their own, then judge the exit status, the
// output and the dumped screen. The package test stands outside the fixture and builds its own
// package with CPack. kKeysRanOut is the status expected of a run that uses up its key file.
constexpr int kKeysRanOut = 124;
constexpr const char* kModuleConfig = "C      TXT000013000~N 000   000201205187186200188Y@";

// The system's `program`, or "" when it is not installed.
std::string find_program(const std::string& program) {
  // The folders are tried in this order and PATH is not consulted, so the result does not depend
  // on the caller's environment.
  for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"})
    if (::access((fs::path(dir) / program).c_str(), X_OK) == 0)
      return (fs::path(dir) / program).string();
  // An empty result leaves the choice to the caller: the validators' test fails on it, while the
  // lintian test skips.
  return {};
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The lines of `text` that start with `prefix`.
std::string lines_starting(const std::string& text, const std::string& prefix) {
  std::istringstream in(text);
  std::string found;
  // getline drops the line end, so it is put back. With no match the result is empty, which the
  // callers compare with "".
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(prefix)) found += line + "\n";
  return found;
}

// Every file below `folder` with its size and change time: what a run must leave as it was.
std::map<std::string, std::pair<std::uintmax_t, long>> contents(const fs::path& folder) {
  // Keyed by full path, so an added or removed file makes two of these maps unequal just as a
  // changed size or time does.
  std::map<std::string, std::pair<std::uintmax_t, long>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    struct stat info;
    ::lstat(entry.path().c_str(), &info);
    // A file size has a meaning for regular files only, so a folder is entered with 0; its change
    // time still moves when an entry is added or removed.
    files[entry.path().string()] = {entry.is_regular_file() ? entry.file_size() : 0,
                                    static_cast<long>(info.st_mtime)};
  }
  return files;
}

// One installation is shared by all tests of the fixture through the static members. A test must
// therefore leave the tree as it found it and do its writing in a Scratch of its own, or the
// result of the others would depend on the order they run in.
class Installed : public ::testing::Test {
 protected:
  // The outcome is only stored here. SetUp asserts on it before each test, so a failed install is
  // reported with cmake's own output instead of as a series of missing files.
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

  // Dereferences root_, so it can be called only between SetUpTestSuite and TearDownTestSuite.
  static std::string usr(const std::string& name) { return (*root_ / "usr" / name).string(); }

  static Scratch* root_;
  static int status_;
  static std::string output_;
};
Scratch* Installed::root_ = nullptr;
// Starts as a failure, so SetUp cannot pass unless an install has really stored a 0.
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

// Nothing of the course takes a name that another package may have: only the user's commands
// are in bin/, the headers in a folder of the course's own.
TEST_F(Installed, TakesNoGenericNamesInSharedFolders) {
  // Whole sets are compared, so an extra command fails as well as a missing one. A newly installed
  // program has to be added here, and the manual page test then asks for its page.
  const std::set<std::string> commands = {"vek-course", "pchost",      "coursec",
                                          "framec",     "cfgwrite",    "cmppic",
                                          "framepv",    "coursewatch", "coursels"};
  std::set<std::string> in_bin;
  for (const auto& entry : fs::directory_iterator(usr("bin")))
    in_bin.insert(entry.path().filename().string());
  EXPECT_EQ(in_bin, commands);
  // Only the top level of include/ is listed, where a single folder may stand; the headers inside
  // it are checked by path below.
  std::set<std::string> in_include;
  for (const auto& entry : fs::directory_iterator(usr("include")))
    in_include.insert(entry.path().filename().string());
  EXPECT_EQ(in_include, std::set<std::string>{"vek-course"});
  for (const char* header : {"pc/pc.h", "runtime/runtime.h"})
    EXPECT_TRUE(fs::is_regular_file(usr("include/vek-course/" + std::string(header)))) << header;
}

// The course's four programs are one host: links to pchost, which knows them by their names.
TEST_F(Installed, TheCoursesProgramsAreLinksToTheOneHost) {
  for (const char* program : {"tutor", "intro", "PIXSHOW", "chrtab"}) {
    const fs::path link = usr("lib/vek-course/" + std::string(program));
    ASSERT_TRUE(fs::is_symlink(link)) << link;
    // The link's text is relative to the folder holding it: from lib/vek-course two steps up reach
    // the prefix, then bin/pchost. The links thus stay valid when the whole tree is moved to
    // another prefix.
    EXPECT_EQ(fs::read_symlink(link), "../../bin/pchost") << link;
  }
  Scratch work;
  // The table is copied so that chrtab finds it in its working folder and the shared installation
  // is left alone.
  fs::copy_file(usr("share/vek-course/course/EXTASCII.TAB"), work / "EXTASCII.TAB");
  EXPECT_EQ(work.run({usr("lib/vek-course/chrtab"), "--frontend=none"}), 0) << work.output();
  write(work / "keys", "");
  // Shows the same missing picture twice: through the link, where the link's name selects the
  // program, and through pchost, where the name is the first argument after `--`. The status
  // itself is left open; the two runs only have to agree. The dumps need different names, or the
  // second run would overwrite the first and the comparison below would prove nothing.
  EXPECT_EQ(work.run({usr("lib/vek-course/PIXSHOW"), "--frontend=none", "--keys=keys",
                      "--dump=screen.txt", "--", "NOFILE.CMP"}),
            work.run({usr("bin/pchost"), "--frontend=none", "--keys=keys", "--dump=screen2.txt",
                      "--", "PIXSHOW", "NOFILE.CMP"}));
  EXPECT_EQ(read(work / "screen.txt"), read(work / "screen2.txt"));
}

TEST_F(Installed, EveryCommandHasItsManualPageAndNoOtherPageIsThere) {
  // Each command's file name is turned into its page's name, pchost into pchost.1, so that equal
  // sets rule out both a missing page and a stray one. A compressed page, ending in .gz, would not
  // match.
  std::set<std::string> commands, pages;
  for (const auto& entry : fs::directory_iterator(usr("bin")))
    commands.insert(entry.path().filename().string() + ".1");
  for (const auto& entry : fs::directory_iterator(usr("share/man/man1")))
    pages.insert(entry.path().filename().string());
  EXPECT_EQ(pages, commands);
}

// The programs are built as Debian builds its packages: FORTIFY's checked calls, and relocations
// made read-only once bound at start.
TEST_F(Installed, ProgramsAreHardened) {
#ifdef COURSE_SANITIZED
  GTEST_SKIP() << "the sanitizers replace the checked calls";
#endif
  // Both tools come from binutils, so the check of readelf below answers for nm as well.
  const std::string readelf = find_program("readelf"), nm = find_program("nm");
  ASSERT_NE(readelf, "") << "binutils is not installed";
  for (const char* program : {"pchost", "vek-course", "coursec"}) {
    Scratch work;
    ASSERT_EQ(work.run({readelf, "--dynamic", usr("bin/" + std::string(program))}), 0);
    EXPECT_TRUE(has(work.output(), "BIND_NOW")) << program << ":\n" << work.output();
    ASSERT_EQ(work.run({nm, "--dynamic", usr("bin/" + std::string(program))}), 0);
    // Checked functions are imported under names such as __memcpy_chk followed by @ and a version.
    // The @ in the pattern keeps __stack_chk_fail from counting, since its name goes on after
    // _chk.
    EXPECT_TRUE(has(work.output(), "_chk@")) << program << " calls no checked function";
  }
}

TEST_F(Installed, StartsTheCourseFromAnotherFolderAndWritesNothingInIt) {
  const fs::path course = usr("share/vek-course/course");
  // Taken before the run, for comparison with the same listing after it.
  const auto before = contents(course);
  Scratch work;
  // intro's two pages; the keys run out at the main menu. Relative paths are the user's folder's.
  write(work / "keys", kEnter + kEnter);
  const int status = work.run({usr("bin/vek-course"), "--frontend=none", "--clock=virtual",
                               "--keys=keys", "--dump=screen.txt"});
  // Running out of keys is the wanted end here, so even a status of 0 would fail.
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
  // The text is matched as a part of the output, so a message may say more than the table does.
  // The launcher accepts no program name: TUTOR is refused with status 2 both bare and after `--`.
  const std::vector<Case> cases = {
      {{"--version"}, 0, "vek-course " COURSE_VERSION "\n"},
      {{"--help"}, 0, "usage: vek-course"},
      {{"TUTOR"}, 2, "Try 'vek-course --help'."},
      {{"--frontend=none", "--", "TUTOR"}, 2, "Try 'vek-course --help'."},
      {{"--no-such-option"}, 2, "vek-course: unknown option: --no-such-option"},
      {{"--volume=loud"}, 2, "vek-course: invalid value \"loud\""},
      {{"--clock=sometimes"}, 2, "Try 'vek-course --help'."},
  };
  for (const Case& c : cases) {
    // A new folder for each case keeps files left by one run from affecting the next.
    Scratch work;
    std::vector<std::string> argv{usr("bin/vek-course")};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(work.run(argv), c.status) << c.args[0];
    EXPECT_TRUE(has(work.output(), c.output)) << c.args[0] << ":\n" << work.output();
  }
}

TEST_F(Installed, CoursecBuildsAProgramThatRunsOnTheInstalledHost) {
  Scratch work;
  // The text is shown before WAITKY, so with the empty key file written below the run ends at the
  // wait with status 124 and the text still on the screen to be dumped. ENDRUN is not reached.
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
  // Started from a shell, the file runs on the installed host its first line names.
  EXPECT_TRUE(read(work / "P").starts_with("#!" + usr("bin/pchost") + " --program-file\n"));
  // The kernel puts the `--program-file` of the first line and the path of P before these
  // arguments. The file thus names the program itself, and one P is left after `--` where the run
  // above had two. A dump name of its own keeps the earlier screen from passing for this one.
  EXPECT_EQ(work.run({(work / "P").string(), "--frontend=none", "--keys=keys", "--dump=shell.txt",
                      "--", "P"}),
            kKeysRanOut)
      << work.output();
  EXPECT_TRUE(has(read(work / "shell.txt"), "INSTALLED PROGRAM")) << work.output();
}

TEST_F(Installed, DesktopEntryAndMetadataValidate) {
  Scratch work;
  // Unlike lintian below, a missing validator fails the test instead of skipping it.
  ASSERT_NE(find_program("desktop-file-validate"), "") << "desktop-file-utils is not installed";
  ASSERT_NE(find_program("appstreamcli"), "") << "appstream is not installed";
  const fs::path entry = usr("share/applications/" COURSE_APP_ID ".desktop");
  EXPECT_EQ(work.run({find_program("desktop-file-validate"), entry}), 0) << work.output();
  const std::string desktop = read(entry);
  // The newline at the end of each text makes the value exact: a command with further arguments
  // after vek-course would not match.
  for (const char* line : {"Exec=vek-course\n", "Terminal=false\n", "Icon=" COURSE_APP_ID "\n",
                           "StartupWMClass=" COURSE_APP_ID "\n"})
    EXPECT_TRUE(has(desktop, line)) << line;
  // No errors and no warnings; infos and pedantic notes are advice.
  const fs::path metainfo = usr("share/metainfo/" COURSE_APP_ID ".metainfo.xml");
  // The check must give the same result without a network, so the addresses in the metadata are
  // not fetched.
  EXPECT_EQ(work.run({find_program("appstreamcli"), "validate", "--no-net", metainfo}), 0)
      << work.output();
  // The two lists are joined so that one comparison with "" covers both errors and warnings.
  EXPECT_EQ(lines_starting(work.output(), "E:") + lines_starting(work.output(), "W:"), "")
      << work.output();
  const std::string metadata = read(metainfo);
  EXPECT_TRUE(has(metadata, "<id>" COURSE_APP_ID "</id>"));
  EXPECT_TRUE(has(metadata, "<launchable type=\"desktop-id\">" COURSE_APP_ID ".desktop<"));
  // Every screenshot the metadata names is installed, made from a run of the course.
  int screenshots = 0;
  for (std::size_t at = metadata.find("/screenshots/"); at != std::string::npos;
       at = metadata.find("/screenshots/", at + 1)) {
    // "/screenshots/" has 13 characters, so the name starts at at + 13 and runs to the next `<`.
    // With at = 100 and the `<` at 121, this takes 121 - 100 - 13 = 8 characters from position
    // 113.
    const std::string name = metadata.substr(at + 13, metadata.find('<', at) - at - 13);
    const std::string png = read(usr("share/vek-course/screenshots/" + name));
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << name;
    ++screenshots;
  }
  // Guards the loop itself, which would pass without checking anything if the search text no
  // longer occurred in the metadata.
  EXPECT_GE(screenshots, 2);
}

TEST_F(Installed, IconsAreSquarePngsOfTheirFoldersSizes) {
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    const fs::path icon = usr("share/icons/hicolor/" + folder + "/apps/" COURSE_APP_ID ".png");
    const std::string png = read(icon);
    // The signature takes 8 bytes, the first chunk's length and type 8 more, then width and height
    // 4 each: 24 bytes, so the field reads below stay inside the string.
    ASSERT_GE(png.size(), 24u) << icon;
    ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // PNG stores numbers with the high byte first: 00 00 01 00 gives 256. The cast matters where
    // char is signed, since the byte 80 of a width of 128 would otherwise be extended with ones
    // and spoil the bits above it.
    auto field = [&](std::size_t at) {
      uint32_t value = 0;
      for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(png[at + i]);
      return value;
    };
    // Width is at 16 and height at 20; comparing both with the folder's name checks the size and
    // the square shape at once.
    EXPECT_EQ(std::to_string(field(16)) + "x" + std::to_string(field(20)), folder);
  }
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
  // The package is found by its extension, so the test does not depend on the file name CPack
  // gives it.
  for (const auto& entry : fs::directory_iterator(work.path()))
    if (entry.path().extension() == ".deb") package = entry.path().string();
  ASSERT_FALSE(package.empty()) << work.output();
  const int status = work.run({lintian, package});
  // Kept in a string of its own because work runs dpkg-deb further down and its output is asked
  // for again.
  const std::string report = work.output();
  // Printed even when the test passes, as warnings would otherwise go unseen.
  std::cout << report;
  EXPECT_EQ(lines_starting(report, "E:"), "") << report;
  EXPECT_EQ(status, 0) << report;
  // The libraries loaded only when wanted are recommended.
  ASSERT_EQ(work.run({find_program("dpkg-deb"), "--field", package, "Recommends"}), 0);
  // A library opened at run time is not listed among those the program is linked with, so a scan
  // of the binary cannot find it and the package has to name it itself.
  for (const char* library : {"libsdl2-2.0-0", "libespeak-ng1"})
    EXPECT_TRUE(has(work.output(), library)) << work.output();
}

}  // namespace
