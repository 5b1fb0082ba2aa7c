// A private X server (Xvfb) for the front-end tests and their benchmark, and a window's pixels as
// the X server has them.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "libs/render/render.h"
// After the project's headers, whose names Xlib's macros (None, Bool) would replace.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace frontend_test {

// Xvfb, 1600x1200 at 24 bits, on the first free display number; display() is "" when it cannot
// be had.
class XServer {
 public:
  XServer() {
    struct stat st;
    if (stat("/usr/bin/Xvfb", &st) != 0) return;
    int report[2];
    if (pipe(report) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(report[0]);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      std::string fd = std::to_string(report[1]);
      // Xvfb takes the first free display itself and tells its number.
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24",
            "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(report[1]);
    std::string number;
    pollfd wait_for{report[0], POLLIN, 0};
    char c;
    while (poll(&wait_for, 1, 10000) == 1 && read(report[0], &c, 1) == 1 && c != '\n') number += c;
    close(report[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // One server for the whole program, started when first asked for. A call on a window that is
  // gone (its host ended early) fails and the test says so, where Xlib's own handler of errors
  // would end the whole test program.
  static const XServer& shared() {
    static XServer server;
    static const auto handler = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    (void)handler;
    return server;
  }
  const std::string& display() const { return display_; }
  pid_t pid() const { return pid_; }

 private:
  std::string display_;
  pid_t pid_ = -1;
};

// The whole window (the root window for the whole screen) as the X server shows it.
inline render::Image window_picture(const std::string& display, unsigned long window) {
  render::Image picture;
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return picture;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(d, window, &attributes))
    if (XImage* image = XGetImage(d, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap)) {
      picture.width = attributes.width;
      picture.height = attributes.height;
      picture.rgb.reserve(static_cast<std::size_t>(picture.width) * picture.height * 3);
      for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
          unsigned long pixel = XGetPixel(image, x, y);
          picture.rgb.push_back(static_cast<uint8_t>(pixel >> 16));
          picture.rgb.push_back(static_cast<uint8_t>(pixel >> 8));
          picture.rgb.push_back(static_cast<uint8_t>(pixel));
        }
      XDestroyImage(image);
    }
  XCloseDisplay(d);
  return picture;
}

// The root window's id, for window_picture of the whole screen; 0 when there is no display.
inline unsigned long root_window(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return 0;
  unsigned long root = DefaultRootWindow(d);
  XCloseDisplay(d);
  return root;
}

}  // namespace frontend_test
