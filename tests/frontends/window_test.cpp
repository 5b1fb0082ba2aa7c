// The window front-end in a private X server (Xvfb): what the window shows against the headless
// rendering of the same screen, the keys xdotool types as the PC's bytes, and closing the window.
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "frontend_support.h"
#include "host/frontend.h"
#include "host/window/window_frontend.h"
#include "pc/pc.h"
// After the test framework, whose names Xlib's macros (None, Bool) would replace.
#include "tests/support/x_server.h"
// The predefined atoms, WM_NAME among them.
#include <X11/Xatom.h>

namespace {

using namespace frontend_test;

// Whether the window shows a picture: more than the one colour it is cleared to.
bool shows_a_picture(const std::string& display, unsigned long window) {
  render::Image shown = window_picture(display, window);
  for (std::size_t k = 3; k < shown.rgb.size(); ++k)
    if (shown.rgb[k] != shown.rgb[k % 3]) return true;
  return false;
}

class WindowTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  std::string display;

  void SetUp() override {
    display = XServer::shared().display();
    if (display.empty() || !exists("/usr/bin/xdotool")) GTEST_SKIP() << "no Xvfb or xdotool";
  }

  std::vector<std::string> environment() const {
    return {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy",
            std::string("LSAN_OPTIONS=print_suppressions=0:suppressions=") + LSAN_SUPPRESSIONS};
  }

  std::string xdotool(const std::string& arguments) {
    return run_output("DISPLAY=" + display + " timeout 10 xdotool " + arguments + " 2>/dev/null");
  }

  // The id of the host's window once it is mapped, has the keyboard's focus and shows the
  // program's screen (which a screenshot or a change of view needs): keys sent from then on are
  // the window's to act on.
  std::string host_window() {
    std::vector<std::string> ids =
        lines_of(xdotool("search --sync --onlyvisible --name 'VEK Practice Course'"));
    if (ids.empty()) return "";
    const std::string window = ids.back();
    xdotool("windowfocus --sync " + window);
    if (!eventually([&] { return shows_a_picture(display, std::stoul(window)); })) return "";
    return window;
  }

  // The probe with the window front-end, the host's options, then its own arguments.
  std::unique_ptr<Process> start(const std::vector<std::string>& host_options,
                                 const std::vector<std::string>& probe,
                                 const std::vector<std::string>& more_environment = {}) {
    // Each run starts afresh (its place is not kept), however the one before it ended.
    std::vector<std::string> args = {PROBE_PATH, "--frontend=window", "--resume=no"};
    args.insert(args.end(), host_options.begin(), host_options.end());
    args.push_back("--");
    args.insert(args.end(), probe.begin(), probe.end());
    std::vector<std::string> env = environment();
    env.insert(env.end(), more_environment.begin(), more_environment.end());  // later ones win
    return std::make_unique<Process>(args, env, dir / "host.log");
  }
};

const uint8_t* at(const render::Image& image, int x, int y) {
  return &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
}

// The window's picture against the adapter's pixels scaled to its size: every pixel lies within
// the colours of the adapter pixels around the one it stands for (smoothing blends only along
// the edges between them), and most equal that one exactly.
void expect_scaled_picture(const render::Image& shown, const render::Image& adapter) {
  ASSERT_GT(shown.width, 0);
  long exact = 0, total = 0;
  int wrong = 0;
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x) {
      int sx = static_cast<int>((x + 0.5) * adapter.width / shown.width);
      int sy = static_cast<int>((y + 0.5) * adapter.height / shown.height);
      const uint8_t* got = at(shown, x, y);
      const uint8_t* want = at(adapter, sx, sy);
      bool same = true, within = true;
      for (int c = 0; c < 3; ++c) {
        int low = 255, high = 0;
        for (int ny = std::max(0, sy - 1); ny <= std::min(adapter.height - 1, sy + 1); ++ny)
          for (int nx = std::max(0, sx - 1); nx <= std::min(adapter.width - 1, sx + 1); ++nx) {
            low = std::min<int>(low, at(adapter, nx, ny)[c]);
            high = std::max<int>(high, at(adapter, nx, ny)[c]);
          }
        same = same && std::abs(got[c] - want[c]) <= 2;
        within = within && got[c] >= low - 2 && got[c] <= high + 2;
      }
      exact += same;
      ++total;
      if (!within && ++wrong <= 3)
        ADD_FAILURE() << "pixel " << x << "," << y << " is no blend of the adapter's around " << sx
                      << "," << sy;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(exact * 100, total * 75) << exact << " of " << total << " pixels exact";
}

