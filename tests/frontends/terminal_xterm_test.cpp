// The terminal front-end in a real xterm that has sixel graphics (-ti vt340) under a private
// Xvfb: the terminal is asked what it has, and the picture on the X screen agrees with the
// headless rendering of the same screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "frontend_support.h"
#include "libs/render/render.h"
// After the test framework, whose names Xlib's macros (None, Bool) would replace.
#include "tests/support/x_server.h"

namespace {

using namespace frontend_test;

constexpr uint32_t kTerminalBackground = 0x123456;  // no CGA colour: the picture stands out

uint32_t pixel(const render::Image& image, int x, int y) {
  const uint8_t* p = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
  return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}

struct Box {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

// Where `image` (within `within`) shows anything but black and `outside` (the terminal's own
// background): the lit part of the picture.
Box lit_box(const render::Image& image, const Box& within, uint32_t outside) {
  Box box{within.right, within.bottom, within.left - 1, within.top - 1};
  for (int y = within.top; y <= within.bottom; ++y)
    for (int x = within.left; x <= within.right; ++x)
      if (uint32_t c = pixel(image, x, y); c != 0 && c != outside) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
  return box;
}

// The terminal's window: the part of the screen its background colour (its border) frames.
Box window_box(const render::Image& shot) {
  Box box{shot.width, shot.height, -1, -1};
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (pixel(shot, x, y) == kTerminalBackground) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
  return box;
}

// Sixel gives colours in percent: a channel may come back a step or two off.
bool close_colours(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>(a >> shift & 255) - static_cast<int>(b >> shift & 255)) > 4)
      return false;
  return true;
}

// The colour most of a part of an image has.
uint32_t main_colour(const render::Image& image, int x0, int y0, int x1, int y1) {
  std::vector<std::pair<uint32_t, int>> counts;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      uint32_t c = pixel(image, x, y);
      auto found =
          std::find_if(counts.begin(), counts.end(), [c](auto& e) { return e.first == c; });
      if (found == counts.end())
        counts.push_back({c, 1});
      else
        ++found->second;
    }
  return std::max_element(counts.begin(), counts.end(),
                          [](auto& a, auto& b) { return a.second < b.second; })
      ->first;
}

TEST(TerminalXtermTest, SixelPictureAgreesWithTheHeadlessRendering) {
  const std::string& display = XServer::shared().display();
  if (display.empty() || !exists("/usr/bin/xterm")) GTEST_SKIP() << "no Xvfb or xterm";
  ScratchDir dir;
  // The same screen headless, as the window shows it.
  std::ofstream(dir / "keys", std::ios::binary) << "\r";
  Process headless({PROBE_PATH, "--frontend=none", "--keys=" + dir / "keys",
                    "--png=" + dir / "expected.png", "--", "mode4"},
                   {});
  ASSERT_EQ(headless.wait(), 0);
  render::Image expected;
  ASSERT_TRUE(read_png(dir / "expected.png", expected));

  // Drawn at once: at the PC's own pace the screen alone takes four of the seconds the test
  // waits for it.
  std::string command =
      std::string(PROBE_PATH) + " --frontend=terminal --resume=no --speed=fast -- mode4 ready:" +
      shell_quoted(dir / "ready") + " 2>" + shell_quoted(dir / "host.log") + "; sleep 30";
  Process xterm(
      {"/usr/bin/xterm", "-ti", "vt340", "-geometry", "80x25+0+0", "-bg", "#123456", "-fg", "white",
       "+sb", "-bw", "0", "-e", "sh", "-c", command},
      {"DISPLAY=" + display, "TERM=xterm", "LANG=C.UTF-8",
       std::string("LSAN_OPTIONS=print_suppressions=0:suppressions=") + LSAN_SUPPRESSIONS});
  ASSERT_TRUE(wait_for_file(dir / "ready")) << read_text(dir / "host.log");
  render::Image shot;
  Box window, picture;
  const Box whole{0, 0, expected.width - 1, expected.height - 1};
  const Box want = lit_box(expected, whole, 0);
  // The picture is whole once two screenshots in a row agree.
  std::vector<uint8_t> last;
  ASSERT_TRUE(eventually([&] {
    shot = window_picture(display, root_window(display));
    if (shot.width == 0) return false;
    window = window_box(shot);
    if (window.right < 0) return false;
    picture = lit_box(shot, window, kTerminalBackground);
    bool same = shot.rgb == last && picture.width() > 100;
    last = shot.rgb;
    pause_ms(100);
    return same;
  })) << read_text(dir / "host.log");

  // Pixels, not a mosaic of cells: the lit part at the shape it has in the headless picture
  // (within a pixel of the terminal's a PC dot), at 4:3 for the whole picture.
  double scale_x = static_cast<double>(picture.width()) / want.width();
  double scale_y = static_cast<double>(picture.height()) / want.height();
  EXPECT_NEAR(scale_x * expected.width / (scale_y * expected.height), 4.0 / 3.0, 0.05)
      << picture.width() << "x" << picture.height();
  // Cell by cell of the PC's 8x8 cells: the colour that covers most of the cell in the headless
  // picture is the one that covers most of it on the X screen.
  int agree = 0, cells = 0;
  for (int row = 0; row < expected.height / 8; ++row)
    for (int column = 0; column < expected.width / 8; ++column) {
      uint32_t wanted = main_colour(expected, column * 8, row * 8, column * 8 + 8, row * 8 + 8);
      int x0 = picture.left + static_cast<int>((column * 8 - want.left) * scale_x);
      int x1 = picture.left + static_cast<int>((column * 8 + 8 - want.left) * scale_x);
      int y0 = picture.top + static_cast<int>((row * 8 - want.top) * scale_y);
      int y1 = picture.top + static_cast<int>((row * 8 + 8 - want.top) * scale_y);
      if (x0 < window.left || y0 < window.top || x1 > window.right || y1 > window.bottom) {
        ADD_FAILURE() << "cell " << row << "," << column << " is off the terminal";
        continue;
      }
      uint32_t got = main_colour(shot, x0, y0, std::max(x1, x0 + 1), std::max(y1, y0 + 1));
      agree += close_colours(got, wanted);
      ++cells;
    }
  EXPECT_GE(agree * 100, cells * 98) << agree << " of " << cells << " cells agree";
}

}  // namespace
