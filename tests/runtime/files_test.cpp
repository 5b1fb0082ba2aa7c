// OPENFL (numbered files, standard input from a file) and DOSCMD (commands between frame files).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "input_fixture.h"

using namespace course;
namespace fs = std::filesystem;

namespace {

class FilesTest : public InputTest {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/course-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    fs::create_directory(folder_ / "b");
    setenv("PC_DRIVE_B", (folder_ / "b").c_str(), 1);
    old_folder_ = fs::current_path();
    fs::current_path(folder_);
    declare_numbers("-32768,32767,X,Y,AX");
    declare_strings("79,CMD");
    store_number(lookup("X"), 5);
  }
  void TearDown() override {
    fs::current_path(old_folder_);
    unsetenv("PC_DRIVE_B");
    fs::remove_all(folder_);
  }

  void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Frame files TEST.FRM and TEST.IND with frames 0 and 1, ended by '#'.
  void make_frames(const std::string& first_text, const std::string& name = "TEST.FRM") {
    std::string zero = "zero";
    write_file(folder_ / name, zero + "#" + first_text + "#");
    char index[19];
    std::snprintf(index, sizeof index, "%07d\r\n%07d\r\n", 0, static_cast<int>(zero.size() + 1));
    write_file(folder_ / "TEST.IND", index);
  }
  void open_test_frames() {
    rt->config.baseName = "TEST";
    rt->config.frameEnd = '#';
    make_frames("FIRST FRAME");
    ASSERT_TRUE(open_frames());
  }

  fs::path folder_, old_folder_;
};

// OPENFL

TEST_F(FilesTest, ModuleFileFoundOnDriveB) {
  write_file(folder_ / "b" / "vek1.exe", "MZ");
  EXPECT_EQ(run(OPENFL, "1,\"B:VEK1.EXE\",r,X"), 0);
  EXPECT_EQ(number("X"), 0);
  ASSERT_GE(rt->numberedFiles[1], 0);
  char bytes[3] = {};
  EXPECT_EQ(::read(rt->numberedFiles[1], bytes, 2), 2);
  EXPECT_STREQ(bytes, "MZ");
  EXPECT_EQ(output(), "");
}

TEST_F(FilesTest, MissingFileGivesMinusOne) {
  EXPECT_EQ(run(OPENFL, "2,\"B:VEK2.EXE\",r,X"), 0);
  EXPECT_EQ(number("X"), -1);
  EXPECT_EQ(rt->numberedFiles[2], -1);
  EXPECT_EQ(output(), "");
}

TEST_F(FilesTest, InvalidOptionAndFileNumberAreReported) {
  write_file(folder_ / "b" / "VEK3.EXE", "MZ");
  EXPECT_EQ(run(OPENFL, "1,\"B:VEK3.EXE\",q,X"), 0);
  EXPECT_EQ(number("X"), 0);
  EXPECT_EQ(output(), "\r\nERROR, INVALID OPEN OPTION q");
  EXPECT_EQ(rt->numberedFiles[1], -1);

  store_number(lookup("X"), 5);
  EXPECT_EQ(run(OPENFL, "7,\"B:VEK3.EXE\",r,X"), 0);
  EXPECT_EQ(number("X"), 0);
  EXPECT_EQ(output(), "\r\nERROR, INVALID OPEN OPTION q\r\nERROR, INVALID FILE NUMBER 7");
}