TEST_F(WindowTest, ScreenshotsEqualTheHeadlessPictureScaled) {
  for (const char* screen : {"text", "mode4", "mode4p0", "mode6"}) {
    SCOPED_TRACE(screen);
    std::string shots = dir / screen;
    ASSERT_EQ(mkdir(shots.c_str(), 0755), 0);
    auto host = start(
        {"--speed=fast", "--scale=3", "--screenshots=" + shots, "--png=" + shots + "/headless.png"},
        {screen, "ready:" + shots + "/ready"});
    ASSERT_TRUE(wait_for_file(shots + "/ready"));
    std::string window = host_window();
    ASSERT_FALSE(window.empty()) << read_text(dir / "host.log");
    xdotool("key alt+s");
    ASSERT_TRUE(wait_for_file(shots + "/screen-0001-4x3.png"));
    xdotool("key Return");
    ASSERT_EQ(host->wait(), 0) << read_text(dir / "host.log");

    render::Image headless, adapter, shown;
    ASSERT_TRUE(read_png(shots + "/headless.png", headless));
    ASSERT_TRUE(read_png(shots + "/screen-0001.png", adapter));
    ASSERT_TRUE(read_png(shots + "/screen-0001-4x3.png", shown));
    EXPECT_EQ(adapter.width, headless.width);
    EXPECT_EQ(adapter.height, headless.height);
    EXPECT_TRUE(adapter.rgb == headless.rgb);
    // The window at scale 3 is 960x720: the picture fills it at 4:3.
    EXPECT_EQ(shown.width, 960);
    EXPECT_EQ(shown.height, 720);
    expect_scaled_picture(shown, headless);
  }
}

TEST_F(WindowTest, FunctionKeysAndArrowsReachTheProgramAsPcBytes) {
  auto host = start({}, {"text", "ready:" + dir / "ready", "keys:31:" + dir / "keys"});
  ASSERT_TRUE(wait_for_file(dir / "ready"));
  ASSERT_FALSE(host_window().empty()) << read_text(dir / "host.log");
  xdotool("key F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 Up Down Left Right");
  xdotool("key shift+a Return Escape");
  ASSERT_EQ(host->wait(), 0) << read_text(dir / "host.log");
  EXPECT_EQ(read_text(dir / "keys"),
            "0 59 0 60 0 61 0 62 0 63 0 64 0 65 0 66 0 67 0 68 0 72 0 80 0 75 0 77 65 13 27 ");
}

// With speech, Ctrl+R (the whole screen) and Ctrl+L (the last words) are the host's: they are
// said again and the program never reads them.
TEST_F(WindowTest, SpeechKeysAreTheHostsAndSayTheScreenAgain) {
  auto host = start({"--speech-log=" + dir / "said"},
                    {"text", "ready:" + dir / "ready", "keys:2:" + dir / "keys"});
  ASSERT_TRUE(wait_for_file(dir / "ready"));
  ASSERT_FALSE(host_window().empty()) << read_text(dir / "host.log");
  xdotool("key ctrl+r ctrl+l ctrl a b");  // a bare Ctrl stops speech and types nothing
  ASSERT_EQ(host->wait(), 0) << read_text(dir / "host.log");
  EXPECT_EQ(read_text(dir / "keys"), "97 98 ");
  std::vector<std::string> said = lines_of(read_text(dir / "said"));
  ASSERT_GE(said.size(), 3u);
  EXPECT_EQ(said[1], said[0]) << "the whole screen again";
  EXPECT_EQ(said[2], said[1]) << "the last words again";
}

TEST_F(WindowTest, AHeldKeyRepeats) {
  auto host = start({}, {"text", "ready:" + dir / "ready", "keys:4:" + dir / "keys"});
  ASSERT_TRUE(wait_for_file(dir / "ready"));
  ASSERT_FALSE(host_window().empty()) << read_text(dir / "host.log");
  // Held until the program has read its four keys, however long a busy machine makes that: the
  // first repeat comes after half a second, then about 11 a second, so never sooner than 684 ms.
  const int64_t pressed = host::monotonic_ms();
  xdotool("keydown a");
  const bool read = wait_for_file(dir / "keys");
  const int64_t held = host::monotonic_ms() - pressed;
  xdotool("keyup a");
  ASSERT_TRUE(read) << read_text(dir / "host.log");
  ASSERT_EQ(host->wait(), 0) << read_text(dir / "host.log");
  EXPECT_EQ(read_text(dir / "keys"), "97 97 97 97 ");
  EXPECT_GE(held, 500 + 2 * 92) << "repeats came before their time";
}

