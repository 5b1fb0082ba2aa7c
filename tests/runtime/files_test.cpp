// OPENFL (numbered files, standard input from a file) and DOSCMD (commands between frame files).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "input_fixture.h"

using namespace course;
namespace fs = std::filesystem;

namespace {

// Programs the commands of the DOSCMD tests run, as tasks of the test's machine.
// REFRAME: lists the host files the process has open, then puts NEW.FRM in TEST.FRM's place.
int reframe(pc::Machine& machine, const std::vector<std::string>&) {
  // The error code overloads keep a failing directory or link from throwing out of the task.
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd", error)) {
    std::error_code unreadable;
    fs::path target = fs::read_symlink(entry.path(), unreadable);
    // A handle whose link can't be read is left out; the others are still listed.
    if (!unreadable) machine.console().print("%s\n", target.c_str());
  }
  // The rename sets the error code anew, so the exit status tells only whether TEST.FRM was
  // replaced.
  fs::rename(machine.drives().path("NEW.FRM"), machine.drives().path("TEST.FRM"), error);
  return error ? 1 : 0;
}

// WRITE TEXT: prints TEXT.
int write_text(pc::Machine& machine, const std::vector<std::string>& args) {
  // Element 0 is the command's own name. No line end is printed, so a redirected file holds
  // exactly the words.
  for (std::size_t i = 1; i < args.size(); ++i)
    machine.console().print(i > 1 ? " %s" : "%s", args[i].c_str());
  return 0;
}

// REMOVE NAME: deletes a file.
int remove_file(pc::Machine& machine, const std::vector<std::string>& args) {
  std::error_code error;
  // Removing a file that does not exist also counts as a failure, because fs::remove then returns
  // false.
  return args.size() == 2 && fs::remove(machine.drives().path(args[1]), error) ? 0 : 1;
}

// REOPEN IN OUT: makes the files IN and OUT its standard input and output.
int reopen(pc::Machine& machine, const std::vector<std::string>& args) {
  if (args.size() != 3) return 1;
  bool input = machine.console().reopen_input(args[1], "r");
  bool output = machine.console().reopen_output(args[2], false);
  // Printed after the reopening, so this text lands in OUT and shows which handle the task writes
  // to.
  machine.console().print("from REOPEN");
  return input && output ? 0 : 1;
}

// Gives each test an empty temporary folder as the current one, with drive B mapped to its
// subfolder b, and registers the task programs that DOSCMD can start by name.
class FilesTest : public InputTest {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/course-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    fs::create_directory(folder_ / "b");
    machine->drives().map('B', (folder_ / "b").string());
    machine->tasks().add({"REFRAME", &reframe});
    machine->tasks().add({"WRITE", &write_text});
    machine->tasks().add({"REMOVE", &remove_file});
    machine->tasks().add({"REOPEN", &reopen});
    // Saved before the change, since TearDown has to leave the temporary folder before deleting
    // it.
    old_folder_ = fs::current_path();
    fs::current_path(folder_);
    declare_numbers("-32768,32767,X,Y,AX");
    declare_strings("79,CMD");
    // OPENFL stores 0 or -1 in X, so a starting value of 5 shows whether it stored anything.
    store_number(rt, lookup(rt, "X"), 5);
  }
  void TearDown() override {
    fs::current_path(old_folder_);
    fs::remove_all(folder_);
  }

  void write_file(const fs::path& path, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // when the function returns. Binary mode keeps them unchanged.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string read_file(const fs::path& path) {
    // A file that can't be opened reads as an empty text, so a missing file and an empty one look
    // alike here.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Frame files TEST.FRM and TEST.IND with frames 0 and 1, ended by '#'.
  void make_frames(const std::string& first_text, const std::string& name = "TEST.FRM") {
    std::string zero = "zero";
    // The file name varies, but the index always goes to TEST.IND. It fits any frame file made
    // here, because frame 1 starts right after the text of frame 0 and its end mark.
    write_file(folder_ / name, zero + "#" + first_text + "#");
    // Two lines of seven digits, CR and LF make 18 bytes, and the terminating zero makes 19. For
    // "zero#" the second offset is 4 + 1 = 5.
    char index[19];
    std::snprintf(index, sizeof index, "%07d\r\n%07d\r\n", 0, static_cast<int>(zero.size() + 1));
    write_file(folder_ / "TEST.IND", index);
  }
  void open_test_frames() {
    rt.config.base_name = "TEST";
    rt.config.frame_end = '#';
    make_frames("FIRST FRAME");
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(open_frames(rt));
  }

  fs::path folder_, old_folder_;
};

// OPENFL

