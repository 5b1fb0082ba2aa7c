// The window and terminal front-ends, measured on the whole host process (the probe: the host with
// a task of its own, bin/frontends_screen_probe):
//   latency: from a change the program makes by itself (row 0 turned white or black after a
//            timed sleep, the program noting the time just before) to the picture showing it:
//            the window's pixels read back from a private Xvfb, the terminal's output through
//            tmux's pipe-pane (goal: one 60 Hz frame)
//   keys:    from a key typed at tutor's main menu (a digit, then Backspace, in turn) to its
//            echo shown whole: the window's key through XTest until the field's pixels are those
//            of the settled echo, the terminal's through a tmux control client until the last
//            output the key brought (goal: 90th percentile at most 5 ms); beside the window,
//            DOSBox where it is installed (/usr/bin/dosbox, run with a private configuration),
//            the same keys at its prompt, timed until its pixels show the echo
//   idle:    CPU time of the host and its program while the program waits for a key with the
//            cursor blinking, window and terminal, against --frontend=none while the program
//            sleeps (goal: at most 0.1% of one core); and the terminal on a graphics screen
//            drawn in sixels and in braille
//   bytes:   what the terminal front-end sends for one whole new graphics screen, in sixels,
//            the kitty protocol and each symbol mosaic
// With --baseline=BIN (another build's bin folder: its probe, its pchost and course), or
// --baseline=HOST:PROBE for an older host that runs its program as a process of its own (HOST
// [options] -- PROBE steps), the same again beside this build's figures and in proportion.
// Run by hand: build/bin/bench_frontend [--changes=30] [--keys=40] [--seconds=5]
//              [--baseline=BIN|HOST:PROBE]
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/x_server.h"
#include "whole_program.h"
// After the project's headers, as x_server.h has Xlib.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using namespace bench;

constexpr double kFrameMs = 1000.0 / 60;
constexpr int kChangeEveryMs = 150;
constexpr int kSettleMs = 1500;  // before the first change: the window mapped, tmux piping

void pause_ms(int ms) { usleep(static_cast<useconds_t>(ms) * 1000); }

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool wait_for_file(const std::string& path, int limit_ms = 10000) {
  for (int waited = 0; waited < limit_ms; waited += 10) {
    if (exists(path)) return true;
    pause_ms(10);
  }
  return false;
}

std::string shell_quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs a program, no shell between, to its end; its standard output.
std::string run_output(const std::vector<std::string>& args) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(out[1], 1);
    dup2(null, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buffer[1024];
  for (ssize_t n; pid > 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return text;
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// The same for a program that may not end when asked: killed after `ms`.
void stop_within(pid_t pid, int ms) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int waited = 0; waited < ms; waited += 10) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    pause_ms(10);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

struct Scratch {
  std::string path;
  Scratch() {
    char pattern[] = "/tmp/bench_frontend.XXXXXX";
    if (mkdtemp(pattern)) path = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// The host of `s` whose command line holds `text` (the kernel keeps 15 bytes of its name).
pid_t find_host(const Subject& s, const std::string& text) {
  std::string name = s.host.substr(s.host.rfind('/') + 1).substr(0, 15);
  DIR* proc = opendir("/proc");
  if (!proc) return -1;
  pid_t found = -1;
  while (dirent* entry = readdir(proc)) {
    std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string comm, command;
    std::getline(std::ifstream("/proc/" + pid + "/comm"), comm);
    std::getline(std::ifstream("/proc/" + pid + "/cmdline"), command, '\x01');
    std::replace(command.begin(), command.end(), '\0', ' ');
    if (comm == name && command.find(text) != std::string::npos) found = std::stoi(pid);
  }
  closedir(proc);
  return found;
}

struct Percentiles {
  double median = -1, p90 = -1, best = -1, worst = -1;  // -1: no value
  std::size_t count = 0;
};

Percentiles percentiles(std::vector<double> values) {
  Percentiles p;
  if (values.empty()) return p;
  std::sort(values.begin(), values.end());
  p.count = values.size();
  p.median = values[values.size() / 2];
  p.p90 = values[std::min(values.size() - 1, values.size() * 9 / 10)];
  p.best = values.front();
  p.worst = values.back();
  return p;
}

void print_latency(const char* name, const Subject& s, const Percentiles& p, int changes,
                   const char* what) {
  if (p.count == 0) {
    std::printf("  %-9s %-7s no change was seen\n", name, s.name.c_str());
    return;
  }
  std::printf(
      "  %-9s %-7s median %.1f ms, 90th percentile %.1f ms (best %.1f, worst %.1f; %zu of %d "
      "%s): %.2f frames of 60 Hz (%.1f ms)\n",
      name, s.name.c_str(), p.median, p.p90, p.best, p.worst, p.count, changes, what,
      p.median / kFrameMs, kFrameMs);
}

// The program's change times (CLOCK_MONOTONIC ns), as it wrote them.
std::vector<int64_t> change_times(const std::string& path) {
  std::vector<int64_t> times;
  std::ifstream in(path);
  for (long long t; in >> t;) times.push_back(t);
  return times;
}

std::string probe_steps(const std::string& ready, const std::string& times, int changes) {
  return "text ready:" + ready + " sleep:" + std::to_string(kSettleMs) +
         " changes:" + std::to_string(changes) + ":" + std::to_string(kChangeEveryMs) + ":" + times;
}

using frontend_test::XServer;

// The host's window titles, as this build or an older one names it.
const std::vector<std::string> kHostTitles = {"VEK Practice Course", "Course PC"};

bool title_starts(const char* name, const std::vector<std::string>& titles) {
  for (const std::string& title : titles)
    if (std::strncmp(name, title.c_str(), title.size()) == 0) return true;
  return false;
}

// The window whose title starts with one of `titles` (a child of the root: Xvfb has no window
// manager), or 0.
Window find_window(Display* d, const std::vector<std::string>& titles = kHostTitles,
                   int limit_ms = 10000) {
  for (int waited = 0; waited < limit_ms; waited += 50) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes{};
        if (XFetchName(d, children[i], &name) && name && title_starts(name, titles) &&
            XGetWindowAttributes(d, children[i], &attributes) && attributes.map_state == IsViewable)
          found = children[i];
        if (name) XFree(name);
      }
      if (children) XFree(children);
    }
    if (found) return found;
    pause_ms(50);
  }
  return 0;
}

