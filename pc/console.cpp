// Standard input and output of a program on the machine.
//
// Output to the console goes through teletype in this process, so it stays in order with the
// program's other screen output. Redirected output is collected in 1024-byte blocks, line feed
// written as CR LF, and flushed at exit and on the signals that end a program.
//
// Keys come from the keyboard (the console pseudo-terminal) when standard input is the console,
// otherwise from the redirected file. Whether a key is waiting is always asked of the keyboard.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pc/pc.h"

namespace pc {

namespace {

constexpr std::size_t kBlockBytes = 1024;

bool same_device(int a, int b) {
  struct stat sa {
  }, sb{};
  if (a < 0 || b < 0 || fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  return S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode) && sa.st_rdev == sb.st_rdev;
}

// A terminating signal that arrives while redirected output is being changed is taken when the
// change is done, so that the flush at the signal writes every byte once and whole. A write that
// such a signal interrupts (a pipe nobody reads) is given up, so the signal still ends the program.
volatile sig_atomic_t g_changing = 0;
volatile sig_atomic_t g_deferred_signal = 0;
volatile sig_atomic_t g_output_stuck = 0;

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR && g_deferred_signal == 0) continue;
      if (errno == EINTR) g_output_stuck = 1;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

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

// Redirected standard output: the block being filled.
struct OutputBlock {
  bool redirected = false;
  int fd = 1;
  char bytes[kBlockBytes];
  std::size_t used = 0;

  void flush() {
    if (used == 0) return;
    std::size_t size = used;
    used = 0;
    write_all(fd, bytes, size);
  }
  void put(char c) {
    bytes[used++] = c;
    if (used == kBlockBytes) flush();
  }
};

}  // namespace

struct Console::State {
  bool ready = false;
  bool private_machine = false;
  int keyboard_fd = -1;

  bool input_console = true;
  int input_fd = 0;
  int owned_input_fd = -1;  // a file this console opened for input on a private machine

  OutputBlock output;
};

namespace {

// The console whose redirected output is flushed at exit and on a fatal signal.
OutputBlock* volatile g_redirected = nullptr;

void flush_redirected() {
  OutputBlock* output = g_redirected;
  if (output != nullptr && output->redirected) output->flush();
}

void flush_and_reraise(int signal_number) {
  if (g_changing) {
    g_deferred_signal = signal_number;
    return;
  }
  int saved = errno;
  if (!g_output_stuck) flush_redirected();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
  errno = saved;
}

struct ChangingOutput {
  ChangingOutput() {
    g_changing = g_changing + 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
  }
  ~ChangingOutput() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_changing = g_changing - 1;
    if (g_changing == 0 && g_deferred_signal != 0) flush_and_reraise(g_deferred_signal);
  }
};

void watch_redirected(OutputBlock* output) {
  static bool installed = false;
  g_redirected = output;
  if (installed) return;
  installed = true;
  std::atexit(flush_redirected);
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) != 0) continue;
    if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO)) continue;
    struct sigaction action {};
    action.sa_handler = flush_and_reraise;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace

Console::Console(Machine& machine) : state_(std::make_unique<State>()), machine_(machine) {}

Console::~Console() {
  if (state_->output.redirected) state_->output.flush();
  if (g_redirected == &state_->output) g_redirected = nullptr;
  if (state_->owned_input_fd >= 0) ::close(state_->owned_input_fd);
}

// The machine's descriptors are known only once the machine is complete, so the console looks at
// its standard input and output on first use.
Console::State& Console::state() const {
  State& s = *state_;
  if (s.ready) return s;
  s.ready = true;
  s.private_machine = machine_.console_master_fd() >= 0;
  s.keyboard_fd = machine_.console_slave_fd();
  if (s.private_machine) {
    s.input_console = true;
  } else {
    s.input_console = same_device(0, s.keyboard_fd);
    s.output.redirected = !same_device(1, s.keyboard_fd);
    if (s.output.redirected) watch_redirected(&s.output);
  }
  return s;
}

