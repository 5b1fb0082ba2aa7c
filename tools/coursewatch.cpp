// coursewatch: builds a course program from its sources and runs it; after every change to a
// source it ends the program, builds it again and starts it again.
//   coursewatch [OPTIONS] -o PROGRAM SOURCE... [-- HOST-OPTION...]
//   coursewatch --help | --version
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/authoring/file_watch.h"
#include "tools/authoring/usage.h"

extern char** environ;

namespace {

constexpr const char* kSynopsis =
    "usage: coursewatch [--once|--no-run] -o PROGRAM SOURCE... [-- HOST-OPTION...]";

constexpr const char* kHelp =
    "usage: coursewatch [--once|--no-run] -o PROGRAM SOURCE... [-- HOST-OPTION...]\n"
    "Builds a course program from its sources and runs it; after every change to a source it\n"
    "ends the program, builds it again and starts it again. Ctrl+C ends both.\n"
    "  SOURCE        content sources (.crs, compiled by coursec), frame sources (.frames, by\n"
    "                framec) and at most one settings source (.config, by cfgwrite)\n"
    "  -o PROGRAM    the program file to make; its frames and settings go beside it, as\n"
    "                PROGRAM.FRM, PROGRAM.IND and PROGRAM.CFG\n"
    "  --once        build and run once, and end with the program's exit status\n"
    "  --no-run      build after every change, run nothing\n"
    "  HOST-OPTION   options of the program's host (--frontend=terminal, --keys=FILE, ...)\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n"
    "The program runs in its own folder as `PROGRAM HOST-OPTION... -- NAME` (NAME: its file\n"
    "name without an extension); coursec, framec and cfgwrite are those beside coursewatch.\n"
    "Exit status: with --once the program's own, 1 when the build fails; else 0 after Ctrl+C,\n"
    "128+n after signal n; 2 a wrong command line.\n";

constexpr int kStopWaitMs = 3000;

int usage(const std::string& reason) {
  return tools::usage_error("coursewatch", kSynopsis, reason);
}

bool ends_with(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() &&
         text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

struct Plan {
  std::filesystem::path program;
  std::vector<std::string> contents, frames;
  std::optional<std::string> settings;
  std::vector<std::string> hostOptions;
  std::filesystem::path tools;  // the folder of coursec, framec and cfgwrite
  sigset_t signals;
};

std::string base_of(const Plan& plan) {
  return (plan.program.parent_path() / plan.program.stem()).string();
}

// Starts argv in `folder` (none: the current one) with the signals as they are by default.
pid_t start(const std::vector<std::string>& argv, const Plan& plan,
            const std::filesystem::path& folder = {}) {
  std::vector<char*> pointers;
  for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &plan.signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = -1;
  const int failed =
      posix_spawn(&pid, pointers[0], &actions, &attributes, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failed) {
    std::fprintf(stderr, "coursewatch: cannot run %s: %s\n", pointers[0], std::strerror(failed));
    return -1;
  }
  return pid;
}

// The exit status of a process that has ended or is about to (128 + n for signal n).
int status_of(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return 1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool run_step(const std::vector<std::string>& argv, const Plan& plan) {
  const pid_t pid = start(argv, plan);
  return pid > 0 && status_of(pid) == 0;
}

bool build(const Plan& plan) {
  const std::string tools = plan.tools.string() + "/";
  const std::string base = base_of(plan);
  if (!plan.frames.empty()) {
    std::vector<std::string> argv{tools + "framec", "-o", base};
    argv.insert(argv.end(), plan.frames.begin(), plan.frames.end());
    if (!run_step(argv, plan)) return false;
  }
  if (plan.settings && !run_step({tools + "cfgwrite", "-o", base + ".CFG", *plan.settings}, plan))
    return false;
  std::vector<std::string> argv{tools + "coursec", "-o", plan.program.string()};
  argv.insert(argv.end(), plan.contents.begin(), plan.contents.end());
  return run_step(argv, plan);
}

// The program, running until it ends or is ended.
class Running {
 public:
  Running(const Plan& plan) {
    std::vector<std::string> argv{plan.program.string()};
    argv.insert(argv.end(), plan.hostOptions.begin(), plan.hostOptions.end());
    argv.push_back("--");
    argv.push_back(plan.program.stem().string());
    pid_ = start(argv, plan, plan.program.parent_path());
    if (pid_ > 0) pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  }
  ~Running() { stop(); }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  bool started() const { return pid_ > 0; }
  int descriptor() const { return pidfd_; }  // readable once the program has ended
  // Its exit status once it has ended.
  int finish() {
    const int status = status_of(pid_);
    forget();
    return status;
  }
  // Asks it to end (as a signal to its host does), and makes sure it has.
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    pollfd ended{pidfd_, POLLIN, 0};
    if (pidfd_ < 0 || ::poll(&ended, 1, kStopWaitMs) <= 0) ::kill(pid_, SIGKILL);
    status_of(pid_);
    forget();
  }

 private:
  pid_t pid_ = -1;
  int pidfd_ = -1;
  void forget() {
    if (pidfd_ >= 0) ::close(pidfd_);
    pidfd_ = -1;
    pid_ = -1;
  }
};

std::vector<std::string> sources_of(const Plan& plan) {
  std::vector<std::string> sources = plan.contents;
  sources.insert(sources.end(), plan.frames.begin(), plan.frames.end());
  if (plan.settings) sources.push_back(*plan.settings);
  return sources;
}

int once(const Plan& plan) {
  if (!build(plan)) return 1;
  Running program(plan);
  if (!program.started()) return 1;
  pollfd fds[2] = {{program.descriptor(), POLLIN, 0}, {-1, POLLIN, 0}};
  fds[1].fd = signalfd(-1, &plan.signals, SFD_CLOEXEC);
  while (::poll(fds, 2, -1) < 0 && errno == EINTR) {
  }
  if (fds[1].revents) {
    signalfd_siginfo signal{};
    if (::read(fds[1].fd, &signal, sizeof signal) != sizeof signal) signal.ssi_signo = SIGTERM;
    program.stop();
    return 128 + static_cast<int>(signal.ssi_signo);
  }
  return program.finish();
}

int watch(const Plan& plan, bool run) {
  authoring::FileWatch watch(sources_of(plan));
  const int signals = signalfd(-1, &plan.signals, SFD_CLOEXEC);
  std::optional<Running> program;
  for (;;) {
    program.reset();
    if (!build(plan)) {
      std::fputs("coursewatch: the build failed; waiting for a change to a source\n", stderr);
    } else if (run) {
      program.emplace(plan);
    } else {
      std::fprintf(stderr, "coursewatch: built %s\n", plan.program.c_str());
    }
    for (;;) {
      std::vector<int> also{signals};
      if (program && program->started()) also.push_back(program->descriptor());
      const int woken = watch.wait(also);
      if (woken == authoring::FileWatch::kChanged) break;
      if (woken == 1) {
        const int status = program->finish();
        program.reset();
        std::fprintf(stderr,
                     "coursewatch: the program ended with status %d; waiting for a change to a "
                     "source\n",
                     status);
        continue;
      }
      signalfd_siginfo signal{};
      if (::read(signals, &signal, sizeof signal) != sizeof signal) signal.ssi_signo = SIGTERM;
      program.reset();
      return signal.ssi_signo == SIGINT ? 0 : 128 + static_cast<int>(signal.ssi_signo);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Plan plan;
  bool run_once = false, run = true;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (const std::optional<int> status = tools::help_or_version(arg, "coursewatch", kHelp)) {
      return *status;
    } else if (arg == "-o") {
      if (k + 1 == argc) return usage("-o needs a PROGRAM");
      plan.program = argv[++k];
    } else if (arg == "--once") {
      run_once = true;
    } else if (arg == "--no-run") {
      run = false;
    } else if (arg == "--") {
      plan.hostOptions.assign(argv + k + 1, argv + argc);
      break;
    } else if (arg.starts_with("-")) {
      return usage("unknown option " + arg);
    } else if (ends_with(arg, ".crs")) {
      plan.contents.push_back(arg);
    } else if (ends_with(arg, ".frames")) {
      plan.frames.push_back(arg);
    } else if (ends_with(arg, ".config")) {
      if (plan.settings) return usage("one settings source only");
      plan.settings = arg;
    } else {
      return usage("a SOURCE ends in .crs, .frames or .config: " + arg);
    }
  }
  if (plan.program.empty()) return usage("no -o PROGRAM");
  if (plan.contents.empty()) return usage("no content source (.crs)");
  if (run_once && !run) return usage("--once and --no-run exclude each other");
  if (plan.program.filename().empty())
    return usage("PROGRAM is a file, not " + plan.program.string());
  plan.program = std::filesystem::absolute(plan.program).lexically_normal();
  std::error_code error;
  plan.tools = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  if (error) plan.tools = std::filesystem::absolute(argv[0]).parent_path();
  sigemptyset(&plan.signals);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&plan.signals, signal);
  sigprocmask(SIG_BLOCK, &plan.signals, nullptr);
  return run_once ? once(plan) : watch(plan, run);
}
