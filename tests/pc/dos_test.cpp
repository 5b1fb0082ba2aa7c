// DOS names on the host's folders, and the devices PRN, NUL and CON.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pc/pc.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return "<missing>";
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A folder of files, the current folder while the test runs, with drive B mapped to a folder in
// it.
class DosTest : public ::testing::Test {
 protected:
  std::string dir;
  std::string old_cwd;
  pc::Drives drives;

  void SetUp() override {
    char pattern[] = "/tmp/dos_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_cwd = cwd;
    ASSERT_EQ(chdir(dir.c_str()), 0);
    for (const char* folder : {"Course", "Course/Frames", "diskb"})
      ASSERT_EQ(mkdir(folder, 0777), 0);
    for (const char* file : {"TUTOR.CFG", "Course/Pract.cmp", "Course/Frames/tutor.frm",
                             "diskb/vek1.exe", "ABC", "abc"})
      std::ofstream(file) << file;
    drives.map('b', dir + "/diskb");
  }
  void TearDown() override {
    ASSERT_EQ(chdir(old_cwd.c_str()), 0);
    std::string command = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
};

TEST_F(DosTest, NamesResolveCaseInsensitivelyPartByPart) {
  struct Case {
    std::string dos_name;
    std::string expected;
  };
  const Case cases[] = {
      {"TUTOR.CFG", "TUTOR.CFG"},
      {"tutor.cfg", "TUTOR.CFG"},
      {"COURSE\\PRACT.CMP", "Course/Pract.cmp"},
      {"course/frames/TUTOR.FRM", "Course/Frames/tutor.frm"},
      {"COURSE\\\\FRAMES\\TUTOR.FRM", "Course/Frames/tutor.frm"},
      {"\\course\\pract.cmp", "Course/Pract.cmp"},
      {"C:TUTOR.CFG", "TUTOR.CFG"},  // a drive without a folder is the current folder
      {"B:VEK1.EXE", dir + "/diskb/vek1.exe"},
      {"b:\\Vek1.Exe", dir + "/diskb/vek1.exe"},
      {"B:VEK2.EXE", dir + "/diskb/VEK2.EXE"},  // missing: as written
      {"COURSE\\NEW\\FILE.TXT", "Course/NEW/FILE.TXT"},
      {"B:..\\..\\TUTOR.CFG", dir + "/diskb/TUTOR.CFG"},  // `..` at a drive's root stays there
      {"..\\ABC", "ABC"},
      {"COURSE\\FRAMES\\..\\PRACT.CMP", "Course/Pract.cmp"},
      {"ABC", "ABC"},  // an exact entry wins
      {"abc", "abc"},
      {"Abc", "ABC"},                                          // else the first in byte order
      {"/course/PRACT.CMP", "Course/Pract.cmp"},               // a slash first is the drive's root
      {dir + "/TUTOR.CFG", dir.substr(1, 16) + "/TUTOR.CFG"},  // never the host's: cut to 8.3
      {"TUTOR.CFGX", "TUTOR.CFG"},                             // names are cut to 8.3
      {"TUTORIALS.CFG", "TUTORIAL.CFG"},
      {"Z:TUTOR.CFG", ""},  // a drive without a folder is no folder
      {"A:TUTOR.CFG", ""},  // (nor is one that is not ready)
      {"*.CFG", ""},        // a pattern is no name
      {".CFG", ""},         // nor a bare extension
      {"TUTOR.C.G", ""},    // nor two dots
      {"TU\"TOR.CFG", ""},  // nor a character DOS refuses
  };
  for (const Case& c : cases) EXPECT_EQ(drives.path(c.dos_name), c.expected) << c.dos_name;
}

// A host name longer than 8.3 is seen by its name cut to 8.3; one with no DOS name is not seen.
TEST_F(DosTest, LongHostNamesAreSeenCutTo83) {
  for (const char* file : {"variables.CFG", "two.dots.txt", "a blank.txt", ".hidden"})
    std::ofstream(file) << file;
  EXPECT_EQ(drives.path("variables.CFG"), "variables.CFG");
  EXPECT_EQ(drives.path("VARIABLE.CFG"), "variables.CFG");
  EXPECT_EQ(drives.path("VARIABLES.CFGX"), "variables.CFG");
  std::vector<std::string> names;
  for (const pc::DosEntry& entry : drives.find("*.*")) names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{"ABC", "abc", "Course", "diskb", "TUTOR.CFG",
                                             "variable.CFG"}));
}

TEST_F(DosTest, OpensFilesByTheirDosNames) {
  FILE* file = drives.fopen("b:\\VEK1.EXE", "r");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_EQ(drives.fopen("B:VEK3.EXE", "r"), nullptr);
  for (const char* folder : {"", "B:", "COURSE", "course\\frames\\", "C:\\"}) {
    EXPECT_EQ(drives.fopen(folder, "r"), nullptr) << folder;
    EXPECT_EQ(drives.open(folder, O_RDONLY), -1) << folder;
  }

  int fd = drives.open("COURSE\\PRACT.CMP", O_RDONLY);
  ASSERT_GE(fd, 0);
  char bytes[16] = {};
  EXPECT_EQ(read(fd, bytes, sizeof bytes), 16);
  EXPECT_EQ(std::string(bytes, 16), "Course/Pract.cmp");
  close(fd);

  fd = drives.open("COURSE\\Created.TXT", O_WRONLY | O_CREAT | O_TRUNC);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(read_file("Course/Created.TXT"), "");
}