namespace {

// The keyboard is gone only when the machine's host has ended: the program ends as a terminal
// hang-up would end it, with its redirected output flushed.
void keyboard_gone() {
  flush_redirected();
  std::signal(SIGHUP, SIG_DFL);
  std::raise(SIGHUP);
}

}  // namespace

bool Console::key_waiting() {
  State& s = state();
  pollfd p{s.keyboard_fd, POLLIN, 0};
  while (true) {
    int r = ::poll(&p, 1, 0);
    if (r < 0 && errno == EINTR) continue;
    return r > 0 && (p.revents & POLLIN);
  }
}

int Console::read_byte() {
  State& s = state();
  unsigned char byte = 0;
  if (!s.input_console) {
    while (true) {
      ssize_t n = ::read(s.input_fd, &byte, 1);
      if (n == 1) return byte;
      if (n < 0 && errno == EINTR) continue;
      return -1;
    }
  }
  if (s.keyboard_fd < 0) return -1;  // a machine without a console has no keyboard
  if (!key_waiting()) machine_.wait_begin(WaitKind::Key);
  while (true) {
    pollfd p{s.keyboard_fd, POLLIN, 0};
    int r = ::poll(&p, 1, -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      keyboard_gone();
      return -1;
    }
    if (p.revents & POLLIN) {
      ssize_t n = ::read(s.keyboard_fd, &byte, 1);
      if (n == 1) return byte;
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    }
    keyboard_gone();
    return -1;
  }
}

bool Console::wait_key_until(int64_t deadline_ms) {
  State& s = state();
  Clock& clock = machine_.clock();
  if (key_waiting()) return true;
  if (clock.ms() >= deadline_ms) return false;
  machine_.wait_begin(WaitKind::KeyOrTime);
  if (clock.is_virtual()) {
    if (key_waiting()) return true;
    clock.advance_to(deadline_ms);
    return false;
  }
  while (true) {
    int64_t left = deadline_ms - clock.ms();
    if (left <= 0) return key_waiting();
    pollfd p{s.keyboard_fd, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 1 << 30)));
    if (r < 0 && errno == EINTR) continue;
    if (r > 0 && (p.revents & POLLIN)) return true;
    if (r != 0) {
      keyboard_gone();
      return false;
    }
  }
}

bool Console::reopen_input(const std::string& host_path, const char* mode) {
  State& s = state();
  int flags = open_flags(mode);
  if (flags < 0) return false;
  int fd = ::open(host_path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  if (s.private_machine) {
    if (s.owned_input_fd >= 0) ::close(s.owned_input_fd);
    s.owned_input_fd = fd;
    s.input_fd = fd;
  } else {
    if (::dup2(fd, 0) < 0) {
      ::close(fd);
      return false;
    }
    ::close(fd);
    s.input_fd = 0;
  }
  s.input_console = same_device(s.input_fd, s.keyboard_fd);
  return true;
}

bool Console::input_is_console() const { return state().input_console; }

void Console::redirect_input(int fd) {
  State& s = state();
  if (fd < 0) {
    s.input_console = true;
  } else {
    s.input_console = false;
    s.input_fd = fd;
  }
}

void Console::write(const char* data, std::size_t size) {
  State& s = state();
  if (!s.output.redirected) {
    Video& video = machine_.video();
    for (std::size_t i = 0; i < size; ++i) video.teletype(static_cast<uint8_t>(data[i]));
    return;
  }
  ChangingOutput changing;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') s.output.put('\r');
    s.output.put(data[i]);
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

void Console::flush() {
  State& s = state();
  ChangingOutput changing;
  if (s.output.redirected) s.output.flush();
}

bool Console::output_is_console() const { return !state().output.redirected; }

void Console::redirect_output(int fd) {
  State& s = state();
  if (s.output.redirected) s.output.flush();
  if (fd < 0) {
    s.output.redirected = false;
    if (g_redirected == &s.output) g_redirected = nullptr;
  } else {
    s.output.redirected = true;
    s.output.fd = fd;
    watch_redirected(&s.output);
  }
}

}  // namespace pc