// Keys that come faster than the host reads them (here all at once, typed while it is stopped)
// keep the modifiers they were typed with: Alt+S saves a screenshot, Shift+A is a capital, and
// no modifier outlasts its key.
TEST_F(WindowTest, KeysReadAllAtOnceKeepTheirModifiers) {
  std::string shots = dir / "shots";
  ASSERT_EQ(mkdir(shots.c_str(), 0755), 0);
  auto host = start({"--screenshots=" + shots},
                    {"text", "ready:" + dir / "ready", "keys:3:" + dir / "keys"});
  ASSERT_TRUE(wait_for_file(dir / "ready"));
  ASSERT_FALSE(host_window().empty()) << read_text(dir / "host.log");
  ASSERT_EQ(kill(host->pid(), SIGSTOP), 0);
  xdotool("key alt+s shift+a ctrl+b c");
  ASSERT_EQ(kill(host->pid(), SIGCONT), 0);
  ASSERT_EQ(host->wait(), 0) << read_text(dir / "host.log");
  EXPECT_EQ(read_text(dir / "keys"), "65 2 99 ");
  EXPECT_TRUE(exists(shots + "/screen-0001-4x3.png")) << "no screenshot for Alt+S";
}

// The pixels of a part of a window, as the X server has them.
std::string window_pixels(const std::string& display, unsigned long window, int x, int y, int width,
                          int height) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return "";
  std::string bytes;
  XImage* image = XGetImage(d, window, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image) {
    bytes.assign(image->data, static_cast<std::size_t>(image->bytes_per_line) * image->height);
    XDestroyImage(image);
  }
  XCloseDisplay(d);
  return bytes;
}

// Where a window is on the screen and its size, as the X server has them.
struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Geometry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Geometry& g) {
  return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}

Geometry window_geometry(const std::string& display, unsigned long window) {
  Geometry geometry;
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return geometry;
  XWindowAttributes attributes{};
  Window child = 0;
  if (XGetWindowAttributes(d, window, &attributes) &&
      XTranslateCoordinates(d, window, attributes.root, 0, 0, &geometry.x, &geometry.y, &child)) {
    geometry.width = attributes.width;
    geometry.height = attributes.height;
  }
  XCloseDisplay(d);
  return geometry;
}

// The text of the bottom character row of an 80-column screen shown over the whole `picture`, read
// from its pixels at the dots' centres as the adapter's font draws it ('?' for a cell that shows
// no character).
std::string bottom_row_text(const render::Image& picture) {
  std::string text;
  if (picture.width < 640 || picture.height < 200) return text;
  const uint8_t* font = pc::adapter_font();
  for (int column = 0; column < 80; ++column) {
    uint8_t cell[8] = {};
    for (int row = 0; row < 8; ++row)
      for (int dot = 0; dot < 8; ++dot) {
        int x = static_cast<int>((column * 8 + dot + 0.5) * picture.width / 640);
        int y = static_cast<int>((192 + row + 0.5) * picture.height / 200);
        if (at(picture, x, y)[0] < 0x55) cell[row] |= static_cast<uint8_t>(0x80 >> dot);
      }
    char found = '?';
    for (int c = 0x20; c < 0x7F && found == '?'; ++c)
      if (std::memcmp(font + c * 8, cell, 8) == 0) found = static_cast<char>(c);
    text += found;
  }
  return text;
}