// The window's row 0 as the X server has it: 1 light, 0 dark, -1 anything else.
int row0_shade(Display* d, Window window, int width, int height) {
  int x = width / 2 - 16, y = height * 4 / 200;
  XImage* image = XGetImage(d, window, x, y, 32, 2, AllPlanes, ZPixmap);
  if (!image) return -1;
  int light = 0, dark = 0;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 32; ++i) {
      unsigned long pixel = XGetPixel(image, i, j);
      int r = static_cast<int>(pixel >> 16 & 255), g = static_cast<int>(pixel >> 8 & 255),
          b = static_cast<int>(pixel & 255);
      light += r > 0x80 && g > 0x80 && b > 0x80;
      dark += r < 0x20 && g < 0x20 && b < 0x20;
    }
  XDestroyImage(image);
  return light == 64 ? 1 : dark == 64 ? 0 : -1;
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> list;
  std::istringstream in(text);
  for (std::string word; in >> word;) list.push_back(word);
  return list;
}

std::vector<double> window_latency(const Subject& s, const XServer& x, const Scratch& dir,
                                   int changes) {
  std::vector<double> delays;
  std::string ready = dir / (s.name + ".window.ready"), times = dir / (s.name + ".window.times");
  pid_t host = spawn(s.command({"--frontend=window", "--scale=2", "--speed=fast"},
                               words(probe_steps(ready, times, changes))),
                     {"DISPLAY=" + x.display(), "SDL_AUDIODRIVER=dummy"});
  Display* d = XOpenDisplay(x.display().c_str());
  Window window = d && wait_for_file(ready) ? find_window(d) : 0;
  if (!window) {
    std::printf("  window    %-7s no window\n", s.name.c_str());
    if (d) XCloseDisplay(d);
    stop(host);
    return delays;
  }
  XWindowAttributes attributes{};
  XGetWindowAttributes(d, window, &attributes);
  // Every change of the shade of row 0, with its time, until the program has made all of its
  // changes and the last has shown.
  std::vector<std::pair<int64_t, int>> seen;
  int shade = -2, last = (changes - 1) % 2 ? 0 : 1;
  int64_t give_up = now_ns() + (kSettleMs + changes * (kChangeEveryMs + 20) + 3000) * 1000000LL;
  int64_t next_look = 0;
  while (now_ns() < give_up) {
    int now_shade = row0_shade(d, window, attributes.width, attributes.height);
    int64_t at = now_ns();
    if (now_shade != shade) {
      seen.emplace_back(at, now_shade);
      shade = now_shade;
    }
    if (at >= next_look) {
      next_look = at + 50000000;
      if (static_cast<int>(change_times(times).size()) >= changes && shade == last) break;
    }
    usleep(200);
  }
  XCloseDisplay(d);
  stop(host);
  std::vector<int64_t> made = change_times(times);
  for (std::size_t i = 0; i < made.size(); ++i) {
    int want = i % 2 ? 0 : 1;  // the probe turns row 0 light first
    for (const auto& [at, state] : seen)
      if (at >= made[i] && state == want) {
        delays.push_back(static_cast<double>(at - made[i]) / 1e6);
        break;
      }
  }
  return delays;
}

// --- Keys at tutor's main menu ---

constexpr int kMenuSettleMs = 3000;  // the main menu drawn at the classic pace
constexpr int kEchoSettleMs = 400;   // a key's echo surely whole
constexpr int kFieldRow = 23;        // where the main menu's answer is typed
constexpr int kFieldColumns = 6;

// pchost of `s` with tutor at its main menu, and the course folder it runs in.
std::string course_pchost(const Subject& s) {
  std::string bin = s.bin.empty() ? s.host.substr(0, s.host.rfind('/')) : s.bin;
  return bin + "/pchost";
}

std::string course_folder(const Subject& s) {
  std::string pchost = course_pchost(s);
  std::string bin = pchost.substr(0, pchost.rfind('/'));
  return bin.substr(0, bin.rfind('/')) + "/course";
}

