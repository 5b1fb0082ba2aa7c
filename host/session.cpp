#include "host/session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

#include "host/frontend.h"
#include "host/key_script.h"
#include "host/program.h"
#include "host/render.h"
#include "pc/pc.h"

extern char** environ;

namespace host {

namespace {

constexpr int kGraceMs = 2000;  // between SIGTERM and SIGKILL when the host ends the program

int64_t now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool write_text(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  return static_cast<bool>(file);
}

int status_of(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return kExitHostFailed;
}

class Session {
 public:
  explicit Session(const Options& options) : options_(options), drives_(options.drives) {}
  int run();

 private:
  const Options& options_;
  std::unique_ptr<pc::Machine> machine_;
  std::unique_ptr<Frontend> frontend_;
  KeyScript keys_;
  std::vector<std::pair<char, std::string>> drives_;  // folders made absolute
  pid_t child_ = -1;
  int signal_fd_ = -1;
  sigset_t old_mask_{};
  bool child_ended_ = false;
  int child_status_ = 0;
  bool keys_ran_out_ = false;
  int64_t kill_deadline_ = -1;
  uint32_t answered_seq_ = 0;
  uint32_t played_tone_ = 0;
  int snapshots_ = 0;
  bool failed_ = false;

  bool prepare(std::string& error);
  void drain_console();
  void serve_wake();
  void serve_wait(uint32_t seq, pc::WaitKind kind);
  void serve_signals();
  void type(const std::string& keys);
  void end_program();  // SIGTERM to the program's group, SIGKILL after a grace
  void finish();
};

bool Session::prepare(std::string& error) {
  if (!options_.keys_file.empty() && !keys_.load(options_.keys_file)) {
    error = "cannot read the keys " + options_.keys_file;
    return false;
  }
  if (!options_.snapshots_dir.empty()) {
    if (mkdir(options_.snapshots_dir.c_str(), 0777) != 0 && errno != EEXIST) {
      error = "cannot make " + options_.snapshots_dir + ": " + std::strerror(errno);
      return false;
    }
  }
  for (auto& [letter, folder] : drives_) {
    char* full = realpath(folder.c_str(), nullptr);
    if (full == nullptr) {
      error = std::string("drive ") + letter + ": " + folder + ": " + std::strerror(errno);
      return false;
    }
    folder = full;
    std::free(full);
  }
  frontend_ = make_frontend(options_.frontend, options_, error);
  if (!frontend_) return false;
  machine_ = pc::Machine::create(options_.virtual_clock, options_.clock_start);
  if (!machine_) {
    error = "cannot create the machine";
    return false;
  }
  FrontendKind kind = resolve_frontend(options_.frontend);
  uint32_t flags = machine_->block().host_flags.load();
  if (!options_.keys_file.empty() || !options_.snapshots_dir.empty() || options_.virtual_clock ||
      kind == FrontendKind::None)
    flags |= pc::kHostWantsWaits;
  if (options_.virtual_clock) flags |= pc::kHostVirtualClock;
  Speed speed = options_.speed;
  if (speed == Speed::Default) speed = kind == FrontendKind::None ? Speed::Fast : Speed::Classic;
  if (speed == Speed::Fast) flags |= pc::kHostFast;
  machine_->block().host_flags.store(flags);

  int master = machine_->console_master_fd();
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  return true;
}

void Session::drain_console() {
  int master = machine_->console_master_fd();
  unsigned char bytes[4096];
  pc::Video& video = machine_->video();
  while (true) {
    ssize_t n = read(master, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) video.teletype(bytes[i]);
  }
}

void Session::type(const std::string& keys) {
  if (keys.empty()) return;
  ssize_t written = write(machine_->console_master_fd(), keys.data(), keys.size());
  (void)written;  // a keyboard that is full drops keys, as the PC's did
}

void Session::end_program() {
  if (kill_deadline_ >= 0 || child_ended_) return;
  kill(-child_, SIGTERM);
  kill_deadline_ = now_ms() + kGraceMs;
}

void Session::serve_wait(uint32_t seq, pc::WaitKind kind) {
  drain_console();
  if (!options_.snapshots_dir.empty()) {
    char name[32];
    std::snprintf(name, sizeof name, "/%04d.txt", ++snapshots_);
    if (!write_text(options_.snapshots_dir + name, dump(machine_->block()))) failed_ = true;
  }
  // The script answers waits for a key alone: a wait that time also ends (TIMEKY, a blinking
  // sign) runs its course, as it does while a student sits at the keyboard without typing.
  if (kind == pc::WaitKind::Key) {
    if (!keys_.empty()) {
      type(keys_.next());
    } else if (!frontend_->has_keyboard()) {
      keys_ran_out_ = true;
      end_program();
      return;  // left unanswered: the program ends in its wait
    }
  }
  pc::answer_wait(machine_->block(), seq);
}

void Session::serve_wake() {
  uint64_t count = 0;
  ssize_t got = read(machine_->wake_fd(), &count, sizeof count);
  (void)got;
  pc::MachineBlock& block = machine_->block();
  uint32_t tone = block.tone_seq.load();
  if (tone != played_tone_) {
    played_tone_ = tone;
    frontend_->play_tone(block.tone_hz.load(), block.tone_ms.load());
  }
  uint32_t seq = block.wait_seq.load();
  if (seq != answered_seq_ && kill_deadline_ < 0) {
    answered_seq_ = seq;
    serve_wait(seq, static_cast<pc::WaitKind>(block.wait_kind.load()));
  }
}

void Session::serve_signals() {
  signalfd_siginfo info{};
  while (read(signal_fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    int number = static_cast<int>(info.ssi_signo);
    if (number == SIGCHLD) continue;
    if (!child_ended_) kill(-child_, number);
  }
  int status = 0;
  pid_t pid;
  while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
    if (pid == child_) {
      child_ended_ = true;
      child_status_ = status;
    }
  }
}

void Session::finish() {
  drain_console();
  frontend_->present(machine_->block());
  if (!options_.dump_file.empty() && !write_text(options_.dump_file, dump(machine_->block()))) {
    std::fprintf(stderr, "pchost: cannot write %s\n", options_.dump_file.c_str());
    failed_ = true;
  }
  if (!options_.png_file.empty() && !write_png(render(machine_->block()), options_.png_file)) {
    std::fprintf(stderr, "pchost: cannot write %s\n", options_.png_file.c_str());
    failed_ = true;
  }
}

int Session::run() {
  std::string error;
  if (!prepare(error)) {
    std::fprintf(stderr, "pchost: %s\n", error.c_str());
    return kExitHostFailed;
  }

  sigset_t handled;
  sigemptyset(&handled);
  for (int s : {SIGCHLD, SIGTERM, SIGINT, SIGHUP}) sigaddset(&handled, s);
  sigprocmask(SIG_BLOCK, &handled, &old_mask_);
  signal_fd_ = signalfd(-1, &handled, SFD_NONBLOCK | SFD_CLOEXEC);
  signal(SIGPIPE, SIG_IGN);
  if (signal_fd_ < 0) {
    std::fprintf(stderr, "pchost: signalfd: %s\n", std::strerror(errno));
    return kExitHostFailed;
  }

  ProgramEnvironment parts;
  for (char** e = environ; *e; ++e) parts.inherited.emplace_back(*e);
  parts.machine = machine_->child_environment();
  parts.bin_dir = executable_dir();
  parts.drives = drives_;
  parts.printer = options_.printer;
  Started started = start_program(options_.program, program_environment(parts),
                                  machine_->console_slave_fd(), old_mask_);
  if (started.pid < 0) {
    std::fprintf(stderr, "pchost: cannot start the program: %s\n", started.error.c_str());
    return kExitHostFailed;
  }
  child_ = started.pid;
  if (started.exec_error) {
    waitpid(child_, nullptr, 0);
    std::fprintf(stderr, "pchost: %s\n", started.error.c_str());
    return started.exec_error == ENOENT ? kExitNotFound : kExitCannotRun;
  }

  std::vector<pollfd> fds = {{machine_->console_master_fd(), POLLIN, 0},
                             {machine_->wake_fd(), POLLIN, 0},
                             {signal_fd_, POLLIN, 0}};
  frontend_->present(machine_->block());  // the front-end watches the block from the start
  while (!child_ended_) {
    int timeout = -1;
    if (kill_deadline_ >= 0) {
      int64_t left = kill_deadline_ - now_ms();
      if (left <= 0) {
        kill(-child_, SIGKILL);
        kill_deadline_ = INT64_MAX;
      } else {
        timeout = static_cast<int>(left);
      }
    }
    FrontendEvents events;
    for (pollfd& p : fds) p.revents = 0;
    int ready = frontend_->wait(fds, timeout, events);
    if (ready < 0 && errno != EINTR) {
      std::fprintf(stderr, "pchost: poll: %s\n", std::strerror(errno));
      end_program();
    }
    if (fds[0].revents & POLLIN) drain_console();
    if (fds[1].revents & POLLIN) serve_wake();
    if (fds[2].revents & POLLIN) serve_signals();
    type(events.keys);
    if (events.closed) end_program();
    frontend_->present(machine_->block());
  }
  finish();
  close(signal_fd_);
  if (failed_) return kExitHostFailed;
  if (keys_ran_out_) return kExitKeysUsedUp;
  return status_of(child_status_);
}

}  // namespace

int run_session(const Options& options) { return Session(options).run(); }

}  // namespace host