// The private X server has no window manager to grant full screen: the window covers the screen
// by itself, the picture is laid out for that size (and is what the X server shows), and the
// window goes back to its place and size afterwards.
TEST_F(WindowTest, FullScreenCoversTheScreenWithoutAWindowManager) {
  std::string shots = dir / "shots";
  ASSERT_EQ(mkdir(shots.c_str(), 0755), 0);
  auto host = start(
      {"--speed=fast", "--scale=3", "--screenshots=" + shots, "--png=" + shots + "/headless.png"},
      {"text", "ready:" + dir / "ready"});
  ASSERT_TRUE(wait_for_file(dir / "ready"));
  std::string window = host_window();
  ASSERT_FALSE(window.empty()) << read_text(dir / "host.log");
  unsigned long id = std::stoul(window);
  Geometry windowed = window_geometry(display, id);
  ASSERT_EQ(windowed.width, 960);
  ASSERT_EQ(windowed.height, 720);

  xdotool("key alt+Return");
  const Geometry screen{0, 0, 1600, 1200};
  EXPECT_TRUE(eventually([&] { return window_geometry(display, id) == screen; }))
      << window_geometry(display, id);
  // The last cell of the screen (green) in the window's bottom right corner: drawn for its size.
  EXPECT_TRUE(eventually([&] {
    render::Image corner = window_picture(display, id);
    if (corner.width != 1600 || corner.height != 1200) return false;
    const uint8_t* last = at(corner, 1599, 1199);
    return (uint32_t{last[0]} << 16 | uint32_t{last[1]} << 8 | last[2]) == render::cga_colour(2);
  }));
  xdotool("windowfocus --sync " + window);
  xdotool("key alt+s");
  ASSERT_TRUE(wait_for_file(shots + "/screen-0001-4x3.png"));
  render::Image shown;
  ASSERT_TRUE(read_png(shots + "/screen-0001-4x3.png", shown));
  EXPECT_EQ(shown.width, 1600);
  EXPECT_EQ(shown.height, 1200);
  // The window shows the picture laid out for its own size; its bottom row stands under the bar
  // that names the screenshot, and is the picture's again when the notice is gone.
  const std::size_t above_bar = static_cast<std::size_t>(1600) * (1200 - 48) * 3;
  EXPECT_TRUE(eventually([&] {
    render::Image now = window_picture(display, id);
    return now.rgb.size() == shown.rgb.size() &&
           std::equal(shown.rgb.begin(), shown.rgb.begin() + above_bar, now.rgb.begin());
  })) << "the window shows the picture laid out for its own size";
  EXPECT_TRUE(bottom_row_text(window_picture(display, id)).starts_with(" saved " + shots));
  EXPECT_TRUE(eventually([&] { return window_picture(display, id).rgb == shown.rgb; }, 6000))
      << "the notice did not go";

  xdotool("windowfocus --sync " + window);
  xdotool("key alt+Return");
  EXPECT_TRUE(eventually([&] { return window_geometry(display, id) == windowed; }))
      << window_geometry(display, id);
  xdotool("windowfocus --sync " + window);
  xdotool("key Return");
  ASSERT_EQ(host->wait(), 0) << read_text(dir / "host.log");
  render::Image headless;
  ASSERT_TRUE(read_png(shots + "/headless.png", headless));
  expect_scaled_picture(shown, headless);
}

TEST_F(WindowTest, CharactersWithBit7Blink) {
  auto host = start({"--scale=3"}, {"blink", "ready:" + dir / "ready"});
  ASSERT_TRUE(wait_for_file(dir / "ready"));
  std::string window = host_window();
  ASSERT_FALSE(window.empty()) << read_text(dir / "host.log");
  // Row 2, columns 0-4 of the 960x720 picture hold "BBBBB" in attribute 8Fh.
  unsigned long id = std::stoul(window);
  std::string first = window_pixels(display, id, 0, 62, 60, 20);
  ASSERT_FALSE(first.empty());
  auto region = [&] { return window_pixels(display, id, 0, 62, 60, 20); };
  EXPECT_TRUE(eventually([&] { return region() != first; }, 2000)) << "the characters vanish";
  EXPECT_TRUE(eventually([&] { return region() == first; }, 2000)) << "and come back";
  std::string steady = window_pixels(display, id, 0, 150, 200, 20);  // row 5: no blinking there
  pause_ms(300);
  EXPECT_EQ(window_pixels(display, id, 0, 150, 200, 20), steady);
  xdotool("key Return");
  EXPECT_EQ(host->wait(), 0) << read_text(dir / "host.log");
}

