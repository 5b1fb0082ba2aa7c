// Save to new screen under coursewatch: the time from saving a source to the restarted
// program's first screen showing the change, median of the runs, for a change to the frames
// alone and for a change to the content.
//   build/bin/bench_coursewatch [--runs=10] [--coursewatch=PATH]
// PATH: another coursewatch to measure (an older build's, for before and after); its tools are
// the ones beside it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void write(const fs::path& path, const std::string& text) {
  fs::path fresh = path;
  fresh += ".new";
  std::ofstream(fresh, std::ios::binary) << text;
  fs::rename(fresh, path);  // as editors save
}

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string frames(int n) { return "%end `\n%frame 1\nedit " + std::to_string(n) + "\n"; }

std::string program(int n) {
  return "program W symbols 10 strings 10\nroutine MAIN\n  DCLNUM \"0,9,X\"\n"
         "  SHOWTX \"2,4,7,0,H,1,1\"\n  SHOWTX \"4,4,7,0,H,1,\"version " +
         std::to_string(n) + "\"\"\n  WAITKY \"0,X\"\nend\n";
}

// Waits until a snapshot in `folder` holds `text` (a run that goes on from the last one's place
// numbers its snapshots on from there); false after 60 s.
bool shown(const fs::path& folder, const std::string& text) {
  for (auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
      if (read(entry.path()).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

void empty(const fs::path& folder) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) fs::remove(entry.path(), error);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 10;
  std::string coursewatch = (fs::read_symlink("/proc/self/exe").parent_path() / "coursewatch");
  for (int k = 1; k < argc; ++k) {
    std::string arg = argv[k];
    if (arg.starts_with("--runs="))
      runs = std::max(1, std::atoi(arg.c_str() + 7));
    else if (arg.starts_with("--coursewatch="))
      coursewatch = fs::absolute(arg.substr(14)).string();
    else
      return std::fprintf(stderr, "usage: bench_coursewatch [--runs=N] [--coursewatch=PATH]\n"), 2;
  }
  char pattern[] = "/tmp/bench-coursewatch-XXXXXX";
  const fs::path dir = ::mkdtemp(pattern);
  write(dir / "w.crs", program(0));
  write(dir / "w.frames", frames(0));
  write(dir / "w.config", "colourFlag C\nprinterName LPT\nhighlightMarker ~\nframeEnd `\n");
  const fs::path snapshot = dir / "snaps";
  fs::create_directory(snapshot);

  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(dir.c_str()) != 0 || !std::freopen("log", "w", stderr)) ::_exit(126);
    ::execl(coursewatch.c_str(), coursewatch.c_str(), "-o", "W", "w.crs", "w.frames", "w.config",
            "--", "--frontend=none", "--clock=virtual", "--snapshots=snaps", nullptr);
    ::_exit(127);
  }
  int status = 0;
  if (!shown(snapshot, "edit 0")) {
    std::fprintf(stderr, "bench_coursewatch: no first screen:\n%s", read(dir / "log").c_str());
    ::kill(child, SIGTERM);
    ::waitpid(child, &status, 0);
    return 1;
  }
  std::vector<double> frames_only, content;
  for (int n = 1; n <= runs; ++n) {
    empty(snapshot);
    auto start = Clock::now();
    write(dir / "w.frames", frames(n));
    if (!shown(snapshot, "edit " + std::to_string(n))) break;
    frames_only.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    empty(snapshot);
    start = Clock::now();
    write(dir / "w.crs", program(n));
    if (!shown(snapshot, "version " + std::to_string(n))) break;
    content.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  ::kill(child, SIGTERM);
  ::waitpid(child, &status, 0);
  if (frames_only.size() != static_cast<std::size_t>(runs))
    std::fprintf(stderr, "bench_coursewatch: a run showed no new screen:\n%s",
                 read(dir / "log").c_str());
  std::printf("coursewatch %s\n", coursewatch.c_str());
  std::printf("save to new screen, frames changed: median %.0f ms of %zu (goal: at most 300)\n",
              median(frames_only), frames_only.size());
  std::printf("save to new screen, content changed: median %.0f ms of %zu\n", median(content),
              content.size());
  fs::remove_all(dir);
  return frames_only.size() == static_cast<std::size_t>(runs) ? 0 : 1;
}
