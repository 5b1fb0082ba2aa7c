// Helpers of the front-end tests: a scratch folder, the probe started in the background, waiting
// for files and for the host's end, shell commands with their output, PNG files read back.
#pragma once

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "libs/render/render.h"

namespace frontend_test {

inline void pause_ms(int ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

inline bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Waits (in small sleeps) until `path` exists; false after `limit_ms`.
inline bool wait_for_file(const std::string& path, int limit_ms = 10000) {
  for (int waited = 0; waited < limit_ms; waited += 20) {
    if (exists(path)) return true;
    pause_ms(20);
  }
  return exists(path);
}

// Asks `done` again in small sleeps until it holds; false after `limit_ms`.
template <typename Done>
bool eventually(Done done, int limit_ms = 10000) {
  for (int waited = 0; waited < limit_ms; waited += 20) {
    if (done()) return true;
    pause_ms(20);
  }
  return done();
}

inline std::string read_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return "<missing>";
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::string without_trailing_blanks(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// The standard output of a shell command.
inline std::string run_output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

inline std::string shell_quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

struct ScratchDir {
  std::string path;
  ScratchDir() {
    char pattern[] = "/tmp/frontends_test.XXXXXX";
    if (mkdtemp(pattern)) path = pattern;
  }
  ~ScratchDir() {
    if (!path.empty()) std::system(("rm -rf " + shell_quoted(path)).c_str());
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// A process started with extra environment entries; ended (SIGKILL) if still running at the end.
class Process {
 public:
  Process(const std::vector<std::string>& args, const std::vector<std::string>& environment,
          const std::string& log_path = "/dev/null") {
    pid_ = fork();
    if (pid_ == 0) {
      for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (log >= 0) dup2(log, 2);
      execv(argv[0], argv.data());
      _exit(98);
    }
  }
  ~Process() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }
  // The exit status once it ends within `limit_ms`, else -1.
  int wait(int limit_ms = 10000) {
    for (int waited = 0; waited <= limit_ms; waited += 20) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      pause_ms(20);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
};

// The processes running the program at `path` whose command line holds `text`.
inline std::vector<pid_t> find_processes(const std::string& path, const std::string& text) {
  std::string name = path.substr(path.rfind('/') + 1).substr(0, 15);  // as the kernel keeps it
  std::vector<pid_t> found;
  for (const std::string& entry : lines_of(run_output("ls /proc"))) {
    if (entry.empty() || entry.find_first_not_of("0123456789") != std::string::npos) continue;
    if (read_text("/proc/" + entry + "/comm") != name + "\n") continue;
    std::string command = read_text("/proc/" + entry + "/cmdline");
    for (char& c : command)
      if (c == '\0') c = ' ';
    if (command.find(text) != std::string::npos) found.push_back(std::stoi(entry));
  }
  return found;
}

inline bool read_png(const std::string& path, render::Image& image) {
  png_image reader{};
  reader.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&reader, path.c_str())) return false;
  reader.format = PNG_FORMAT_RGB;
  image.width = static_cast<int>(reader.width);
  image.height = static_cast<int>(reader.height);
  image.rgb.resize(PNG_IMAGE_SIZE(reader));
  bool ok = png_image_finish_read(&reader, nullptr, image.rgb.data(), 0, nullptr) != 0;
  png_image_free(&reader);
  return ok;
}

}  // namespace frontend_test