// The steps the window asks for by itself, against what the screen shows: the next blink
// boundary of the cursor (8 frames) or of blinking characters (16 frames), else none at all, so
// that an idle window sleeps until the host or the user has something for it.
TEST_F(WindowTest, StepsAreDueForBlinksAlone) {
  struct Case {
    const char* name;
    void (*draw)(pc::Video&);
    int64_t period_ms;  // 0: no step due by itself
  };
  const Case cases[] = {
      {"text, cursor shown", [](pc::Video& v) { v.cursor_lines(6, 7); }, 133},
      {"text, cursor hidden", [](pc::Video& v) { v.cursor_lines(32, 13); }, 0},
      {"text, blinking characters",
       [](pc::Video& v) {
         v.cursor_lines(32, 13);
         v.move_cursor(3, 4);
         v.put_cell('B', 0x8F, 3);
       },
       267},
      {"mode 4", [](pc::Video& v) { v.set_mode(4); }, 0},
      {"mode 6, a character",
       [](pc::Video& v) {
         v.set_mode(6);
         v.put_cell('A', 1, 1);
       },
       0},
  };
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  host::Settings settings;
  settings.scale = 1;
  auto window = host::make_window_frontend(settings, error);
  ASSERT_NE(window, nullptr) << error;
  EXPECT_FALSE(window->input_fds().empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto machine = pc::Machine::create();
    c.draw(machine->video());
    auto screen = std::make_unique<pc::MachineBlock>();
    machine->copy_block(*screen);
    window->show_screen(*screen);
    host::FrontendEvents events;
    int64_t before = host::monotonic_ms();
    int64_t next = window->take_events_and_redraw(events);
    int64_t after = host::monotonic_ms();
    if (c.period_ms == 0) {
      EXPECT_EQ(next, -1);
    } else {
      EXPECT_GT(next, before);
      EXPECT_LE(next, after + c.period_ms);
      EXPECT_EQ(next % c.period_ms, 0) << next;
    }
    EXPECT_FALSE(events.closed);
  }
}

// WM_DELETE_WINDOW, as a window manager sends it when the user closes the window.
void close_window(const std::string& display, unsigned long window) {
  Display* x = XOpenDisplay(display.c_str());
  ASSERT_NE(x, nullptr);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, window, False, NoEventMask, &event);
  XFlush(x);
  XCloseDisplay(x);
}

TEST_F(WindowTest, ClosingTheWindowEndsTheProgramWithItsOutputFlushed) {
  auto host = start({}, {"text", "out:" + dir / "out.txt", "print:KEPT", "ready:" + dir / "ready"});
  ASSERT_TRUE(wait_for_file(dir / "ready"));
  std::string window = host_window();
  ASSERT_FALSE(window.empty()) << read_text(dir / "host.log");
  EXPECT_EQ(read_text(dir / "out.txt"), "");  // still in the program's block
  close_window(display, std::stoul(window));
  EXPECT_EQ(host->wait(), 0) << read_text(dir / "host.log");
  EXPECT_EQ(read_text(dir / "out.txt"), "KEPT");
}

const char* const kTitle =
    "VEK Practice Course  (Ctrl+Q quit, Alt+Enter full screen, Alt+S screenshot, Alt+Z zoom)\n";

