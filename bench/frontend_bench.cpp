// The window and terminal front-ends, measured on whole processes:
//   idle:    CPU time of pchost and of a program waiting for a key over a long wait, with the
//            window (in a private Xvfb) and the terminal (in tmux), against --frontend=none
//            (goal: under 2% of one core)
//   latency: from a key sent to the window to the first frame that shows the program's answer,
//            against the frame period of a 60 Hz display (goal: one frame)
// Run by hand: build/bin/bench_frontend [--seconds=10] [--keys=20]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "whole_program.h"


namespace {

using namespace bench;

std::string g_bin;  // the folder of pchost and bench_probe

void pause_ms(int ms) { usleep(static_cast<useconds_t>(ms) * 1000); }

std::string run_output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[1024];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// The newest process whose command line holds `text` and whose name is `name`.
pid_t find_process(const std::string& name, const std::string& text) {
  pid_t found = -1;
  std::istringstream pids(run_output("pgrep -f '" + text + "'"));
  for (pid_t pid; pids >> pid;) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string line;
    if (std::getline(comm, line) && line == name) found = pid;
  }
  return found;
}

struct XServer {
  pid_t pid = -1;
  std::string display;
  XServer() {
    int report[2];
    if (pipe(report) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(report[0]);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      std::string fd = std::to_string(report[1]);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24",
            "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(report[1]);
    pollfd wait_for{report[0], POLLIN, 0};
    char c;
    std::string number;
    while (poll(&wait_for, 1, 10000) == 1 && read(report[0], &c, 1) == 1 && c != '\n') number += c;
    close(report[0]);
    if (!number.empty()) display = ":" + number;
  }
  ~XServer() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

// CPU of pchost and its program (and of a third process, the X server or tmux) while the
// program waits `seconds` for a key.
struct IdleCost {
  double host = 0, program = 0, other = 0, window = 0;
};

IdleCost measure_idle(pid_t host, pid_t other, int seconds) {
  pid_t program = first_child(host);
  IdleCost cost;
  double host_before = cpu_seconds(host), program_before = cpu_seconds(program);
  double other_before = cpu_seconds(other);
  int64_t start = now_ns();
  pause_ms(seconds * 1000);
  cost.window = static_cast<double>(now_ns() - start) / 1e9;
  cost.host = cpu_seconds(host) - host_before;
  cost.program = cpu_seconds(program) - program_before;
  if (other > 0) cost.other = cpu_seconds(other) - other_before;
  return cost;
}

void print_idle(const char* name, const IdleCost& c, const char* other_name, double baseline) {
  double share = 100 * (c.host + c.program) / c.window;
  std::printf("  %-9s pchost %.3f s + program %.3f s CPU over %.1f s = %.3f%% of a core", name,
              c.host, c.program, c.window, share);
  if (baseline > 0) std::printf(" (%.1fx none)", share / baseline);
  if (other_name) std::printf("; %s %.3f%%", other_name, 100 * c.other / c.window);
  std::printf("\n");
}

void idle(const XServer& x, int seconds) {
  std::string wait = "until:" + std::to_string((seconds + 3) * 1000);
  std::printf("idle: a program waiting for a key, CPU over %d s; goal under 2%% of a core\n",
              seconds);

  pid_t none = spawn({g_bin + "/pchost", "--frontend=none", "--", g_bin + "/bench_probe", wait});
  pause_ms(500);
  IdleCost headless = measure_idle(none, -1, seconds);
  kill(none, SIGTERM);
  waitpid(none, nullptr, 0);
  double baseline = 100 * (headless.host + headless.program) / headless.window;
  print_idle("none", headless, nullptr, 0);

  if (!x.display.empty()) {
    pid_t window = spawn({g_bin + "/pchost", "--frontend=window", "--", g_bin + "/bench_probe",
                          "print:WAITING", wait},
                         {"DISPLAY=" + x.display, "SDL_AUDIODRIVER=dummy"});
    pause_ms(1000);
    print_idle("window", measure_idle(window, x.pid, seconds), "Xvfb", baseline);
    kill(window, SIGTERM);
    waitpid(window, nullptr, 0);
  } else {
    std::printf("  window    (no Xvfb)\n");
  }

  std::string socket = "/tmp/bench_frontend_tmux." + std::to_string(getpid());
  std::string tmux = "tmux -S " + socket + " -f /dev/null ";
  std::string command = "env LANG=C.UTF-8 TERM=tmux-256color " + g_bin +
                        "/pchost --frontend=terminal -- " + g_bin + "/bench_probe print:WAITING " +
                        wait;
  run_output(tmux + "new-session -d -s b -x 80 -y 25 \"" + command + "\" 2>/dev/null");
  pause_ms(1000);
  pid_t terminal = find_process("pchost", "frontend=terminal -- " + g_bin + "/bench_probe");
  pid_t server = find_process("tmux: server", socket);
  if (terminal > 0) {
    print_idle("terminal", measure_idle(terminal, server, seconds), "tmux", baseline);
  } else {
    std::printf("  terminal  (no tmux)\n");
  }
  run_output(tmux + "kill-server 2>/dev/null");
  std::remove(socket.c_str());
}

// Sends key presses to the window and times the first frame that differs afterwards, by reading
// back the window's first text row from the X server.
void latency(const XServer& x, int keys) {
  if (x.display.empty()) {
    std::printf("latency: no Xvfb\n");
    return;
  }
  pid_t host = spawn({g_bin + "/pchost", "--frontend=window", "--scale=2", "--",
                      g_bin + "/bench_probe", "keys:" + std::to_string(keys + 1)},
                     {"DISPLAY=" + x.display, "SDL_AUDIODRIVER=dummy"});
  Display* d = XOpenDisplay(x.display.c_str());
  if (!d) return;
  std::string id;
  for (int tries = 0; tries < 100 && id.empty(); ++tries) {
    pause_ms(50);
    id = run_output("DISPLAY=" + x.display +
                    " xdotool search --onlyvisible --name 'Course PC' 2>/dev/null");
  }
  if (id.empty()) {
    std::printf("latency: no window\n");
    kill(host, SIGTERM);
    waitpid(host, nullptr, 0);
    return;
  }
  Window window = std::stoul(id);
  pause_ms(500);
  XWindowAttributes attributes{};
  XGetWindowAttributes(d, window, &attributes);
  // The first text row: 8 adapter lines of 200, at the window's height.
  int strip = std::max(1, attributes.height * 8 / 200);
  auto grab = [&] {
    XImage* image = XGetImage(d, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(strip), AllPlanes, ZPixmap);
    std::string bytes;
    if (image) {
      bytes.assign(image->data, static_cast<std::size_t>(image->bytes_per_line) * image->height);
      XDestroyImage(image);
    }
    return bytes;
  };
  std::vector<double> delays;
  KeyCode code = XKeysymToKeycode(d, XK_a);
  for (int i = 0; i < keys; ++i) {
    std::string before = grab();
    XEvent event{};
    event.xkey.type = KeyPress;
    event.xkey.display = d;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(d);
    event.xkey.keycode = code;
    event.xkey.same_screen = True;
    event.xkey.time = CurrentTime;
    XSendEvent(d, window, True, KeyPressMask, &event);
    event.xkey.type = KeyRelease;
    XSendEvent(d, window, True, KeyReleaseMask, &event);
    XSync(d, False);
    int64_t sent = now_ns();
    while (now_ns() - sent < 1000000000LL && grab() == before) usleep(500);
    delays.push_back(static_cast<double>(now_ns() - sent) / 1e6);
    pause_ms(60 + 7 * i % 23);  // land at different points of the frame cycle
  }
  XCloseDisplay(d);
  kill(host, SIGTERM);
  waitpid(host, nullptr, 0);
  std::sort(delays.begin(), delays.end());
  double frame = 1000.0 / 60;
  double median = delays[delays.size() / 2];
  std::printf("latency: key sent to the window until its first changed frame, %d keys\n", keys);
  std::printf(
      "  median %.1f ms, best %.1f ms, worst %.1f ms; %.2f frames of 60 Hz (%.1f ms); goal one "
      "frame\n",
      median, delays.front(), delays.back(), median / frame, frame);
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, int> options = {{"seconds", 10}, {"keys", 20}};
  if (!bench::read_options(argc, argv, "bench_frontend", options)) return 2;
  int seconds = options["seconds"], keys = options["keys"];
  g_bin = bench::own_folder();
  if (g_bin.empty()) return 1;
  XServer x;
  latency(x, keys);
  idle(x, seconds);
  return 0;
}
