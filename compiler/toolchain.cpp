#include "compiler/toolchain.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string_view>

#include "compiler/coursec_config.h"
#include "course_build_id.h"
#include "libs/output_file/output_file.h"
#include "libs/posix_files/posix_files.h"

extern char** environ;

namespace coursec {
namespace {

std::string reason() { return std::strerror(errno); }

// The trailer that ends a course program file: the module's offset and size, the build id of the
// runtime's headers it was compiled against, then the magic and the format version. The loader
// reads it (host/program_file.h describes the whole format).
constexpr std::string_view kProgramMagic = "COURSEC PROGRAM2";
std::string program_trailer(uint64_t module_offset, uint64_t module_size) {
  std::string trailer;
  for (uint64_t value : {module_offset, module_size})
    for (int i = 0; i < 8; ++i) trailer += static_cast<char>((value >> (8 * i)) & 0xFF);
  trailer += kCourseBuildId;
  return trailer += kProgramMagic;
}

bool regular_file(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Appends the whole file `path` to `out`; returns the bytes copied, or -1 with `error` set.
int64_t append_file(int out, const std::string& path, const std::string& out_name,
                    std::string& error) {
  posix_files::Descriptor in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info;
  if (in.get() < 0 || ::fstat(in.get(), &info) != 0) {
    error = "cannot read " + path + ": " + reason();
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    error = "cannot read " + path + ": not a regular file";
    return -1;
  }
  char buffer[64 * 1024];
  int64_t copied = 0;
  for (;;) {
    ssize_t n = ::read(in.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read " + path + ": " + reason();
      return -1;
    }
    if (n == 0) return copied;
    if (!posix_files::write_all(out, {buffer, static_cast<std::size_t>(n)})) {
      error = "cannot write " + out_name + ": " + reason();
      return -1;
    }
    copied += n;
  }
}

// Blocks SIGCHLD and the interrupting signals for the length of a build, so that one sleep waits
// for both the compiler's end and an interrupt, and no interrupt ends coursec between the steps
// that clean up. Interrupts coursec was told to ignore stay ignored.
class SignalBlock {
 public:
  SignalBlock() {
    sigemptyset(&interrupts_);
    for (int signal : {SIGINT, SIGTERM}) {
      struct sigaction action;
      if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN)
        sigaddset(&interrupts_, signal);
    }
    // An ignored SIGCHLD would reap the compiler before its status could be read.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(SIGCHLD, &plain, &old_child_action_);
    sigset_t blocked = interrupts_;
    sigaddset(&blocked, SIGCHLD);
    ::sigprocmask(SIG_BLOCK, &blocked, &old_mask_);
  }
  ~SignalBlock() {
    ::sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
    ::sigaction(SIGCHLD, &old_child_action_, nullptr);
  }
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

  const sigset_t& interrupts() const { return interrupts_; }
  const sigset_t& old_mask() const { return old_mask_; }
  // An interrupt that came and was not waited for yet (taken), or 0.
  int take_pending() const {
    sigset_t pending;
    if (::sigpending(&pending) != 0) return 0;
    for (int signal : {SIGINT, SIGTERM}) {
      if (sigismember(&pending, signal) && sigismember(&interrupts_, signal)) {
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, signal);
        int taken = 0;
        ::sigwait(&one, &taken);
        return taken;
      }
    }
    return 0;
  }

