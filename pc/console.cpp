// Standard input and output of the running program.
//
// Output to the console goes through teletype, in order with the program's other screen output.
// Redirected output is collected in 1024-byte blocks, line feed written as CR LF, and flushed at
// every end of a program. Keys come from the keyboard when standard input is the console,
// otherwise from the redirected file; whether a key is waiting is always asked of the keyboard.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <thread>
#include <vector>

#include "libs/posix_files/posix_files.h"
#include "pc/pc.h"

namespace pc {

namespace {

// open(2) flags of the stdio modes that standard input may be reopened with.
int open_flags(const char* mode) {
  struct Mode {
    const char* text;
    int flags;
  };
  static const Mode modes[] = {
      {"r", O_RDONLY},
      {"r+", O_RDWR},
      {"w", O_WRONLY | O_CREAT | O_TRUNC},
      {"w+", O_RDWR | O_CREAT | O_TRUNC},
      {"a", O_WRONLY | O_CREAT | O_APPEND},
      {"a+", O_RDWR | O_CREAT | O_APPEND},
      {"x", O_WRONLY | O_CREAT | O_EXCL},
      {"x+", O_RDWR | O_CREAT | O_EXCL},
  };
  if (mode == nullptr) return -1;
  for (const Mode& m : modes)
    if (std::strcmp(mode, m.text) == 0) return m.flags;
  return -1;
}

}  // namespace

Console::Console(Machine& machine) : machine_(machine) {}

Console::~Console() {
  std::lock_guard lock(output_mutex_);
  flush_block();
  close_input();
  close_output();
}

int Console::read_byte() {
  if (handles_.input_fd < 0) return machine_.keyboard().read_byte();
  unsigned char byte = 0;
  while (true) {
    ssize_t n = ::read(handles_.input_fd, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

bool Console::key_waiting() { return machine_.keyboard().key_waiting(); }

bool Console::wait_key_until(int64_t deadline_ms) {
  return machine_.keyboard().wait_until(deadline_ms);
}

void Console::close_input() {
  if (handles_.owns_input && handles_.input_fd >= 0) ::close(handles_.input_fd);
  handles_.input_fd = -1;
  handles_.owns_input = false;
}

void Console::close_output() {
  if (handles_.owns_output && handles_.output_fd >= 0) ::close(handles_.output_fd);
  handles_.output_fd = -1;
  handles_.owns_output = false;
}

bool Console::reopen_input(const std::string& dos_name, const char* mode) {
  if (dos_device(dos_name) == DosDevice::Con) {
    close_input();
    return true;
  }
  int flags = open_flags(mode);
  if (flags < 0) return false;
  int fd = machine_.drives().open(dos_name, flags | O_CLOEXEC);
  if (fd < 0) return false;
  close_input();
  handles_.input_fd = fd;
  handles_.owns_input = true;
  return true;
}

bool Console::input_is_console() const { return handles_.input_fd < 0; }

bool Console::reopen_output(const std::string& dos_name, bool append) {
  std::lock_guard lock(output_mutex_);
  flush_block();
  if (dos_device(dos_name) == DosDevice::Con) {
    close_output();
    return true;
  }
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  int fd = machine_.drives().open(dos_name, flags);
  if (fd < 0) return false;
  close_output();
  handles_.output_fd = fd;
  handles_.owns_output = true;
  return true;
}

void Console::redirect_input(int fd) {
  close_input();
  handles_.input_fd = fd;
}

void Console::redirect_output(int fd) {
  std::lock_guard lock(output_mutex_);
  flush_block();
  close_output();
  handles_.output_fd = fd;
}

Console::Handles Console::save() {
  std::lock_guard lock(output_mutex_);
  flush_block();
  Handles saved = handles_;
  handles_.owns_input = handles_.owns_output = false;
  return saved;
}

void Console::restore(Handles handles) {
  std::lock_guard lock(output_mutex_);
  flush_block();
  close_input();
  close_output();
  handles_ = handles;
}

void Console::write(const char* data, std::size_t size) {
  std::unique_lock lock(output_mutex_);
  if (handles_.output_fd < 0) {
    lock.unlock();  // the screen has a lock of its own, which the host takes too
    Video& video = machine_.video();
    for (std::size_t i = 0; i < size; ++i) video.teletype(static_cast<uint8_t>(data[i]));
    return;
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      block_[used_++] = '\r';
      if (used_ == sizeof block_) flush_block();
    }
    block_[used_++] = data[i];
    if (used_ == sizeof block_) flush_block();
  }
}

void Console::print(const char* format, ...) {
  char small[512];
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (length < 0) return;
  if (static_cast<std::size_t>(length) < sizeof small) {
    write(small, static_cast<std::size_t>(length));
    return;
  }
  std::vector<char> large(static_cast<std::size_t>(length) + 1);
  va_start(args, format);
  std::vsnprintf(large.data(), large.size(), format, args);
  va_end(args);
  write(large.data(), static_cast<std::size_t>(length));
}

bool Console::flush_block() {
  if (used_ == 0) return true;
  std::size_t size = used_;
  used_ = 0;
  if (handles_.output_fd < 0 || posix_files::write_all(handles_.output_fd, {block_, size}))
    return true;
  if (write_error_.empty())
    write_error_ = std::string("standard output could not be written: ") + std::strerror(errno);
  return false;
}

void Console::flush() {
  std::lock_guard lock(output_mutex_);
  flush_block();
}

bool Console::flush_for_host(std::chrono::milliseconds wait, std::string& error) {
  // Tried every few milliseconds rather than taken with a timed lock, whose taking
  // ThreadSanitizer does not see.
  std::unique_lock lock(output_mutex_, std::try_to_lock);
  for (auto deadline = std::chrono::steady_clock::now() + wait; !lock.owns_lock();
       lock.try_lock()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      error = "standard output could not be written: the program's own write did not end";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  flush_block();
  error = write_error_;
  return error.empty();
}

bool Console::output_is_console() const {
  std::lock_guard lock(output_mutex_);
  return handles_.output_fd < 0;
}

}  // namespace pc