// A symbolic link inside a drive's folder (or the current folder) that leads out of it finds
// nothing, for reading and for writing; one that stays inside works as the file it names.
TEST_F(DosTest, SymbolicLinksNeverLeadOutOfTheDrive) {
  const std::string outside = dir + "-outside";
  ASSERT_EQ(mkdir(outside.c_str(), 0777), 0);
  std::ofstream(outside + "/HOSTNAME") << "host";
  for (auto [target, link] : {std::pair{outside, "diskb/etc"},
                              {outside + "/HOSTNAME", "diskb/host"},
                              {outside + "/NEW.TXT", "diskb/dangling"},
                              {dir + "/TUTOR.CFG", "diskb/up.cfg"},  // the current folder's
                              {std::string("vek1.exe"), "diskb/same.exe"},
                              {outside, "Course/etc"},
                              {std::string(".."), "Course/up"}})
    ASSERT_EQ(symlink(target.c_str(), link), 0) << link;
  struct Case {
    const char* dos_name;
    bool found;
  } cases[] = {
      {"B:\\ETC\\HOSTNAME", false},
      {"B:HOST", false},
      {"B:\\..\\..\\ETC\\HOSTNAME", false},
      {"B:UP.CFG", false},
      {"B:SAME.EXE", true},
      {"COURSE\\ETC\\HOSTNAME", false},
      {"COURSE\\UP\\TUTOR.CFG", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos_name);
    FILE* file = drives.fopen(c.dos_name, "r");
    EXPECT_EQ(file != nullptr, c.found);
    if (file) std::fclose(file);
    errno = 0;
    int fd = drives.open(c.dos_name, O_WRONLY | O_APPEND);
    EXPECT_EQ(fd >= 0, c.found);
    if (fd >= 0)
      close(fd);
    else
      EXPECT_EQ(errno, ENOENT);
  }
  // Creating through links fails, and nothing appears outside.
  for (const char* name : {"B:DANGLING", "B:ETC\\NEW.TXT", "COURSE\\ETC\\NEW.TXT"}) {
    EXPECT_EQ(drives.open(name, O_WRONLY | O_CREAT | O_TRUNC), -1) << name;
    EXPECT_EQ(drives.fopen(name, "w"), nullptr) << name;
  }
  EXPECT_EQ(read_file(outside + "/NEW.TXT"), "<missing>");
  EXPECT_EQ(read_file(outside + "/HOSTNAME"), "host");
  std::string command = "rm -rf '" + outside + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

TEST_F(DosTest, Devices) {
  struct Case {
    const char* name;
    pc::DosDevice device;
  };
  const Case cases[] = {
      {"PRN", pc::DosDevice::Prn},         {"prn", pc::DosDevice::Prn},
      {"PRN:", pc::DosDevice::Prn},        {"TUTOR.PRN", pc::DosDevice::None},
      {"PRN.LOG", pc::DosDevice::Prn},     {"NUL", pc::DosDevice::Nul},
      {"C:\\NUL", pc::DosDevice::Nul},     {"nul.txt", pc::DosDevice::Nul},
      {"CON", pc::DosDevice::Con},         {"con:", pc::DosDevice::Con},
      {"CONFIG.SYS", pc::DosDevice::None}, {"NULL", pc::DosDevice::None},
      {"PRINTER", pc::DosDevice::None},    {"", pc::DosDevice::None},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::dos_device(c.name), c.device) << c.name;
}

TEST_F(DosTest, NulSwallowsAndGivesNothing) {
  FILE* out = drives.fopen("NUL", "w");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::fputs("gone", out), 1);
  std::fclose(out);
  FILE* in = drives.fopen("nul", "r");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(std::fgetc(in), EOF);
  std::fclose(in);
  EXPECT_EQ(read_file("NUL"), "<missing>");
}

TEST_F(DosTest, PrinterGoesWhereTheHostSays) {
  // No setting: printed text is discarded.
  FILE* printer = drives.fopen("PRN", "w");
  ASSERT_NE(printer, nullptr);
  std::fputs("lost", printer);
  std::fclose(printer);
  EXPECT_EQ(read_file("PRN"), "<missing>");

  // A file: every opening adds to it.
  drives.set_printer_file(dir + "/printed.txt");
  for (const char* text : {"one\n", "two\n"}) {
    printer = drives.fopen("PRN", "w");
    ASSERT_NE(printer, nullptr);
    std::fputs(text, printer);
    std::fclose(printer);
  }
  int fd = drives.open("prn", O_WRONLY | O_CREAT | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "three\n", 6), 6);
  close(fd);
  EXPECT_EQ(read_file("printed.txt"), "one\ntwo\nthree\n");

  // A command the host runs: what is printed goes into the descriptor it gives.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  drives.set_printer_file("");
  drives.set_printer_opener([&] { return dup(ends[1]); });
  printer = drives.fopen("PRN", "w");
  ASSERT_NE(printer, nullptr);
  std::fputs("page\n", printer);
  std::fclose(printer);
  close(ends[1]);
  char got[16] = {};
  EXPECT_EQ(read(ends[0], got, sizeof got), 5);
  EXPECT_EQ(std::string(got), "page\n");
  close(ends[0]);
}

}  // namespace