TEST_F(FilesTest, ModuleFileFoundOnDriveB) {
  // The name is in lower case on the host while OPENFL asks for VEK1.EXE, so the drive lookup has
  // to ignore case.
  write_file(folder_ / "b" / "vek1.exe", "MZ");
  EXPECT_EQ(run(OPENFL, "1,\"B:VEK1.EXE\",r,X"), 0);
  EXPECT_EQ(number("X"), 0);
  ASSERT_GE(rt.numbered_files[1], 0);
  // One byte more than is read, zeroed, so the two bytes form a terminated string.
  char bytes[3] = {};
  EXPECT_EQ(::read(rt.numbered_files[1], bytes, 2), 2);
  EXPECT_STREQ(bytes, "MZ");
  EXPECT_EQ(output(), "");
}

TEST_F(FilesTest, MissingFileGivesMinusOne) {
  // The return value is 0 even though the open fails; the failure shows only in X and in the
  // handle table.
  EXPECT_EQ(run(OPENFL, "2,\"B:VEK2.EXE\",r,X"), 0);
  EXPECT_EQ(number("X"), -1);
  EXPECT_EQ(rt.numbered_files[2], -1);
  EXPECT_EQ(output(), "");
}

// A FIFO (nothing writes to it: reading would wait for ever) or a folder in a file's place is no
// file: the opens answer as for a missing one, at once; DOS's devices still open.
TEST_F(FilesTest, WhatIsNoRegularFileOpensAsAMissingOne) {
  ASSERT_EQ(::mkfifo((folder_ / "b" / "VEK1.EXE").c_str(), 0600), 0);
  fs::create_directory(folder_ / "b" / "VEK2.EXE");
  for (const char* options : {"1,\"B:VEK1.EXE\",r,X", "2,\"B:VEK2.EXE\",r,X",
                              "3,\"B:VEK1.EXE\",a,X", "0,\"B:VEK1.EXE\",r,X"}) {
    SCOPED_TRACE(options);
    // Set back for each case, so that -1 must come from this call and not from the one before.
    store_number(rt, lookup(rt, "X"), 5);
    EXPECT_EQ(run(OPENFL, options), 0);
    EXPECT_EQ(number("X"), -1);
  }
  EXPECT_EQ(rt.numbered_files[1], -1);
  EXPECT_EQ(rt.numbered_files[2], -1);
  EXPECT_EQ(open_program_file_to_read(rt, "B:VEK1.EXE"), nullptr);
  EXPECT_EQ(run(OPENFL, "4,\"NUL\",x,X"), 0);
  EXPECT_EQ(number("X"), 0) << "the null device is DOS's own";
  EXPECT_GE(rt.numbered_files[4], 0);

  ASSERT_EQ(::mkfifo((folder_ / "FIFO.FRM").c_str(), 0600), 0);
  // The index is a regular file, so the FIFO in place of the frame file is the only cause of the
  // failure.
  write_file(folder_ / "FIFO.IND", "0000000\r\n");
  rt.config.base_name = "FIFO";
  EXPECT_FALSE(open_frames(rt));
  EXPECT_EQ(output(), "\r\nUnable to open FIFO.FRM");
}

TEST_F(FilesTest, InvalidOptionAndFileNumberAreReported) {
  write_file(folder_ / "b" / "VEK3.EXE", "MZ");
  EXPECT_EQ(run(OPENFL, "1,\"B:VEK3.EXE\",q,X"), 0);
  // A refused option stores 0 in X, as a successful open does; the message and the unused handle
  // tell them apart.
  EXPECT_EQ(number("X"), 0);
  EXPECT_EQ(output(), "\r\nERROR, INVALID OPEN OPTION q");
  EXPECT_EQ(rt.numbered_files[1], -1);

  store_number(rt, lookup(rt, "X"), 5);
  EXPECT_EQ(run(OPENFL, "7,\"B:VEK3.EXE\",r,X"), 0);
  EXPECT_EQ(number("X"), 0);
  // The output gathers over the whole test, so the first message is expected again before the
  // second.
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
    // Forgets the handle of the previous case, which was closed below, so the later check can't
    // pass on a stale number.
    rt.numbered_files[1] = -1;
    EXPECT_EQ(run(OPENFL, c.args), 0);
    EXPECT_EQ(number("X"), c.error) << c.args;
    if (c.error != 0) {
      // Options x and a need an existing file; failing must not leave an empty one behind.
      EXPECT_FALSE(fs::exists(folder_ / "DATA")) << c.args;
      continue;
    }
    int fd = rt.numbered_files[1];
    ASSERT_GE(fd, 0) << c.args;
    if (c.written) {
      std::string w = c.written;
      // The expected contents show where writing starts: x overwrites from the beginning (abc
      // becomes Qbc), w empties the file first, and a adds at the end.
      EXPECT_EQ(::write(fd, w.data(), w.size()), static_cast<ssize_t>(w.size())) << c.args;
    } else {
      EXPECT_LT(::write(fd, "!", 1), 0) << c.args << ": read only";
    }
    ::close(fd);
    // Read only after the handle is closed, so the check sees the finished file.
    EXPECT_EQ(read_file(folder_ / "DATA"), c.after) << c.args;
  }
}