// Ctrl+Q asks in the title; Y ends with status 0 and the output flushed, N or Escape goes back,
// and neither the question nor its answer reaches the program.
TEST_F(WindowTest, CtrlQAsksBeforeItQuits) {
  const struct {
    const char* answer;
    bool quits;
  } cases[] = {{"y", true}, {"n", false}, {"Escape", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    std::remove((dir / "ready").c_str());
    std::remove((dir / "keys").c_str());
    auto host = start({}, {"text", "out:" + dir / "out.txt", "print:KEPT", "ready:" + dir / "ready",
                           "keys:1:" + dir / "keys"});
    ASSERT_TRUE(wait_for_file(dir / "ready"));
    std::string window = host_window();
    ASSERT_FALSE(window.empty()) << read_text(dir / "host.log");
    EXPECT_EQ(xdotool("getwindowname " + window), kTitle);
    xdotool("key ctrl+q");
    EXPECT_TRUE(eventually([&] {
      return xdotool("getwindowname " + window) ==
             "VEK Practice Course  -  Quit the course? (Y/N)\n";
    }));
    xdotool(std::string("key ") + c.answer);
    if (!c.quits) {
      EXPECT_TRUE(eventually([&] { return xdotool("getwindowname " + window) == kTitle; }));
      xdotool("key Return");
    }
    ASSERT_EQ(host->wait(), 0) << read_text(dir / "host.log");
    EXPECT_EQ(read_text(dir / "out.txt"), "KEPT");
    EXPECT_EQ(read_text(dir / "keys"), c.quits ? "<missing>" : "13 ");
  }
}

// Full screen has no title: the quit question stands on the screen itself, in a bar over the
// bottom row; N takes it away and gives the screen back as it was, Y ends with status 0. The
// window has the class the desktop entry names.
TEST_F(WindowTest, FullScreenShowsTheQuitQuestionOnTheScreen) {
  auto host =
      start({"--fullscreen", "--speed=fast"}, {"text", "out:" + dir / "out.txt", "print:KEPT",
                                               "ready:" + dir / "ready", "keys:1:" + dir / "keys"});
  ASSERT_TRUE(wait_for_file(dir / "ready"));
  std::string window = host_window();
  ASSERT_FALSE(window.empty()) << read_text(dir / "host.log");
  EXPECT_EQ(xdotool("search --class '^org\\.example\\.vek_course$'"), window + "\n");
  unsigned long id = std::stoul(window);
  const Geometry screen{0, 0, 1600, 1200};
  ASSERT_TRUE(eventually([&] { return window_geometry(display, id) == screen; }))
      << window_geometry(display, id);
  // The pixels of the screen's own bottom row (the last 48 of the window's 1200), once the
  // picture is drawn for the whole screen and stays.
  auto bottom_row = [&] {
    render::Image now = window_picture(display, id);
    const std::size_t row_bytes = static_cast<std::size_t>(1600) * 48 * 3;
    if (now.width != 1600 || now.height != 1200) return std::vector<uint8_t>();
    return std::vector<uint8_t>(now.rgb.end() - static_cast<std::ptrdiff_t>(row_bytes),
                                now.rgb.end());
  };
  std::vector<uint8_t> before;
  ASSERT_TRUE(eventually([&] {
    before = bottom_row();
    pause_ms(100);
    return !before.empty() && bottom_row() == before;
  }));
  const std::string question = " Quit the course? (Y/N) ";
  ASSERT_FALSE(bottom_row_text(window_picture(display, id)).starts_with(question));

  xdotool("windowfocus --sync " + window);
  xdotool("key ctrl+q");
  std::string shown;
  EXPECT_TRUE(eventually([&] {
    shown = bottom_row_text(window_picture(display, id));
    return shown == question + std::string(80 - question.size(), ' ');
  })) << "the bottom row reads \""
      << shown << "\"";
  xdotool("key n");
  EXPECT_TRUE(eventually([&] { return bottom_row() == before; }))
      << "the bottom row is not the screen's again after N";
  EXPECT_EQ(read_text(dir / "keys"), "<missing>") << "the question's keys reached the program";

  xdotool("key ctrl+q");
  EXPECT_TRUE(eventually(
      [&] { return bottom_row_text(window_picture(display, id)).starts_with(question); }));
  xdotool("key y");
  ASSERT_EQ(host->wait(), 0) << read_text(dir / "host.log");
  EXPECT_EQ(read_text(dir / "out.txt"), "KEPT");
  EXPECT_EQ(read_text(dir / "keys"), "<missing>");
}

// The titles a window is given, read as the X server tells of each change: a title that stands
// only for a while is seen even where a busy machine makes each look at the title slow.
class TitleWatch {
 public:
  TitleWatch(const std::string& display, unsigned long window)
      : display_(XOpenDisplay(display.c_str())), window_(window) {
    if (!display_) return;
    XSelectInput(display_, window_, PropertyChangeMask);
    XSync(display_, False);
  }
  ~TitleWatch() {
    if (display_) XCloseDisplay(display_);
  }
  TitleWatch(const TitleWatch&) = delete;
  TitleWatch& operator=(const TitleWatch&) = delete;

  // Waits until the window is given `title` (or has it); false after `limit_ms`.
  bool wait_for(const std::string& title, int limit_ms = 10000) {
    if (!display_) return false;
    if (title_now() == title) return true;
    const int64_t deadline = host::monotonic_ms() + limit_ms;
    for (;;) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == PropertyNotify && event.xproperty.atom == XA_WM_NAME &&
            title_now() == title)
          return true;
      }
      const int64_t left = deadline - host::monotonic_ms();
      if (left <= 0) return title_now() == title;
      pollfd connection{ConnectionNumber(display_), POLLIN, 0};
      poll(&connection, 1, static_cast<int>(left));
    }
  }

 private:
  Display* display_;
  unsigned long window_;

  std::string title_now() {
    char* name = nullptr;
    std::string title;
    if (XFetchName(display_, window_, &name) && name) title = name;
    if (name) XFree(name);
    return title;
  }
};

TEST_F(WindowTest, TheTitleNamesTheScreenshotForAWhile) {
  std::string shots = dir / "shots";
  ASSERT_EQ(mkdir(shots.c_str(), 0755), 0);
  auto host = start({"--screenshots=" + shots}, {"text", "ready:" + dir / "ready"});
  ASSERT_TRUE(wait_for_file(dir / "ready"));
  std::string window = host_window();
  ASSERT_FALSE(window.empty()) << read_text(dir / "host.log");
  TitleWatch titles(display, std::stoul(window));
  xdotool("key alt+s");
  ASSERT_TRUE(wait_for_file(shots + "/screen-0001-4x3.png"));
  EXPECT_TRUE(titles.wait_for("VEK Practice Course  -  saved " + shots + "/screen-0001.png"));
  EXPECT_TRUE(titles.wait_for(std::string(kTitle, std::strlen(kTitle) - 1)));  // without its \n
  xdotool("key Return");
  EXPECT_EQ(host->wait(), 0) << read_text(dir / "host.log");
}

