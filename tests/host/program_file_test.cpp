// Reading course program files: whatever a file holds, the loader answers without a crash or a
// hang, and tells a file that is not a course program from one that cannot be loaded. (A real
// program file, made by coursec and run, is tested with coursec.)
#include "host/program_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string kMagic = "COURSEC PROGRAM1";

std::string little_endian(uint64_t value) {
  std::string bytes;
  for (int i = 0; i < 8; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

std::string trailer(uint64_t offset, uint64_t size) {
  return little_endian(offset) + little_endian(size) + kMagic;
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
      {"one byte short of a trailer", std::string(15, '\0') + kMagic},
      {"no trailer", std::string(4096, 'x')},
      {"the magic changed", body + trailer(0, end).substr(0, 31) + "2"},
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
  EXPECT_FALSE(host::own_program().has_value());
}

}  // namespace