// tutor run with a state folder of its own, new and empty: it starts at its main menu, never at
// the place a run before was left (a host that tmux ended may still be keeping its place while
// the next one starts).
std::vector<std::string> tutor_command(const Subject& s, const Scratch& dir,
                                       std::vector<std::string> options) {
  static int runs = 0;
  std::string state = dir / ("tutor-state-" + std::to_string(++runs));
  mkdir(state.c_str(), 0700);
  std::vector<std::string> words = {"/usr/bin/env", "XDG_STATE_HOME=" + state, course_pchost(s)};
  words.insert(words.end(), options.begin(), options.end());
  for (const char* word : {"--", "tutor", "TUTOR"}) words.push_back(word);
  return words;
}

// A pause of 80 to 240 ms before the next key, so that keys fall anywhere in a display frame.
int next_gap_ms(unsigned& seed) {
  seed = seed * 1103515245u + 12345u;
  return 80 + static_cast<int>(seed >> 16) % 160;
}

// A rectangle of a window's pixels, as the X server has them.
struct WindowPixels {
  Display* d = nullptr;
  Window window = 0;
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<uint32_t> grab() const {
    std::vector<uint32_t> pixels;
    XImage* image = XGetImage(d, window, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return pixels;
    pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int j = 0; j < height; ++j)
      for (int i = 0; i < width; ++i)
        pixels.push_back(static_cast<uint32_t>(XGetPixel(image, i, j) & 0xFFFFFF));
    XDestroyImage(image);
    return pixels;
  }
};

// The answer field's cells as the window shows them, above the cursor's lines (the cursor blinks
// at the bottom of its cell).
WindowPixels answer_field(Display* d, Window window, int window_width, int window_height,
                          int columns) {
  // The window is 4:3 (320x240 times its scale), so the picture fills it.
  double row_height = window_height / 25.0, line = row_height / 8;
  WindowPixels field{d, window};
  field.y = static_cast<int>(kFieldRow * row_height + line) + 1;
  field.height = std::max(1, static_cast<int>(kFieldRow * row_height + 5 * line) - field.y);
  field.width = window_width * kFieldColumns / columns;
  return field;
}

// Whether `got` is `want`, leaving out the pixels `ignored` marks (those that blink).
bool same_pixels(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want,
                 const std::vector<bool>& ignored) {
  if (got.size() != want.size()) return false;
  for (std::size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i] && (ignored.empty() || !ignored[i])) return false;
  return true;
}

void fake_key(Display* d, KeyCode code) {
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  XFlush(d);
}

// Milliseconds from the key to the field showing `want`, or -1 after a second without it.
double until_shown(const WindowPixels& field, const std::vector<uint32_t>& want,
                   const std::vector<bool>& ignored, int64_t typed) {
  int64_t give_up = typed + 1000000000LL;
  while (now_ns() < give_up) {
    if (same_pixels(field.grab(), want, ignored))
      return static_cast<double>(now_ns() - typed) / 1e6;
    usleep(100);
  }
  return -1;
}

// A field's pixels with the digit typed and with it erased, each as it stands once settled.
struct Echo {
  std::vector<uint32_t> empty, echoed;
  std::vector<bool> ignored;  // pixels that blink, left out (none: every pixel counts)
};

// `keys` keys in the focused window, a digit and Backspace in turn, each timed until the field
// shows its echo whole.
std::vector<double> time_echoes(Display* d, const WindowPixels& field, const Echo& echo, int keys) {
  std::vector<double> delays;
  KeyCode digit = XKeysymToKeycode(d, XK_1), erase = XKeysymToKeycode(d, XK_BackSpace);
  unsigned seed = 1;
  for (int i = 0; i < keys; ++i) {
    pause_ms(next_gap_ms(seed));
    bool typing = i % 2 == 0;
    int64_t typed = now_ns();
    fake_key(d, typing ? digit : erase);
    double delay = until_shown(field, typing ? echo.echoed : echo.empty, echo.ignored, typed);
    if (delay < 0) break;  // out of step with the field: what follows would measure nothing
    delays.push_back(delay);
  }
  return delays;
}

std::vector<double> window_key_latency(const Subject& s, const XServer& x, const Scratch& dir,
                                       int keys, const std::string& speed) {
  std::vector<double> delays;
  pid_t host = spawn(tutor_command(s, dir, {"--frontend=window", "--scale=2", "--speed=" + speed}),
                     {"DISPLAY=" + x.display(), "SDL_AUDIODRIVER=dummy"}, course_folder(s));
  Display* d = XOpenDisplay(x.display().c_str());
  Window window = d ? find_window(d) : 0;
  if (!window) {
    std::printf("  window    %-7s no window\n", s.name.c_str());
    if (d) XCloseDisplay(d);
    stop(host);
    return delays;
  }
  XSetInputFocus(d, window, RevertToParent, CurrentTime);
  XSync(d, False);
  pause_ms(kMenuSettleMs);
  XWindowAttributes attributes{};
  XGetWindowAttributes(d, window, &attributes);
  WindowPixels field = answer_field(d, window, attributes.width, attributes.height, 80);
  KeyCode digit = XKeysymToKeycode(d, XK_1), erase = XKeysymToKeycode(d, XK_BackSpace);
  // The field empty and with the digit, each as it stands once settled.
  Echo echo;
  echo.empty = field.grab();
  fake_key(d, digit);
  pause_ms(kEchoSettleMs);
  echo.echoed = field.grab();
  fake_key(d, erase);
  pause_ms(kEchoSettleMs);
  if (echo.echoed == echo.empty || field.grab() != echo.empty) {
    std::size_t changed = 0;
    for (std::size_t i = 0; i < std::min(echo.echoed.size(), echo.empty.size()); ++i)
      changed += echo.echoed[i] != echo.empty[i];
    std::printf("  window    %-7s no echo of a key at the main menu (%zu of %zu pixels changed)\n",
                s.name.c_str(), changed, echo.empty.size());
    keys = 0;
  }
  delays = time_echoes(d, field, echo, keys);
  XCloseDisplay(d);
  stop(host);
  return delays;
}