TEST_F(FilesTest, FileZeroTakesKeysFromAFile) {
  write_file(folder_ / "KEYS.TXT", "A\r");
  EXPECT_EQ(run(OPENFL, "0,\"KEYS.TXT\",r,X"), 0);
  EXPECT_EQ(number("X"), 0);
  // The first key comes from the file; its second byte stays unread until after the failed
  // reopenings, which shows that they keep the position too.
  EXPECT_EQ(run(WAITKY, "6,Y"), 0);
  EXPECT_EQ(number("Y"), 'A');

  // Failed reopenings keep the key source.
  EXPECT_EQ(run(OPENFL, "0,\"MISSING.TXT\",r,X"), 0);
  EXPECT_EQ(number("X"), -1);
  // KEYS.TXT exists, so it is the option rb that is refused here.
  EXPECT_EQ(run(OPENFL, "0,\"KEYS.TXT\",rb,X"), 0);
  EXPECT_EQ(number("X"), -1);
  EXPECT_EQ(run(WAITKY, "6,Y"), 0);
  EXPECT_EQ(number("Y"), '\r');

  // Used up: the keyboard answers.
  type("k");
  EXPECT_EQ(run(WAITKY, "6,Y"), 0);
  EXPECT_EQ(number("Y"), 'k');
}

// File 0 follows the modes of C's fopen, unlike the numbered files: a creates a missing file, and
// x demands that the file does not exist yet. The mixed form rw is refused.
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
  // Made after the frames are open. This rewrites TEST.IND with the same offsets, as frame 0 is
  // unchanged, so the index fits NEW.FRM once it takes the place of TEST.FRM.
  make_frames("AFTER FRAME", "NEW.FRM");
  EXPECT_EQ(run(DOSCMD, "\"REFRAME > FDS.TXT\""), 0);
  std::string open_files = read_file(folder_ / "FDS.TXT");
  // The redirected output must appear in the list; otherwise an empty list would pass the next
  // check without proving anything.
  EXPECT_NE(open_files.find("FDS.TXT"), std::string::npos) << open_files;
  EXPECT_EQ(open_files.find("TEST."), std::string::npos)
      << "the frame files are closed while the command runs";
  ASSERT_NE(rt.frames.text, nullptr);
  // Frame 1 now reads AFTER FRAME, so the text comes from the file opened after the command and
  // not from an old handle.
  run(SHOWTX, "2,0,7,0,H,1,1");
  EXPECT_EQ(row_text(2, 0, 10), "AFTER FRAME");
}

TEST_F(FilesTest, CommandFromAVariable) {
  open_test_frames();
  // CMD is declared with 79 characters, and the limit of 80 adds the terminating zero.
  std::snprintf(string_text(rt, lookup(rt, "CMD")), 80, "WRITE made > MADE.TXT");
  EXPECT_EQ(run(DOSCMD, "CMD"), 0);
  EXPECT_EQ(read_file(folder_ / "MADE.TXT"), "made");
  run(SHOWTX, "2,0,7,0,H,1,1");
  EXPECT_EQ(row_text(2, 0, 10), "FIRST FRAME");
}

TEST_F(FilesTest, FrameFilesMissingAfterTheCommandEndTheProgram) {
  open_test_frames();
  // Caught by hand rather than with EXPECT_THROW, because the exit status has to be checked as
  // well.
  try {
    run(DOSCMD, "\"REMOVE TEST.IND\"");
    FAIL() << "the program goes on without frame files";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, kStartUpFailureStatus);
  }
  EXPECT_EQ(output(), "\r\nUnable to open TEST.IND");
}

TEST_F(FilesTest, StandardHandlesTheCommandReopensAreItsOwn) {
  open_test_frames();
  write_file(folder_ / "KEYS.TXT", "A");
  EXPECT_EQ(run(DOSCMD, "\"REOPEN KEYS.TXT OUT.TXT\""), 0);
  EXPECT_EQ(read_file(folder_ / "OUT.TXT"), "from REOPEN");
  EXPECT_TRUE(machine->console().input_is_console()) << "standard input is still KEYS.TXT";
  // Goes to the program's own output, although the command had pointed its standard output at
  // OUT.TXT.
  message(rt, "after the command");
  EXPECT_EQ(output(), "after the command");
  EXPECT_EQ(read_file(folder_ / "OUT.TXT"), "from REOPEN");
}

TEST_F(FilesTest, SoftwareInterruptFormIsRefused) {
  open_test_frames();
  store_number(rt, lookup(rt, "AX"), 77);
  EXPECT_EQ(run(DOSCMD, "SYSINT,33,256,0,0,0,AX"), 0);
  // AX keeps its 77: the refused form stores no result, although the return value is still 0.
  EXPECT_EQ(number("AX"), 77);
  std::string said = output();
  EXPECT_NE(said.find("SYSINT"), std::string::npos);
  // The search starts at 2 to pass over a CR and LF at the beginning of the message.
  EXPECT_EQ(said.find('\n', 2), std::string::npos) << "one line";
  EXPECT_NE(rt.frames.text, nullptr);
}

}  // namespace