TEST_F(FilesTest, OpenOptions) {
  struct Case {
    const char* args;
    const char* before;  // nullptr: no file
    int error;
    const char* written;  // written through the handle when it opened
    const char* after;
  } cases[] = {
      {"1,\"DATA\",r,X", "abc", 0, nullptr, "abc"},      {"1,\"DATA\",x,X", "abc", 0, "Q", "Qbc"},
      {"1,\"DATA\",x,X", nullptr, -1, nullptr, nullptr}, {"1,\"DATA\",w,X", "abc", 0, "new", "new"},
      {"1,\"DATA\",w,X", nullptr, 0, "made", "made"},    {"1,\"DATA\",a,X", "abc", 0, "Z", "abcZ"},
      {"1,\"DATA\",a,X", nullptr, -1, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    fs::remove(folder_ / "DATA");
    if (c.before) write_file(folder_ / "DATA", c.before);
    rt->numberedFiles[1] = -1;
    EXPECT_EQ(run(OPENFL, c.args), 0);
    EXPECT_EQ(number("X"), c.error) << c.args;
    if (c.error != 0) {
      EXPECT_FALSE(fs::exists(folder_ / "DATA")) << c.args;
      continue;
    }
    int fd = rt->numberedFiles[1];
    ASSERT_GE(fd, 0) << c.args;
    if (c.written) {
      std::string w = c.written;
      EXPECT_EQ(::write(fd, w.data(), w.size()), static_cast<ssize_t>(w.size())) << c.args;
    } else {
      EXPECT_LT(::write(fd, "!", 1), 0) << c.args << ": read only";
    }
    ::close(fd);
    EXPECT_EQ(read_file(folder_ / "DATA"), c.after) << c.args;
  }
}

TEST_F(FilesTest, FileZeroTakesKeysFromAFile) {
  write_file(folder_ / "KEYS.TXT", "A\r");
  EXPECT_EQ(run(OPENFL, "0,\"KEYS.TXT\",r,X"), 0);
  EXPECT_EQ(number("X"), 0);
  EXPECT_EQ(run(WAITKY, "6,Y"), 0);
  EXPECT_EQ(number("Y"), 'A');

  // Failed reopenings keep the key source.
  EXPECT_EQ(run(OPENFL, "0,\"MISSING.TXT\",r,X"), 0);
  EXPECT_EQ(number("X"), -1);
  EXPECT_EQ(run(OPENFL, "0,\"KEYS.TXT\",rb,X"), 0);
  EXPECT_EQ(number("X"), -1);
  EXPECT_EQ(run(WAITKY, "6,Y"), 0);
  EXPECT_EQ(number("Y"), '\r');

  // Used up: the keyboard answers.
  type("k");
  EXPECT_EQ(run(WAITKY, "6,Y"), 0);
  EXPECT_EQ(number("Y"), 'k');
}

TEST_F(FilesTest, FileZeroStreamModes) {
  struct Case {
    const char* args;
    bool exists_before;
    int error;
  } cases[] = {
      {"0,\"IN\",r,X", false, -1}, {"0,\"IN\",r+,X", true, 0},  {"0,\"IN\",w,X", false, 0},
      {"0,\"IN\",w+,X", true, 0},  {"0,\"IN\",a,X", false, 0},  {"0,\"IN\",a+,X", true, 0},
      {"0,\"IN\",x,X", false, 0},  {"0,\"IN\",x+,X", true, -1}, {"0,\"IN\",rw,X", true, -1},
  };
  for (const Case& c : cases) {
    fs::remove(folder_ / "IN");
    if (c.exists_before) write_file(folder_ / "IN", "k");
    EXPECT_EQ(run(OPENFL, c.args), 0);
    EXPECT_EQ(number("X"), c.error) << c.args;
  }
}

// DOSCMD

TEST_F(FilesTest, CommandRunsBetweenClosedFrameFilesAndFramesShowAfterwards) {
  open_test_frames();
  make_frames("AFTER FRAME", "NEW.FRM");
  EXPECT_EQ(run(DOSCMD, "\"ls -l /proc/$$/fd > FDS.TXT; mv NEW.FRM TEST.FRM\""), 0);
  EXPECT_EQ(read_file(folder_ / "FDS.TXT").find("TEST."), std::string::npos)
      << "the frame files are closed while the command runs";
  ASSERT_NE(rt->frames.text, nullptr);
  run(SHOWTX, "2,0,7,0,H,1,1");
  EXPECT_EQ(row_text(2, 0, 10), "AFTER FRAME");
}

TEST_F(FilesTest, CommandFromAVariable) {
  open_test_frames();
  std::snprintf(string_text(lookup("CMD")), 80, "printf made > MADE.TXT");
  EXPECT_EQ(run(DOSCMD, "CMD"), 0);
  EXPECT_EQ(read_file(folder_ / "MADE.TXT"), "made");
  run(SHOWTX, "2,0,7,0,H,1,1");
  EXPECT_EQ(row_text(2, 0, 10), "FIRST FRAME");
}

TEST_F(FilesTest, FrameFilesMissingAfterTheCommandEndTheProgram) {
  open_test_frames();
  try {
    run(DOSCMD, "\"rm TEST.IND\"");
    FAIL() << "the program goes on without frame files";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, kStartUpFailureStatus);
  }
  EXPECT_EQ(output(), "\r\nUnable to open TEST.IND");
}

TEST_F(FilesTest, SoftwareInterruptFormIsRefused) {
  open_test_frames();
  store_number(lookup("AX"), 77);
  EXPECT_EQ(run(DOSCMD, "SYSINT,33,256,0,0,0,AX"), 0);
  EXPECT_EQ(number("AX"), 77);
  std::string said = output();
  EXPECT_NE(said.find("SYSINT"), std::string::npos);
  EXPECT_EQ(said.find('\n', 2), std::string::npos) << "one line";
  EXPECT_NE(rt->frames.text, nullptr);
}

}  // namespace