// --- DOSBox beside the window: the same keys at its prompt ---

constexpr const char* kDosbox = "/usr/bin/dosbox";
constexpr int kDosboxSettleMs = 3000;  // started, its autoexec run, at the prompt
constexpr int kBlinkSampleMs = 800;    // longer than the cursor's blink, on and off

// A private configuration: in a window, no sound, fixed cycles as DOSBox's own default (3000, what
// its "auto" gives a real-mode program), drive C an empty folder of the scratch.
std::string dosbox_config(const std::string& drive) {
  return "[sdl]\nfullscreen=false\noutput=surface\nautolock=false\nwaitonerror=false\n"
         "[render]\nframeskip=0\naspect=false\nscaler=none\n"
         "[cpu]\ncore=auto\ncycles=fixed 3000\n"
         "[mixer]\nnosound=true\n"
         "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
         "[sblaster]\nsbtype=none\n[gus]\ngus=false\n[midi]\nmpu401=none\nmididevice=none\n"
         "[autoexec]\nmount c \"" +
         drive + "\"\nc:\n";
}

// The window's pixels over `ms`, grabbed again and again: the first grab, with every pixel that
// changed meanwhile (the cursor's blink) marked in `changing`.
std::vector<uint32_t> settled_pixels(const WindowPixels& all, std::vector<bool>& changing, int ms) {
  std::vector<uint32_t> first = all.grab();
  changing.resize(first.size());
  for (int64_t until = now_ns() + ms * 1000000LL; now_ns() < until;) {
    pause_ms(10);
    std::vector<uint32_t> again = all.grab();
    for (std::size_t i = 0; i < std::min(again.size(), first.size()); ++i)
      if (again[i] != first[i]) changing[i] = true;
  }
  return first;
}

std::vector<double> dosbox_key_latency(const XServer& x, const Scratch& dir, int keys) {
  std::vector<double> delays;
  std::string home = dir / "dosbox", drive = dir / "dosbox/c", config = dir / "dosbox/dosbox.conf";
  std::error_code ignored;
  std::filesystem::create_directories(drive, ignored);
  std::ofstream(config) << dosbox_config(drive);
  // Its own HOME: DOSBox writes no configuration of the user's.
  pid_t dosbox = spawn({kDosbox, "-conf", config},
                       {"DISPLAY=" + x.display(), "SDL_AUDIODRIVER=dummy", "HOME=" + home}, home);
  Display* d = XOpenDisplay(x.display().c_str());
  Window window = d ? find_window(d, {"DOSBox"}) : 0;
  if (!window) {
    std::printf("  window    dosbox  no window\n");
    if (d) XCloseDisplay(d);
    stop_within(dosbox, 3000);
    return delays;
  }
  XSetInputFocus(d, window, RevertToParent, CurrentTime);
  XSync(d, False);
  pause_ms(kDosboxSettleMs);
  XWindowAttributes attributes{};
  XGetWindowAttributes(d, window, &attributes);
  WindowPixels all{d, window, 0, 0, attributes.width, attributes.height};
  // The whole window at the prompt, with the digit, and with it erased, each settled; what blinks
  // meanwhile is left out. The field is the rectangle of the pixels the digit changes.
  std::vector<bool> blinking;
  std::vector<uint32_t> empty = settled_pixels(all, blinking, kBlinkSampleMs);
  fake_key(d, XKeysymToKeycode(d, XK_1));
  pause_ms(kEchoSettleMs);
  std::vector<uint32_t> echoed = settled_pixels(all, blinking, kBlinkSampleMs);
  fake_key(d, XKeysymToKeycode(d, XK_BackSpace));
  pause_ms(kEchoSettleMs);
  std::vector<uint32_t> erased = settled_pixels(all, blinking, kBlinkSampleMs);
  int left = all.width, top = all.height, right = -1, bottom = -1;
  for (std::size_t i = 0; i < std::min(empty.size(), echoed.size()); ++i)
    if (empty[i] != echoed[i] && !blinking[i]) {
      int px = static_cast<int>(i % static_cast<std::size_t>(all.width)),
          py = static_cast<int>(i / static_cast<std::size_t>(all.width));
      left = std::min(left, px), right = std::max(right, px);
      top = std::min(top, py), bottom = std::max(bottom, py);
    }
  if (right < 0 || !same_pixels(erased, empty, blinking)) {
    std::printf("  window    dosbox  no echo of a key at its prompt\n");
    keys = 0;
  }
  WindowPixels field{d, window, left, top, right - left + 1, bottom - top + 1};
  Echo echo;
  for (int py = top; py <= bottom; ++py)
    for (int px = left; px <= right && keys > 0; ++px) {
      std::size_t i = static_cast<std::size_t>(py) * static_cast<std::size_t>(all.width) +
                      static_cast<std::size_t>(px);
      echo.empty.push_back(empty[i]);
      echo.echoed.push_back(echoed[i]);
      echo.ignored.push_back(blinking[i]);
    }
  delays = time_echoes(d, field, echo, keys);
  XCloseDisplay(d);
  stop_within(dosbox, 3000);
  return delays;
}