// The part of an image at x, y of the given size.
render::Image part_of(const render::Image& image, int x, int y, int width, int height) {
  render::Image part;
  part.width = width;
  part.height = height;
  for (int row = y; row < y + height; ++row)
    for (int column = x; column < x + width; ++column) {
      const uint8_t* p = at(image, column, row);
      part.rgb.insert(part.rgb.end(), p, p + 3);
    }
  return part;
}

// Where in `whole` the window's picture shows a part of `width` by `height` dots: the place whose
// dots agree best with the window's pixels at their centres.
std::pair<int, int> place_shown(const render::Image& shown, const render::Image& whole, int width,
                                int height) {
  std::pair<int, int> best{-1, -1};
  int most = -1;
  for (int y = 0; y + height <= whole.height; ++y)
    for (int x = 0; x + width <= whole.width; ++x) {
      int agree = 0;
      for (int sy = 0; sy < 12; ++sy)
        for (int sx = 0; sx < 16; ++sx) {
          int dx = (sx * width + width / 2) / 16, dy = (sy * height + height / 2) / 12;
          int wx = static_cast<int>((dx + 0.5) * shown.width / width);
          int wy = static_cast<int>((dy + 0.5) * shown.height / height);
          agree += std::memcmp(at(shown, wx, wy), at(whole, x + dx, y + dy), 3) == 0;
        }
      if (agree > most) most = agree, best = {x, y};
    }
  return best;
}

// The large view: at 2x the window shows a quarter of the screen that holds the cursor, Alt+Z
// goes on to 3x (still around the cursor), Alt+Up moves the view half its height, and the window
// shows the whole screen again at 1x.
TEST_F(WindowTest, ZoomShowsThePartAroundTheCursorMagnified) {
  std::string shots = dir / "shots";
  ASSERT_EQ(mkdir(shots.c_str(), 0755), 0);
  auto host = start({"--speed=fast", "--scale=3", "--zoom=2", "--screenshots=" + shots},
                    {"text", "move:20:70", "ready:" + dir / "ready"});
  ASSERT_TRUE(wait_for_file(dir / "ready"));
  std::string window = host_window();
  ASSERT_FALSE(window.empty()) << read_text(dir / "host.log");
  struct Step {
    const char* keys;   // before the screenshot
    int width, height;  // the part of the 640x200 screen shown
  };
  const Step steps[] = {
      {"", 320, 100}, {"alt+z", 213, 66}, {"alt+Up", 213, 66}, {"alt+z", 640, 200}};
  std::vector<std::pair<int, int>> places;
  int shot = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.keys);
    if (*step.keys) xdotool(std::string("key ") + step.keys);
    xdotool("key alt+s");
    char name[64];
    std::snprintf(name, sizeof name, "/screen-%04d-4x3.png", ++shot);
    ASSERT_TRUE(wait_for_file(shots + name));
    render::Image shown, whole;
    ASSERT_TRUE(read_png(shots + name, shown));
    ASSERT_TRUE(read_png(shots + "/screen-0001.png", whole));
    EXPECT_EQ(shown.width, 960);
    EXPECT_EQ(shown.height, 720);
    auto [x, y] = place_shown(shown, whole, step.width, step.height);
    places.push_back({x, y});
    expect_scaled_picture(shown, part_of(whole, x, y, step.width, step.height));
    if (shot <= 2) {  // followed: the cursor's cell (dots 560-567, 160-167) is in view
      EXPECT_TRUE(x <= 560 && x + step.width >= 568 && y <= 160 && y + step.height >= 168)
          << "view at " << x << "," << y;
    }
  }
  ASSERT_EQ(places.size(), 4u);
  EXPECT_EQ(places[2].first, places[1].first);
  EXPECT_EQ(places[2].second, std::max(0, places[1].second - 33)) << "up half a view";
  EXPECT_EQ(places[3], (std::pair<int, int>{0, 0}));
  xdotool("key Return");
  ASSERT_EQ(host->wait(), 0) << read_text(dir / "host.log");
}

