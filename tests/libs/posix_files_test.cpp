// Whole writes through full, non-blocking and refusing descriptors; descriptors that close
// themselves; the program's own folder.
#include "libs/posix_files/posix_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace posix_files {
namespace {

std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 23);
  return bytes;
}

bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// The pipe holds one page, far less than is written, so the writer finds it full again and again
// (EAGAIN, or a part of the bytes taken) while the reader empties it.
TEST(WriteAll, WaitsOnAFullNonBlockingPipeAndWritesEveryByte) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  Descriptor read_end(ends[0]), write_end(ends[1]);
  ::fcntl(write_end.get(), F_SETPIPE_SZ, 4096);
  ASSERT_EQ(::fcntl(write_end.get(), F_SETFL, O_NONBLOCK), 0);
  // Full before the reader starts, so the first write of write_all cannot take everything.
  std::string expected;
  for (ssize_t n; (n = ::write(write_end.get(), "f", 1)) > 0;) expected += 'f';
  ASSERT_EQ(errno, EAGAIN);

  const std::string bytes = pattern(1 << 20);
  expected += bytes;
  std::string received;
  std::thread reader([&] {
    char buffer[1024];
    for (ssize_t n; (n = ::read(read_end.get(), buffer, sizeof buffer)) > 0;)
      received.append(buffer, static_cast<std::size_t>(n));
  });
  const bool written = write_all(write_end.get(), bytes);
  const int error = errno;
  write_end.close();
  reader.join();
  ASSERT_TRUE(written) << std::strerror(error);
  EXPECT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected);
}

TEST(WriteAll, ReportsADescriptorThatRefuses) {
  struct Case {
    const char* what;
    int fd;
    int error;
  };
  Descriptor full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  Descriptor read_only(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  ASSERT_GE(full.get(), 0);
  for (const Case& c : {Case{"a full device", full.get(), ENOSPC},
                        Case{"a descriptor open for reading", read_only.get(), EBADF},
                        Case{"no descriptor", -1, EBADF}}) {
    errno = 0;
    EXPECT_FALSE(write_all(c.fd, "text")) << c.what;
    EXPECT_EQ(errno, c.error) << c.what;
  }
  EXPECT_TRUE(write_all(-1, "")) << "nothing to write is written at once";
}

TEST(Descriptor, ClosesWhenItEndsUnlessReleased) {
  int kept = -1, closed = -1;
  {
    Descriptor first(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    Descriptor second(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    closed = first.get();
    kept = second.release();
    EXPECT_EQ(second.get(), -1);
  }
  EXPECT_FALSE(is_open(closed));
  ASSERT_TRUE(is_open(kept));
  ::close(kept);
}

TEST(Descriptor, CloseSaysWhetherThereWasOneToClose) {
  Descriptor file(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  const int fd = file.get();
  EXPECT_TRUE(file.close());
  EXPECT_FALSE(is_open(fd));
  EXPECT_EQ(file.get(), -1);
  errno = 0;
  EXPECT_FALSE(file.close());
  EXPECT_EQ(errno, EBADF);
}

TEST(OwnFolder, IsTheFolderOfThisTestProgram) {
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(own_folder(), self.parent_path().string());
  EXPECT_TRUE(std::filesystem::exists(own_folder() + "/" + self.filename().string()));
}

}  // namespace
}  // namespace posix_files
