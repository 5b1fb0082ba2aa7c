// coursewatch: builds a course program from its sources and runs it; after every change to a
// source it ends the program, builds again what the change needs and starts it again, at the
// place where it was (the host replays the run's journal).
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
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "tools/authoring/file_watch.h"
#include "tools/authoring/usage.h"

extern char** environ;

namespace {

constexpr const char* kSynopsis =
    "usage: coursewatch [--once|--no-run] [--from-start|--keys-prefix=FILE] -o PROGRAM SOURCE... "
    "[-- HOST-OPTION...]";

constexpr const char* kHelp =
    "usage: coursewatch [--once|--no-run] [--from-start|--keys-prefix=FILE] -o PROGRAM SOURCE...\n"
    "                   [-- HOST-OPTION...]\n"
    "Builds a course program from its sources and runs it; after every change to a source it\n"
    "ends the program, builds what the change needs (frames alone: framec, and coursec --check\n"
    "for the frame numbers) and starts it again where it was: the keys typed so far are\n"
    "replayed up to the last wait. One Ctrl+C ends both (in the terminal front-end too).\n"
    "  SOURCE        content sources (.crs, compiled by coursec), frame sources (.frames, by\n"
    "                framec) and at most one settings source (.config, by cfgwrite)\n"
    "  -o PROGRAM    the program file to make; its frames and settings go beside it, as\n"
    "                PROGRAM.FRM, PROGRAM.IND and PROGRAM.CFG\n"
    "  --once        build and run once, and end with the program's exit status\n"
    "  --no-run      build after every change, run nothing\n"
    "  --from-start  start every run from the beginning\n"
    "  --keys-prefix=FILE\n"
    "                type the keys of FILE at the start of every run (to walk to the screen\n"
    "                being written), instead of replaying the last run\n"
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
  bool fromStart = false;
  std::string keysPrefix;       // typed at every start
  std::filesystem::path place;  // the journal that keeps the place between runs ("": none)
};

// Which kinds of source changed since the last build that worked.
struct Changes {
  bool contents = true, frames = true, settings = true;
  bool any() const { return contents || frames || settings; }
};

// What a source looked like when last seen, to tell which kinds a change touched.
struct Stamp {
  std::filesystem::file_time_type time{};
  std::uintmax_t size = 0;
  bool exists = false;
  bool operator==(const Stamp&) const = default;
};

Stamp stamp_of(const std::string& path) {
  std::error_code error;
  Stamp stamp;
  stamp.time = std::filesystem::last_write_time(path, error);
  if (error) return {};
  stamp.size = std::filesystem::file_size(path, error);
  stamp.exists = !error;
  return stamp;
}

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

// Builds what `changed` needs, and clears what it built. Frames alone need framec and the check
// of the frame numbers the program names (coursec --check), no compilation.
bool build(const Plan& plan, Changes& changed) {
  const std::string tools = plan.tools.string() + "/";
  const std::string base = base_of(plan);
  if (changed.frames && !plan.frames.empty()) {
    std::vector<std::string> argv{tools + "framec", "-o", base};
    argv.insert(argv.end(), plan.frames.begin(), plan.frames.end());
    if (!run_step(argv, plan)) return false;
  }
  if (changed.settings && plan.settings &&
      !run_step({tools + "cfgwrite", "-o", base + ".CFG", *plan.settings}, plan))
    return false;
  if (changed.contents || changed.frames) {
    std::vector<std::string> argv{tools + "coursec"};
    if (changed.contents) {
      argv.insert(argv.end(), {"-o", plan.program.string()});
    } else {
      argv.push_back("--check");
    }
    for (const std::string& frames : plan.frames) argv.push_back("--frames=" + frames);
    argv.insert(argv.end(), plan.contents.begin(), plan.contents.end());
    if (!run_step(argv, plan)) return false;
  }
  changed = {false, false, false};
  return true;
}