// A blink redraws only its own cell, which at 2x is somewhere else in the window than at 1x.
TEST_F(WindowTest, ZoomedCursorBlinksInItsOwnCell) {
  auto host = start({"--speed=fast", "--scale=3", "--zoom=2", "--png=" + dir / "whole.png"},
                    {"text", "cursor", "move:20:70", "ready:" + dir / "ready"});
  ASSERT_TRUE(wait_for_file(dir / "ready"));
  std::string window = host_window();
  ASSERT_FALSE(window.empty()) << read_text(dir / "host.log");
  unsigned long id = std::stoul(window);
  render::Image first = window_picture(display, id);
  render::Image changed;
  ASSERT_TRUE(eventually(
      [&] {
        changed = window_picture(display, id);
        return changed.rgb != first.rgb;
      },
      2000))
      << "the cursor blinks";
  xdotool("key Return");
  ASSERT_EQ(host->wait(), 0) << read_text(dir / "host.log");
  render::Image whole;
  ASSERT_TRUE(read_png(dir / "whole.png", whole));
  // The cursor's lines 6 and 7 of the cell at dots 560, 160: 3 and 7.2 window pixels a dot.
  auto [x, y] = place_shown(first, whole, 320, 100);
  int left = (560 - x) * 3, right = (568 - x) * 3;
  int top = static_cast<int>((166 - y) * 7.2), bottom = static_cast<int>((168 - y) * 7.2 + 1);
  int outside = 0, inside = 0;
  for (int wy = 0; wy < first.height; ++wy)
    for (int wx = 0; wx < first.width; ++wx)
      if (std::memcmp(at(first, wx, wy), at(changed, wx, wy), 3) != 0)
        (wx >= left - 1 && wx <= right && wy >= top - 1 && wy <= bottom ? inside : outside)++;
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0) << "view at " << x << "," << y;
}

// High contrast in the window: the probe's blue backgrounds are shown nearly black, and its
// text stands on them at 7:1.
TEST_F(WindowTest, HighContrastColoursAreWhatTheWindowShows) {
  std::string shots = dir / "shots";
  ASSERT_EQ(mkdir(shots.c_str(), 0755), 0);
  auto host = start({"--speed=fast", "--scale=2", "--contrast=high", "--screenshots=" + shots},
                    {"text", "ready:" + dir / "ready"});
  ASSERT_TRUE(wait_for_file(dir / "ready"));
  ASSERT_FALSE(host_window().empty()) << read_text(dir / "host.log");
  xdotool("key alt+s");
  ASSERT_TRUE(wait_for_file(shots + "/screen-0001-4x3.png"));
  xdotool("key Return");
  ASSERT_EQ(host->wait(), 0) << read_text(dir / "host.log");
  render::Image shown;
  ASSERT_TRUE(read_png(shots + "/screen-0001-4x3.png", shown));
  // The first cell: a box corner in yellow on blue (attribute 1Eh).
  render::CellColours expected = render::text_colours(14, 1, render::Contrast::High);
  ASSERT_GE(render::contrast_ratio(expected.ink, expected.paper), 7.0);
  int ink = 0, paper = 0, other = 0;
  for (int y = 0; y < 19; ++y)  // the cell is 8x19 window pixels at 640x480
    for (int x = 0; x < 8; ++x) {
      const uint8_t* p = at(shown, x, y);
      uint32_t rgb = uint32_t{p[0]} << 16 | p[1] << 8 | p[2];
      (rgb == expected.ink ? ink : rgb == expected.paper ? paper : other)++;
    }
  EXPECT_GT(ink, 20);
  EXPECT_GT(paper, 20);
  EXPECT_LT(other, (ink + paper) / 2) << "only blends along the edges";
}

// SDL's ALSA driver with no device to open: one line of the host's own, whatever libasound says.
TEST_F(WindowTest, NoSoundDeviceIsSaidInOneLine) {
  auto host =
      start({"--speed=fast"}, {"text", "tone:440:30", "tone:880:30", "ready:" + dir / "ready"},
            {"SDL_AUDIODRIVER=alsa", "AUDIODEV=course_test_no_such_device"});
  ASSERT_TRUE(wait_for_file(dir / "ready"));
  ASSERT_FALSE(host_window().empty()) << read_text(dir / "host.log");
  xdotool("key Return");
  ASSERT_EQ(host->wait(), 0) << read_text(dir / "host.log");
  EXPECT_EQ(read_text(dir / "host.log"), "pchost: no sound device: tones off\n");
}

}  // namespace
