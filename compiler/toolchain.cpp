#include "compiler/toolchain.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "compiler/coursec_config.h"

namespace coursec {
namespace {

bool file_exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The folder above the one holding this executable, or "" when it cannot be told.
std::string installation_prefix() {
  char path[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  std::string exe(path, static_cast<std::size_t>(length));
  auto slash = exe.rfind('/');
  if (slash == std::string::npos) return {};
  return exe.substr(0, slash) + "/..";
}

bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Runs `argv` (no shell) and returns its exit status, or -1 when it could not run or was killed.
int run(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (const auto& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::execvp(pointers[0], pointers.data());
    std::fprintf(stderr, "coursec: cannot run %s: %s\n", pointers[0], std::strerror(errno));
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

Toolchain find_toolchain() {
  Toolchain toolchain;
  const char* cxx = std::getenv("CXX");
  if (cxx && *cxx) {
    toolchain.compiler = words_of(cxx);
  } else if (file_exists(COURSEC_BUILD_CXX)) {
    toolchain.compiler = {COURSEC_BUILD_CXX};
  } else {
    toolchain.compiler = {"c++"};
  }

  std::string prefix = installation_prefix();
  toolchain.include_dir = COURSEC_SOURCE_INCLUDE_DIR;
  toolchain.library_dir = COURSEC_BUILD_LIBRARY_DIR;
  if (!prefix.empty()) {
    for (std::string dir : {std::string(COURSEC_INSTALL_INCLUDEDIR), std::string("include")}) {
      if (file_exists(prefix + "/" + dir + "/runtime/runtime.h")) {
        toolchain.include_dir = prefix + "/" + dir;
        break;
      }
    }
    for (std::string dir : {std::string(COURSEC_INSTALL_LIBDIR), std::string("lib")}) {
      if (file_exists(prefix + "/" + dir + "/libcourse_runtime.a")) {
        toolchain.library_dir = prefix + "/" + dir;
        break;
      }
    }
  }
  toolchain.flags = words_of(COURSEC_SANITIZE_FLAGS);
  return toolchain;
}

std::vector<std::string> compile_command(const Toolchain& toolchain, const std::string& cpp_file,
                                         const std::string& output) {
  std::vector<std::string> argv = toolchain.compiler;
  argv.insert(argv.end(), {"-std=c++20", "-O1"});
  argv.insert(argv.end(), toolchain.flags.begin(), toolchain.flags.end());
  argv.insert(argv.end(),
              {"-I", toolchain.include_dir, "-x", "c++", cpp_file, "-x", "none", "-o", output,
               toolchain.library_dir + "/libcourse_runtime.a", toolchain.library_dir + "/libpc.a"});
  for (const auto& flag : words_of(COURSEC_LINK_FLAGS)) argv.push_back(flag);
  return argv;
}

bool build_program(const std::string& cpp, const std::string& output, std::string& error) {
  Toolchain toolchain = find_toolchain();
  for (const char* library : {"/libcourse_runtime.a", "/libpc.a"}) {
    if (!file_exists(toolchain.library_dir + library)) {
      error = "the course runtime library " + toolchain.library_dir + library + " is missing";
      return false;
    }
  }
  const char* tmpdir = std::getenv("TMPDIR");
  std::string path = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/coursec-XXXXXX.cpp";
  int fd = ::mkstemps(path.data(), 4);
  if (fd < 0) {
    error = "cannot create a temporary file: " + std::string(std::strerror(errno));
    return false;
  }
  bool written = write_all(fd, cpp);
  ::close(fd);
  int status = written ? run(compile_command(toolchain, path, output)) : -1;
  ::unlink(path.c_str());
  if (!written) {
    error = "cannot write the temporary file " + path;
    return false;
  }
  if (status != 0) {
    error = "the C++ compiler " + toolchain.compiler.front() + " failed" +
            (status > 0 ? " with status " + std::to_string(status) : std::string());
    return false;
  }
  return true;
}

}  // namespace coursec
