// The command interpreter: COMSPEC when set, otherwise /bin/sh, given "-c" and the first 123
// characters of the command line. The command runs on the same machine (it inherits the
// environment and the console) and is waited for.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/pc.h"

extern char** environ;

namespace pc {

namespace {
constexpr std::size_t kCommandTail = 123;
}

int run_command(const std::string& command_line) {
  const char* comspec = std::getenv("COMSPEC");
  std::string interpreter = comspec != nullptr && *comspec ? comspec : "/bin/sh";
  std::string command = command_line.substr(0, kCommandTail);
  char* argv[] = {interpreter.data(), const_cast<char*>("-c"), command.data(), nullptr};

  std::fflush(nullptr);
  Spawned child = spawn([&] {
    execve(interpreter.c_str(), argv, environ);
    return errno;
  });
  if (child.pid < 0) return -1;
  int status = 0;
  while (waitpid(child.pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (child.error != 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

Spawned spawn(const std::function<int()>& child) {
  Spawned spawned;
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    spawned.error = errno;
    return spawned;
  }
  pid_t pid = fork();
  if (pid < 0) {
    spawned.error = errno;
    close(report[0]);
    close(report[1]);
    return spawned;
  }
  if (pid == 0) {
    close(report[0]);
    int error = child();
    ssize_t ignored = write(report[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  int error = 0;
  ssize_t got;
  while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  spawned.pid = pid;
  if (got > 0) spawned.error = error;
  return spawned;
}

}  // namespace pc