 private:
  sigset_t interrupts_;
  sigset_t old_mask_;
  struct sigaction old_child_action_;
};

// A folder of our own for the generated C++ and the module, removed with them.
class ScratchFolder {
 public:
  ScratchFolder() {
    const char* tmpdir = std::getenv("TMPDIR");
    parent_ = tmpdir && *tmpdir ? tmpdir : "/tmp";
    std::string pattern = parent_ + "/coursec-XXXXXX";
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    if (path_.empty()) return;
    ::unlink(cpp().c_str());
    ::unlink(module().c_str());
    ::rmdir(path_.c_str());
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool made() const { return !path_.empty(); }
  const std::string& parent() const { return parent_; }
  std::string cpp() const { return path_ + "/program.cpp"; }
  std::string module() const { return path_ + "/program.so"; }

 private:
  std::string parent_;
  std::string path_;
};

// Runs the compiler (no shell) and waits for it, sleeping until it ends or an interrupt comes:
// the first interrupt asks it to end (SIGTERM, so it removes its own temporary files), another
// kills it. Returns the wait status, or sets `error`.
bool run_compiler(const std::vector<std::string>& argv, const SignalBlock& signals, int& status,
                  int& interrupted, std::string& error) {
  std::vector<char*> pointers;
  for (const auto& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setsigmask(&attributes, &signals.old_mask());
  pid_t child = 0;
  int failed = ::posix_spawnp(&child, pointers[0], nullptr, &attributes, pointers.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) {
    error = "cannot run the C++ compiler " + argv.front() + ": " + std::strerror(failed);
    return false;
  }
  sigset_t awaited = signals.interrupts();
  sigaddset(&awaited, SIGCHLD);
  for (;;) {
    pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) return true;
    if (done < 0 && errno != EINTR) {
      error = "cannot wait for the C++ compiler " + argv.front() + ": " + reason();
      return false;
    }
    siginfo_t info;
    int signal = ::sigwaitinfo(&awaited, &info);
    if (signal <= 0 || signal == SIGCHLD) continue;
    ::kill(child, interrupted ? SIGKILL : SIGTERM);
    if (!interrupted) interrupted = signal;
  }
}

std::string signal_name(int signal) { return signal == SIGINT ? "SIGINT" : "SIGTERM"; }

}  // namespace

Toolchain find_toolchain() {
  Toolchain toolchain;
  const char* cxx = std::getenv("CXX");
  if (cxx && *cxx) toolchain.compiler = words_of(cxx);
  if (toolchain.compiler.empty())
    toolchain.compiler = {regular_file(COURSEC_BUILD_CXX) ? COURSEC_BUILD_CXX : "c++"};

  const std::string folder = posix_files::own_folder();
  toolchain.include_dir = COURSEC_SOURCE_INCLUDE_DIR;
  // Installed, the headers are in the course's own folder below the include folder beside bin/.
  if (!folder.empty()) {
    std::string include = folder + "/../" COURSEC_INSTALL_INCLUDEDIR;
    if (regular_file(include + "/runtime/runtime.h")) toolchain.include_dir = include;
  }
  for (const std::string& dir : {folder, std::string(COURSEC_BUILD_BIN_DIR)}) {
    std::string host = dir + "/pchost";
    if (!dir.empty() && regular_file(host) && ::access(host.c_str(), X_OK) == 0) {
      toolchain.host = host;
      break;
    }
  }
  toolchain.flags = words_of(COURSEC_SANITIZE_FLAGS);
  return toolchain;
}

std::vector<std::string> compile_command(const Toolchain& toolchain, const std::string& cpp_file,
                                         const std::string& module) {
  std::vector<std::string> argv = toolchain.compiler;
  // A module is mostly tables; without page-aligned code and data segments it is a third smaller
  // (a program file is extracted whole before it is loaded).
  argv.insert(argv.end(), {"-std=c++20", "-O1", "-fPIC", "-shared", "-Wl,-z,noseparate-code"});
  argv.insert(argv.end(), toolchain.flags.begin(), toolchain.flags.end());
  argv.insert(argv.end(), {"-I", toolchain.include_dir, "-o", module, cpp_file});
  return argv;
}

BuildOutcome build_program(const std::string& cpp, const std::string& output) {
  // First, so that every file below is removed before an interrupt can end coursec.
  SignalBlock signals;
  BuildOutcome outcome;
  const Toolchain toolchain = find_toolchain();
  if (toolchain.host.empty()) {
    const std::string folder = posix_files::own_folder();
    outcome.error = "cannot find the host program pchost in " +
                    (folder.empty() || folder == COURSEC_BUILD_BIN_DIR
                         ? std::string(COURSEC_BUILD_BIN_DIR)
                         : folder + " or " + COURSEC_BUILD_BIN_DIR);
    return outcome;
  }
  // The system reads a "#!" line of at most 255 bytes and ends the host's name at a blank.
  if (toolchain.host.size() > 200 || toolchain.host.find_first_of(" \t\n") != std::string::npos) {
    outcome.error = "cannot name the host " + toolchain.host +
                    " in a program file's #! line (a path of at most 200 characters, no blanks)";
    return outcome;
  }
  authoring::OutputFile pending;
  if (!pending.open(output, outcome.error, 0777)) {
    outcome.error = "cannot write " + outcome.error;
    return outcome;
  }
  ScratchFolder scratch;
  if (!scratch.made()) {
    outcome.error = "cannot make a temporary folder in " + scratch.parent() + ": " + reason();
    return outcome;
  }
  {
    posix_files::Descriptor source(
        ::open(scratch.cpp().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (source.get() < 0 || !posix_files::write_all(source.get(), cpp) || !source.close()) {
      outcome.error = "cannot write " + scratch.cpp() + ": " + reason();
      return outcome;
    }
  }

  int status = 0;
  if (!run_compiler(compile_command(toolchain, scratch.cpp(), scratch.module()), signals, status,
                    outcome.signal, outcome.error))
    return outcome;
  if (!outcome.signal) outcome.signal = signals.take_pending();
  if (outcome.signal) {
    outcome.error = "interrupted by " + signal_name(outcome.signal);
    return outcome;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    outcome.error = "the C++ compiler " + toolchain.compiler.front() + " failed" +
                    (WIFEXITED(status) ? " with status " + std::to_string(WEXITSTATUS(status))
                                       : " (signal " + std::to_string(WTERMSIG(status)) + ")");
    return outcome;
  }

  // Before the module, the line that has the system run the file with the host.
  const std::string start_line = "#!" + toolchain.host + " --program-file\n";
  if (!pending.write(start_line, outcome.error)) {
    outcome.error = "cannot write " + outcome.error;
    return outcome;
  }
  const int64_t module_offset = static_cast<int64_t>(start_line.size());
  const int64_t module_size = append_file(pending.fd(), scratch.module(), output, outcome.error);
  if (module_size < 0) return outcome;
  if (module_size == 0) {
    outcome.error = "the C++ compiler " + toolchain.compiler.front() + " made an empty module";
    return outcome;
  }
  const std::string trailer =
      program_trailer(static_cast<uint64_t>(module_offset), static_cast<uint64_t>(module_size));
  if (!pending.write(trailer, outcome.error)) {
    outcome.error = "cannot write " + outcome.error;
    return outcome;
  }
  outcome.signal = signals.take_pending();
  if (outcome.signal) {
    outcome.error = "interrupted by " + signal_name(outcome.signal);
    return outcome;
  }
  if (!pending.commit(outcome.error)) {
    outcome.error = "cannot write " + outcome.error;
    return outcome;
  }
  return outcome;
}

}  // namespace coursec