struct Tmux {
  std::string socket;
  explicit Tmux(const std::string& path) : socket(path) {}
  ~Tmux() { run({"kill-server"}); }
  std::string run(const std::vector<std::string>& arguments) const {
    std::vector<std::string> args = {"/usr/bin/tmux", "-S", socket, "-f", "/dev/null"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    return run_output(args);
  }
  // Starts `command` in a new 80x25 session `name` (in `folder`, else this one); given as several
  // words, tmux runs it with no shell.
  void start(const std::string& name, const std::vector<std::string>& command,
             const std::string& folder = {}) const {
    std::vector<std::string> args = {"new-session", "-d", "-s", name, "-x", "80", "-y", "25"};
    if (!folder.empty()) args.insert(args.end(), {"-c", folder});
    for (const char* word : {"env", "LANG=C.UTF-8", "TERM=tmux-256color"}) args.push_back(word);
    args.insert(args.end(), command.begin(), command.end());
    run(args);
  }
};

std::vector<double> terminal_latency(const Subject& s, const Tmux& tmux, const Scratch& dir,
                                     int changes) {
  std::vector<double> delays;
  std::string ready = dir / (s.name + ".terminal.ready"),
              times = dir / (s.name + ".terminal.times"), fifo = dir / (s.name + ".terminal.fifo");
  if (mkfifo(fifo.c_str(), 0600) != 0) return delays;
  int output = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (output < 0) return delays;
  tmux.start("latency", s.command({"--frontend=terminal", "--speed=fast"},
                                  words(probe_steps(ready, times, changes))));
  if (!wait_for_file(ready)) {
    std::printf("  terminal  %-7s the probe did not start in tmux\n", s.name.c_str());
    close(output);
    return delays;
  }
  // What the pane's program writes, as tmux reads it, into the pipe this process reads.
  // tmux hands this command to a shell; the fifo is this run's own, in its scratch folder.
  tmux.run({"pipe-pane", "-O", "-t", "latency", "exec cat > " + shell_quoted(fifo)});
  // Every arrival of output, with its time.
  std::vector<int64_t> arrivals;
  int64_t give_up = now_ns() + (kSettleMs + changes * (kChangeEveryMs + 20) + 3000) * 1000000LL;
  char buffer[65536];
  for (;;) {
    int64_t left_ms = (give_up - now_ns()) / 1000000;
    if (left_ms <= 0) break;
    pollfd ready_output{output, POLLIN, 0};
    int got = poll(&ready_output, 1, static_cast<int>(std::min<int64_t>(left_ms, 100)));
    if (got > 0) {
      int64_t at = now_ns();
      ssize_t n = read(output, buffer, sizeof buffer);
      if (n > 0) arrivals.push_back(at);
      if (n == 0) pause_ms(5);  // no writer yet, or no longer
    }
    std::vector<int64_t> made = change_times(times);
    if (static_cast<int>(made.size()) >= changes && !arrivals.empty() &&
        arrivals.back() >= made.back())
      break;
  }
  close(output);
  tmux.run({"kill-session", "-t", "latency"});
  std::vector<int64_t> made = change_times(times);
  for (int64_t at : made) {
    auto shown = std::lower_bound(arrivals.begin(), arrivals.end(), at);
    if (shown != arrivals.end()) delays.push_back(static_cast<double>(*shown - at) / 1e6);
  }
  return delays;
}

// A tmux control client (tmux -C): commands in, the panes' output out as %output lines, each
// read as it comes.
struct ControlClient {
  pid_t pid = -1;
  int in = -1, out = -1;
  std::string pending;
  ControlClient(const Tmux& tmux, const std::string& session) {
    int to[2], from[2];
    if (pipe2(to, O_CLOEXEC) != 0) return;
    if (pipe2(from, O_CLOEXEC) != 0) {
      close(to[0]);
      close(to[1]);
      return;
    }
    pid = fork();
    if (pid == 0) {
      dup2(to[0], 0);
      dup2(from[1], 1);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      execl("/usr/bin/tmux", "tmux", "-S", tmux.socket.c_str(), "-f", "/dev/null", "-C", "attach",
            "-t", session.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(to[0]);
    close(from[1]);
    in = to[1];
    out = from[0];
  }
  ~ControlClient() {
    if (in >= 0) close(in);  // the client detaches at the end of its input
    if (out >= 0) close(out);
    if (pid > 0) waitpid(pid, nullptr, 0);
  }
  bool send(const std::string& command) const {
    std::string line = command + "\n";
    return write(in, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  }
  // The times of %output lines that come within `ms` milliseconds (an arrival of output each).
  std::vector<int64_t> output_within(int ms) {
    std::vector<int64_t> arrivals;
    int64_t until = now_ns() + ms * 1000000LL;
    char buffer[65536];
    for (int64_t left; (left = (until - now_ns()) / 1000000) > 0;) {
      pollfd ready{out, POLLIN, 0};
      if (poll(&ready, 1, static_cast<int>(left)) <= 0) continue;
      int64_t at = now_ns();
      ssize_t n = read(out, buffer, sizeof buffer);
      if (n <= 0) break;
      pending.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        if (pending.rfind("%output ", 0) == 0) arrivals.push_back(at);
        pending.erase(0, end + 1);
      }
    }
    return arrivals;
  }
};

std::vector<double> terminal_key_latency(const Subject& s, const Tmux& tmux, const Scratch& dir,
                                         int keys, const std::string& speed) {
  std::vector<double> delays;
  tmux.start("keys", tutor_command(s, dir, {"--frontend=terminal", "--speed=" + speed}),
             course_folder(s));
  ControlClient client(tmux, "keys");
  client.output_within(kMenuSettleMs);
  // The terminal keeps its own cursor blinking: once the echo is drawn, the host sends nothing
  // until the next key. The last output a key brings ends its echo.
  unsigned seed = 1;
  int answered = 0;
  for (int i = 0; i < keys; ++i) {
    client.output_within(next_gap_ms(seed));
    int64_t typed = now_ns();
    if (!client.send(i % 2 == 0 ? "send-keys -t keys 1" : "send-keys -t keys BSpace")) break;
    std::vector<int64_t> arrivals = client.output_within(kEchoSettleMs / 2);
    if (arrivals.empty()) continue;
    ++answered;
    delays.push_back(static_cast<double>(arrivals.back() - typed) / 1e6);
  }
  if (answered == 0)
    std::printf("  terminal  %-7s no echo of a key at the main menu\n", s.name.c_str());
  tmux.run({"kill-session", "-t", "keys"});
  return delays;
}

struct IdleCost {
  double window_s = 0;    // wall time measured over
  double coarse_s = -1;   // utime + stime from /proc/PID/stat
  double precise_s = -1;  // the scheduler's count over all threads
  double other_s = -1;    // the X server or tmux
  double share() const {
    return coarse_s < 0 ? -1 : 100 * (precise_s >= 0 ? precise_s : coarse_s) / window_s;
  }
};

// The host and every process under it (its program, where that is a process of its own).
IdleCost measure_idle(pid_t host, pid_t other, int seconds) {
  IdleCost cost;
  std::vector<pid_t> tree = process_tree(host), others = {other};
  double coarse = cpu_seconds(tree, false), precise = cpu_seconds(tree, true);
  double other_before = other > 0 ? cpu_seconds(others, true) : -1;
  int64_t start = now_ns();
  pause_ms(seconds * 1000);
  cost.window_s = static_cast<double>(now_ns() - start) / 1e9;
  double coarse_after = cpu_seconds(tree, false), precise_after = cpu_seconds(tree, true);
  if (coarse >= 0 && coarse_after >= 0) cost.coarse_s = coarse_after - coarse;
  if (precise >= 0 && precise_after >= 0) cost.precise_s = precise_after - precise;
  double other_after = other > 0 ? cpu_seconds(others, true) : -1;
  if (other_before >= 0 && other_after >= 0) cost.other_s = other_after - other_before;
  return cost;
}

// Headless, the program asleep: what the host costs with no front-end to serve.
IdleCost idle_none(const Subject& s, int seconds) {
  pid_t host = spawn(s.command(
      {"--frontend=none"}, {"text", "cursor", "sleep:" + std::to_string((seconds + 5) * 1000)}));
  pause_ms(500);
  IdleCost cost = measure_idle(host, -1, seconds);
  stop(host);
  return cost;
}

IdleCost idle_window(const Subject& s, const XServer& x, const Scratch& dir, int seconds) {
  std::string ready = dir / (s.name + ".idle-window.ready");
  pid_t host = spawn(s.command({"--frontend=window"}, {"text", "cursor", "ready:" + ready}),
                     {"DISPLAY=" + x.display(), "SDL_AUDIODRIVER=dummy"});
  IdleCost cost;
  if (wait_for_file(ready)) {
    pause_ms(1000);
    cost = measure_idle(host, x.pid(), seconds);
  }
  stop(host);
  return cost;
}

// In tmux, on `screen` (text with the cursor blinking, or a graphics mode drawn as `graphics`).
IdleCost idle_terminal(const Subject& s, const Tmux& tmux, const Scratch& dir, int seconds,
                       const std::string& screen = "text", const std::string& graphics = "auto") {
  std::string ready = dir / (s.name + ".idle-terminal-" + screen + "-" + graphics + ".ready");
  tmux.start("idle", s.command({"--frontend=terminal", "--graphics=" + graphics},
                               {screen, "cursor", "ready:" + ready}));
  pid_t host = wait_for_file(ready) ? find_host(s, "ready:" + ready) : -1;
  IdleCost cost;
  if (host > 0) {
    pause_ms(1000);
    pid_t server = std::atoi(tmux.run({"display", "-p", "#{pid}"}).c_str());
    cost = measure_idle(host, server, seconds);
  }
  tmux.run({"kill-session", "-t", "idle"});
  return cost;
}

struct FrameBytes {
  long bytes = -1;    // -1: the probe did not get that far
  long pictures = 0;  // sixel or kitty pictures among them
};

// The bytes the host sends the terminal for one whole new graphics screen (mode 4 replaced by
// mode 6 at a key, drawn dot by dot), drawn as `graphics`.
FrameBytes frame_bytes(const Subject& s, const Tmux& tmux, const Scratch& dir,
                       const std::string& graphics) {
  std::string ready = dir / (s.name + ".frame-" + graphics + ".ready"),
              fifo = dir / (s.name + ".frame-" + graphics + ".fifo");
  FrameBytes result;
  if (mkfifo(fifo.c_str(), 0600) != 0) return result;
  int output = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (output < 0) return result;
  tmux.start("frame", s.command({"--frontend=terminal", "--speed=fast", "--graphics=" + graphics},
                                {"mode4", "ready:" + ready, "then:mode6"}));
  std::string sent;
  if (wait_for_file(ready)) {
    pause_ms(kSettleMs);  // the first picture drawn and sent
    tmux.run({"pipe-pane", "-O", "-t", "frame", "exec cat > " + shell_quoted(fifo)});
    pause_ms(300);
    tmux.run({"send-keys", "-t", "frame", "Enter"});
    result.bytes = 0;
    // Everything until the new picture is in and the output has been quiet for a while.
    int64_t give_up = now_ns() + 10000 * 1000000LL, quiet_since = now_ns();
    char buffer[65536];
    while (now_ns() < give_up) {
      pollfd ready_output{output, POLLIN, 0};
      if (poll(&ready_output, 1, 50) > 0) {
        ssize_t n = read(output, buffer, sizeof buffer);
        if (n > 0) {
          sent.append(buffer, static_cast<std::size_t>(n));
          quiet_since = now_ns();
        }
        if (n == 0) pause_ms(5);
      }
      if (exists(ready + ".then") && now_ns() - quiet_since > 500 * 1000000LL) break;
    }
  }
  close(output);
  tmux.run({"kill-session", "-t", "frame"});
  if (result.bytes == 0) result.bytes = static_cast<long>(sent.size());
  // A sixel picture starts with DCS, a kitty one with its transmit-and-show command.
  for (std::size_t at = 0;
       (at = sent.find(graphics == "kitty" ? "\x1b_Ga=T" : "\x1bP", at)) != std::string::npos; ++at)
    ++result.pictures;
  return result;
}

void print_idle(const char* name, const Subject& s, const IdleCost& c, const char* other_name,
                double none) {
  if (c.coarse_s < 0) {
    std::printf("  %-9s %-7s the probe did not start, or ended early\n", name, s.name.c_str());
    return;
  }
  std::printf("  %-9s %-7s %.3f%% of a core (%.2f ms CPU over %.1f s; stat ticks %.0f ms)", name,
              s.name.c_str(), c.share(), 1000 * (c.precise_s >= 0 ? c.precise_s : c.coarse_s),
              c.window_s, 1000 * c.coarse_s);
  if (none > 0) std::printf(" (%.1fx none)", c.share() / none);
  if (other_name && c.other_s >= 0)
    std::printf("; %s %.3f%%", other_name, 100 * c.other_s / c.window_s);
  std::printf("\n");
}

// Each subject's idle cost in turn, in proportion to its own headless cost, then now against
// before; the shares of a core.
template <typename Measure>
std::vector<double> compare_idle(const char* name, const std::vector<Subject>& subjects,
                                 const std::vector<double>& none, const char* other_name,
                                 Measure measure) {
  std::vector<double> shares;
  for (std::size_t i = 0; i < subjects.size(); ++i) {
    IdleCost cost = measure(subjects[i]);
    print_idle(name, subjects[i], cost, other_name, none.empty() ? 0 : none[i]);
    shares.push_back(cost.share());
  }
  if (shares.size() == 2)
    std::printf("  %-9s now/before %s\n", name, ratio(shares[0], shares[1]).c_str());
  return shares;
}

template <typename Measure>
std::vector<Percentiles> compare_latency(const char* name, const std::vector<Subject>& subjects,
                                         int changes, Measure measure,
                                         const char* what = "changes") {
  std::vector<Percentiles> got;
  for (const Subject& s : subjects) {
    got.push_back(percentiles(measure(s)));
    print_latency(name, s, got.back(), changes, what);
  }
  if (got.size() == 2)
    std::printf("  %-9s now/before: median %s, 90th percentile %s\n", name,
                ratio(got[0].median, got[1].median).c_str(), ratio(got[0].p90, got[1].p90).c_str());
  return got;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, int> options = {{"changes", 30}, {"keys", 40}, {"seconds", 5}};
  Subject baseline;
  if (!bench::read_options(argc, argv, "bench_frontend", options, &baseline,
                           "frontends_screen_probe"))
    return 2;
  int changes = options["changes"], keys = options["keys"], seconds = options["seconds"];
  std::string bin = bench::own_folder();
  std::vector<Subject> subjects = {{"now", bin + "/frontends_screen_probe", "", bin}};
  if (bin.empty() || !exists(subjects[0].host)) {
    std::fprintf(stderr, "bench_frontend: no %s\n", subjects[0].host.c_str());
    return 1;
  }
  if (!baseline.host.empty()) subjects.push_back(baseline);
  signal(SIGPIPE, SIG_IGN);
  Scratch dir;
  // The hosts keep the place a run was left at in a state folder of this run's own: no course
  // run asks whether to continue, and the user's own places stay as they were.
  std::string state = dir / "state";
  mkdir(state.c_str(), 0700);
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  XServer x;
  bool have_tmux = exists("/usr/bin/tmux");
  Tmux tmux(dir / "tmux.socket");

  std::printf(
      "latency: a change the program makes by itself until the picture shows it, %d changes; goal "
      "one frame\n",
      changes);
  if (!x.display().empty())
    compare_latency("window", subjects, changes,
                    [&](const Subject& s) { return window_latency(s, x, dir, changes); });
  else
    std::printf("  window    skipped: no Xvfb\n");
  if (have_tmux)
    compare_latency("terminal", subjects, changes,
                    [&](const Subject& s) { return terminal_latency(s, tmux, dir, changes); });
  else
    std::printf("  terminal  skipped: no tmux\n");

  std::printf(
      "keys: a key at tutor's main menu until its echo is shown whole, %d keys; goal 90th "
      "percentile at most 5 ms\n",
      keys);
  for (const char* speed : {"classic", "fast"}) {
    std::string window = std::string("window ") + speed,
                terminal = std::string("terminal ") + speed;
    if (!x.display().empty()) {
      std::vector<Percentiles> ours = compare_latency(
          window.c_str(), subjects, keys,
          [&](const Subject& s) { return window_key_latency(s, x, dir, keys, speed); }, "keys");
      // DOSBox has one pace: beside the classic speed.
      if (std::strcmp(speed, "classic") == 0 && !exists(kDosbox)) {
        std::printf("  %-9s dosbox  skipped: no %s (Debian's dosbox)\n", window.c_str(), kDosbox);
      } else if (std::strcmp(speed, "classic") == 0) {
        Percentiles dosbox = percentiles(dosbox_key_latency(x, dir, keys));
        print_latency(window.c_str(), {"dosbox", kDosbox, "", ""}, dosbox, keys, "keys");
        std::printf("  %-9s now/dosbox: median %s, 90th percentile %s\n", window.c_str(),
                    ratio(ours[0].median, dosbox.median).c_str(),
                    ratio(ours[0].p90, dosbox.p90).c_str());
      }
    }
    if (have_tmux)
      compare_latency(
          terminal.c_str(), subjects, keys,
          [&](const Subject& s) { return terminal_key_latency(s, tmux, dir, keys, speed); },
          "keys");
  }

  std::printf(
      "idle: the host and its program while the program waits (a key, the cursor blinking), CPU "
      "over %d s; goal at most 0.1%% of a core\n",
      seconds);
  std::vector<double> none = compare_idle("none", subjects, {}, nullptr,
                                          [&](const Subject& s) { return idle_none(s, seconds); });
  if (!x.display().empty())
    compare_idle("window", subjects, none, "Xvfb",
                 [&](const Subject& s) { return idle_window(s, x, dir, seconds); });
  else
    std::printf("  window    skipped: no Xvfb\n");
  if (have_tmux) {
    compare_idle("terminal", subjects, none, "tmux",
                 [&](const Subject& s) { return idle_terminal(s, tmux, dir, seconds); });
    compare_idle("sixel", subjects, none, "tmux", [&](const Subject& s) {
      return idle_terminal(s, tmux, dir, seconds, "mode6", "sixel");
    });
    compare_idle("braille", subjects, none, "tmux", [&](const Subject& s) {
      return idle_terminal(s, tmux, dir, seconds, "mode6", "braille");
    });
  } else {
    std::printf("  terminal  skipped: no tmux\n");
  }

  // The host's own bytes only: tmux takes them all, and shows the sixels of none.
  std::printf(
      "terminal bytes: one whole new graphics screen (mode 4, then mode 6) in an 80x25 terminal "
      "(pixels at the cell size tmux reports)\n");
  if (have_tmux)
    for (const char* graphics : {"sixel", "kitty", "braille", "sextants", "blocks"})
      for (const Subject& s : subjects) {
        FrameBytes sent = frame_bytes(s, tmux, dir, graphics);
        if (sent.bytes < 0)
          std::printf("  %-9s %-7s the probe did not start in tmux\n", graphics, s.name.c_str());
        else if (sent.pictures > 0)
          std::printf("  %-9s %-7s %ld bytes in %ld pictures: %ld bytes a picture\n", graphics,
                      s.name.c_str(), sent.bytes, sent.pictures, sent.bytes / sent.pictures);
        else
          std::printf("  %-9s %-7s %ld bytes (changed cells only after the first picture)\n",
                      graphics, s.name.c_str(), sent.bytes);
      }
  else
    std::printf("  skipped: no tmux\n");
  return 0;
}
