// Reading course program files: whatever a file holds, the loader answers without a crash or a
// hang, and tells a file that is not a course program from one that cannot be loaded. (A real
// program file, made by coursec and run, is tested with coursec.)
#include "host/program_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "course_build_id.h"

namespace {

namespace fs = std::filesystem;

const std::string kMagic = "COURSEC PROGRAM2";

std::string little_endian(uint64_t value) {
  std::string bytes;
  for (int i = 0; i < 8; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// A trailer of this build, or of the build `id`.
std::string trailer(uint64_t offset, uint64_t size, const std::string& id = kCourseBuildId) {
  return little_endian(offset) + little_endian(size) + id + kMagic;
}

class ProgramFileTest : public ::testing::Test {
 protected:
  ProgramFileTest() {
    char pattern[] = "/tmp/program-file-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    fs::create_directory(dir_ / "tmp");
    if (const char* old = std::getenv("TMPDIR")) old_tmpdir_ = old;
    ::setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
  }
  ~ProgramFileTest() override {
    if (old_tmpdir_)
      ::setenv("TMPDIR", old_tmpdir_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    fs::remove_all(dir_);
  }

  std::string file(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return (dir_ / name).string();
  }

  // Loads `path`, expecting no task; returns the error.
  std::string refused(const std::string& path) {
    std::string error = "not set";
    std::optional<pc::Task> task = host::load_program_file(path, error);
    EXPECT_FALSE(task.has_value()) << path;
    return error;
  }

  fs::path dir_;
  std::optional<std::string> old_tmpdir_;
};

TEST_F(ProgramFileTest, AFileWithoutASoundTrailerIsNotACourseProgram) {
  const std::string body(100, 'x');
  const uint64_t end = body.size();  // where the trailer begins
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"shorter than a trailer", kMagic},
      {"one byte short of a trailer", std::string(47, '\0') + kMagic},
      {"no trailer", std::string(4096, 'x')},
      {"the magic changed", body + trailer(0, end).substr(0, 63) + "PROGRAM2"},
      {"a module past the end", body + trailer(0, end + 1)},
      {"a module past the end, far", body + trailer(0, UINT64_MAX)},
      {"a module before its place", body + trailer(0, end - 1)},
      {"a module into the trailer", body + trailer(1, end)},
      {"an offset that wraps around", body + trailer(UINT64_MAX - 9, 10)},
      {"an empty module", body + trailer(end, 0)},
      {"nothing but the trailer", trailer(0, 0)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refused(file("program", c.bytes)), "") << c.what;
  }
}

// A module compiled against other runtime headers would share types with the host that the two
// lay out differently: it is refused before any of it is read.
TEST_F(ProgramFileTest, AProgramOfAnotherBuildOrFormatIsRefusedUnread) {
  const std::string body(100, 'x');
  const std::string other_id(32, '0');
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"another build id", body + trailer(0, body.size(), other_id)},
      {"format version 1",
       body + little_endian(0) + little_endian(body.size()) + "COURSEC PROGRAM1"},
      {"format version 3", body + trailer(0, body.size()).substr(0, 63) + "3"},
      {"version 1 and no more", "COURSEC PROGRAM1"},
  };
  for (const Case& c : cases) {
    const std::string path = file("program", c.bytes);
    EXPECT_EQ(refused(path),
              path + " was built for another version of the course (rebuild it with this coursec)")
        << c.what;
  }
  const std::string path = file("VEK1.EXE", cases[0].bytes);
  std::string error;
  EXPECT_FALSE(host::load_program_file(path, error, "B:VEK1.EXE").has_value());
  EXPECT_EQ(
      error,
      "B:VEK1.EXE was built for another version of the course (rebuild it with this coursec)");
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
}

// A sparse file costs nothing to make and may claim any size: the claim is weighed before a byte
// of the module is read or stored.
TEST_F(ProgramFileTest, AHugeClaimedModuleIsRefusedAtOnceWithoutMemory) {
  ElfW(Ehdr) elf{};
  std::memcpy(elf.e_ident, ELFMAG, SELFMAG);
  elf.e_ident[EI_CLASS] = ELFCLASS64;
  elf.e_type = ET_DYN;
  const std::string elf_header(reinterpret_cast<const char*>(&elf), sizeof elf);
  struct Case {
    uint64_t module_bytes;
    std::string module_start;  // then a hole
    std::string error;         // what the error starts with, after the path
  };
  const Case cases[] = {
      {uint64_t{1} << 30, "", ": its module is larger than 256 MiB"},
      {uint64_t{100} << 30, "", ": its module is larger than 256 MiB"},
      {host::kMostModuleBytes, "", ": its module is not a shared object of this system"},
      // Copied for the loader with its hole kept a hole: no memory is spent on it.
      {uint64_t{200} << 20, elf_header, ": "},
  };
  for (const Case& c : cases) {
    const std::string path = (dir_ / "sparse").string();
    {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ASSERT_GE(fd, 0);
      const std::string end = trailer(4096, c.module_bytes);
      ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(4096 + c.module_bytes)), 0);
      ASSERT_EQ(::pwrite(fd, c.module_start.data(), c.module_start.size(), 4096),
                static_cast<ssize_t>(c.module_start.size()));
      ASSERT_EQ(::pwrite(fd, end.data(), end.size(), static_cast<off_t>(4096 + c.module_bytes)),
                static_cast<ssize_t>(end.size()));
      ::close(fd);
    }
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    const std::string error = refused(path);
    const auto took = std::chrono::steady_clock::now() - start;
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(error.rfind(path + c.error, 0), 0u) << error;
    EXPECT_LT(took, std::chrono::seconds(2)) << c.module_bytes;
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 16 * 1024) << "kB more at the peak";
    fs::remove(path);
  }
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
}

TEST_F(ProgramFileTest, OnlyARegularFileIsRead) {
  fs::create_directory(dir_ / "folder");
  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A FIFO nobody writes to would block a reader for ever.
  for (const std::string& path :
       {(dir_ / "absent").string(), (dir_ / "folder").string(), fifo, std::string("/dev/null")}) {
    EXPECT_EQ(refused(path), "") << path;
  }
}

TEST_F(ProgramFileTest, AModuleThatCannotBeLoadedIsReportedAndLeavesNothing) {
  const std::string host(64, 'h');
  std::string modules[] = {std::string(200, 'm'), std::string("\x7f"
                                                              "ELF") +
                                                      std::string(60, '\0')};
  for (const std::string& module : modules) {
    const std::string path = file("program", host + module + trailer(host.size(), module.size()));
    // Twice: a failed load is not remembered as a program.
    for (int attempt = 0; attempt < 2; ++attempt) {
      std::string error = refused(path);
      EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    }
  }
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
}

TEST_F(ProgramFileTest, AModuleWithoutTheProgramSymbolsIsRefused) {
  // A shared object that defines nothing of a course program.
  const fs::path library = "/lib/x86_64-linux-gnu/libdl.so.2";
  if (!fs::is_regular_file(library)) GTEST_SKIP() << library << " is not here";
  std::ifstream in(library, std::ios::binary);
  const std::string module{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string host = "host";
  const std::string path = file("program", host + module + trailer(host.size(), module.size()));
  for (int attempt = 0; attempt < 2; ++attempt)
    EXPECT_EQ(refused(path), path + ": the module has no course_program_entry");
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
}

TEST_F(ProgramFileTest, AnExecutableWithoutAProgramCarriesNone) {
  std::string error = "unset";
  EXPECT_FALSE(host::load_program_file("/proc/self/exe", error).has_value());
  EXPECT_EQ(error, "");
}

}  // namespace
