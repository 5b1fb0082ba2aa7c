// How soon the host ends once told to, and how soon a program file claiming a huge module is
// refused:
//   signal:   SIGTERM to exit of the host with a program that sleeps (the program unwinds), and
//             with one that never unwinds (the host gives up on it; goal: under 1 s), and with
//             the lines front-end blocked writing into a full pipe that nobody reads (goal:
//             under 1 s)
//   refusal:  load_program_file on a sparse file whose trailer claims a 1 GiB module (goal:
//             under 10 ms, no memory for the module)
// Run by hand: build/bin/bench_ending [--runs=10]
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "course_build_id.h"
#include "host/program_file.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Starts the probe with `steps`, waits for its stamp file, sends SIGTERM and returns the
// milliseconds to its exit (-1 when it did not start or end).
double signal_to_exit(const fs::path& dir, const std::vector<std::string>& steps) {
  const fs::path stamp = dir / "started";
  fs::remove(stamp);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<std::string> words = {BENCH_PROBE_PATH, "--frontend=none", "--clock=real", "--",
                                      "stamp:" + stamp.string()};
    words.insert(words.end(), steps.begin(), steps.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  for (int i = 0; i < 2000 && !fs::exists(stamp); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const auto sent = Clock::now();
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 128 + SIGTERM) return -1;
  return std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
}

bool writes_into_a_pipe(pid_t pid) {
  std::error_code error;
  const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : fs::directory_iterator(tasks, error)) {
    std::string wait;
    std::getline(std::ifstream(task.path() / "wchan"), wait);
    if (wait.find("pipe_write") != std::string::npos) return true;
  }
  return false;
}

// The host with the lines front-end, printing a new screen at every wait into a pipe nobody
// reads: once its write blocks, SIGTERM; the milliseconds to its exit (-1 when it did not block
// or end as SIGTERM ends it).
double blocked_signal_to_exit(const fs::path& dir) {
  std::ofstream(dir / "keys") << std::string(100000, ' ');
  std::string lines[2];
  for (int i = 1; i <= 30; ++i)
    for (int file = 0; file < 2; ++file)
      lines[file] += "line " + std::to_string(i) + " of " + "AB"[file] + "\r\n";
  std::ofstream(dir / "A.TXT") << lines[0];
  std::ofstream(dir / "B.TXT") << lines[1];
  std::ofstream(dir / "AB.BAT") << ":AGAIN\r\nTYPE A.TXT\r\nPAUSE\r\nTYPE B.TXT\r\nPAUSE\r\n"
                                   "GOTO AGAIN\r\n";
  int output[2], input[2];
  if (pipe2(output, O_CLOEXEC) != 0 || pipe2(input, O_CLOEXEC) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    if (chdir(dir.c_str()) != 0) _exit(127);
    dup2(input[0], 0);
    dup2(output[1], 1);
    dup2(null, 2);
    execl(PCHOST_PATH, PCHOST_PATH, "--frontend=lines", "--clock=real", "--keys=keys", "--",
          "AB.BAT", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(output[1]);
  close(input[0]);
  bool blocked = false;
  for (int i = 0; i < 5000 && !(blocked = writes_into_a_pipe(pid)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const auto sent = Clock::now();
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  const double took = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
  close(output[0]);
  close(input[1]);
  if (!blocked || !WIFEXITED(status) || WEXITSTATUS(status) != 128 + SIGTERM) return -1;
  return took;
}

std::string little_endian(uint64_t value) {
  std::string bytes;
  for (int i = 0; i < 8; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 10;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--runs=", 0) == 0) {
      runs = std::max(1, std::atoi(arg.c_str() + 7));
    } else {
      std::fprintf(stderr, "usage: bench_ending [--runs=N]\n");
      return 2;
    }
  }
  char pattern[] = "/tmp/bench-ending-XXXXXX";
  const fs::path dir = mkdtemp(pattern);

  for (const auto& [name, steps] : std::vector<std::pair<const char*, std::vector<std::string>>>{
           {"a program that sleeps", {"sleep:60000"}},
           {"a program that never unwinds", {"spin"}}}) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) times.push_back(signal_to_exit(dir, steps));
    std::printf("signal: SIGTERM to exit, %s: median %.1f ms, worst %.1f ms (goal: under 1000)\n",
                name, median(times), *std::max_element(times.begin(), times.end()));
  }

  {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) times.push_back(blocked_signal_to_exit(dir));
    std::printf(
        "signal: SIGTERM to exit, the host blocked writing into a full pipe: median %.1f ms, "
        "worst %.1f ms (goal: under 1000)\n",
        median(times), *std::max_element(times.begin(), times.end()));
  }

  const fs::path sparse = dir / "sparse";
  const uint64_t module = uint64_t{1} << 30;
  {
    int fd = open(sparse.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string trailer =
        little_endian(4096) + little_endian(module) + kCourseBuildId + "COURSEC PROGRAM2";
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(4096 + module)) != 0 ||
        pwrite(fd, trailer.data(), trailer.size(), static_cast<off_t>(4096 + module)) !=
            static_cast<ssize_t>(trailer.size()))
      return 1;
    close(fd);
  }
  std::vector<double> times;
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  for (int run = 0; run < runs; ++run) {
    std::string error;
    const auto start = Clock::now();
    host::load_program_file(sparse.string(), error);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  getrusage(RUSAGE_SELF, &after);
  std::printf(
      "refusal: a sparse file claiming 1 GiB: median %.3f ms, worst %.3f ms (goal: under "
      "10), peak memory grew %ld kB\n",
      median(times), *std::max_element(times.begin(), times.end()),
      after.ru_maxrss - before.ru_maxrss);
  fs::remove_all(dir);
  return 0;
}