// The program, running until it ends or is ended.
class Running {
 public:
  Running(const Plan& plan) {
    std::vector<std::string> argv{plan.program.string()};
    // A Ctrl+C in the terminal front-end ends the host and coursewatch as a terminal's does.
    argv.push_back("--ctrl-c=interrupt");
    if (!plan.keysPrefix.empty()) argv.push_back("--keys=" + plan.keysPrefix);
    // The place is this watch's own journal, or none: never the student's saved place.
    argv.push_back(plan.place.empty() ? "--resume=no" : "--journal=" + plan.place.string());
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
  Changes all;
  if (!build(plan, all)) return 1;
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

// The kinds of the sources whose stamps changed since `seen` (which is brought up to date).
Changes changes_since(const Plan& plan, std::vector<Stamp>& seen) {
  const std::vector<std::string> sources = sources_of(plan);
  Changes changed{false, false, false};
  for (std::size_t k = 0; k < sources.size(); ++k) {
    Stamp now = stamp_of(sources[k]);
    if (now == seen[k]) continue;
    seen[k] = now;
    if (k < plan.contents.size())
      changed.contents = true;
    else if (k < plan.contents.size() + plan.frames.size())
      changed.frames = true;
    else
      changed.settings = true;
  }
  return changed;
}

int watch(const Plan& plan, bool run) {
  authoring::FileWatch watch(sources_of(plan));
  const int signals = signalfd(-1, &plan.signals, SFD_CLOEXEC);
  std::optional<Running> program;
  std::vector<Stamp> seen;
  for (const std::string& source : sources_of(plan)) seen.push_back(stamp_of(source));
  Changes pending;  // everything, at the start
  for (;;) {
    program.reset();
    if (!build(plan, pending)) {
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
      if (woken == authoring::FileWatch::kChanged) {
        Changes changed = changes_since(plan, seen);
        if (!changed.any()) continue;  // touched, not changed
        pending.contents |= changed.contents;
        pending.frames |= changed.frames;
        pending.settings |= changed.settings;
        break;
      }
      if (woken == 1) {
        const int status = program->finish();
        program.reset();
        // A Ctrl+C in the program's terminal came as SIGINT to both: it ends coursewatch too.
        if (status == 128 + SIGINT) return 0;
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
    } else if (arg == "--from-start") {
      plan.fromStart = true;
    } else if (arg.starts_with("--keys-prefix=")) {
      plan.keysPrefix = arg.substr(14);
      if (plan.keysPrefix.empty()) return usage("--keys-prefix needs a FILE");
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
  if (plan.fromStart && !plan.keysPrefix.empty())
    return usage("--from-start and --keys-prefix exclude each other");
  if (!plan.keysPrefix.empty())
    plan.keysPrefix = std::filesystem::absolute(plan.keysPrefix).lexically_normal().string();
  if (plan.program.filename().empty())
    return usage("PROGRAM is a file, not " + plan.program.string());
  plan.program = std::filesystem::absolute(plan.program).lexically_normal();
  std::error_code error;
  plan.tools = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  if (error) plan.tools = std::filesystem::absolute(argv[0]).parent_path();
  sigemptyset(&plan.signals);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&plan.signals, signal);
  sigprocmask(SIG_BLOCK, &plan.signals, nullptr);
  if (run_once) return once(plan);
  // The place is kept in a folder of this watch's own, gone when it ends.
  std::string folder;
  if (run && !plan.fromStart && plan.keysPrefix.empty()) {
    const char* temporary = std::getenv("TMPDIR");
    folder = std::string(temporary && *temporary ? temporary : "/tmp") + "/coursewatch-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) {
      std::fprintf(stderr, "coursewatch: no folder for the place (%s): every run starts anew\n",
                   std::strerror(errno));
      folder.clear();
    } else {
      plan.place = std::filesystem::path(folder) / "place.journal";
    }
  }
  const int status = watch(plan, run);
  if (!folder.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  return status;
}
