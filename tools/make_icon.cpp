// make_icon: the desktop icons. A large icon is a screen picture: icons are square, a CGA picture
// is shown at 4:3, so the picture is scaled (area-averaged) to SIZE by 3/4 SIZE and centred on a
// clear square. A small icon, where the picture's text could not be read, is drawn: the title's
// "V" in the CGA's white with its magenta shadow, on a black screen in a cyan frame.
// The screenshots of the course's metadata are screen pictures at 4:3 too, 960 by 720. A maskable
// icon (one a launcher may cut to a circle) has the picture inside the middle 80% circle, on black
// to the edges.
//   make_icon SIZE PICTURE.png ICON.png
//   make_icon --maskable SIZE PICTURE.png ICON.png
//   make_icon --drawn SIZE ICON.png
//   make_icon --screenshot PICTURE.png SCREENSHOT.png
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool write_icon(int width, int height, const std::vector<png_byte>& icon, const char* path) {
  png_image out{};
  out.version = PNG_IMAGE_VERSION;
  out.width = static_cast<png_uint_32>(width);
  out.height = static_cast<png_uint_32>(height);
  out.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&out, path, 0, icon.data(), 0, nullptr)) {
    std::fprintf(stderr, "make_icon: cannot write %s: %s\n", path, out.message);
    std::remove(path);
    return false;
  }
  return true;
}

struct Colour {
  double r, g, b;
};
constexpr Colour kBlack{0, 0, 0}, kCyan{0x55, 0xFF, 0xFF}, kMagenta{0xFF, 0x55, 0xFF},
    kWhite{0xFF, 0xFF, 0xFF};

// Distance from (x, y) to the segment (ax, ay)-(bx, by).
double segment_distance(double x, double y, double ax, double ay, double bx, double by) {
  double dx = bx - ax, dy = by - ay;
  double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(x - ax - t * dx, y - ay - t * dy);
}

bool in_v(double x, double y) {
  constexpr double kHalfStroke = 0.085;
  return y >= 0.2 && y <= 0.8 &&
         (segment_distance(x, y, 0.27, 0.2, 0.5, 0.78) < kHalfStroke ||
          segment_distance(x, y, 0.73, 0.2, 0.5, 0.78) < kHalfStroke);
}

// The colour at (x, y) of the unit square, and whether anything is there.
bool drawn_at(double x, double y, Colour& colour) {
  constexpr double kCorner = 0.16, kFrame = 0.075;
  double cx = std::clamp(x, kCorner, 1 - kCorner), cy = std::clamp(y, kCorner, 1 - kCorner);
  double outside = std::hypot(x - cx, y - cy) - kCorner;  // < 0 inside the rounded square
  if (outside > 0) return false;
  double edge = std::min({x, y, 1 - x, 1 - y});
  if (outside > -kFrame && edge < kCorner + kFrame) {
    colour = kCyan;
  } else if (in_v(x, y)) {
    colour = kWhite;
  } else if (in_v(x - 0.06, y - 0.05)) {
    colour = kMagenta;
  } else {
    colour = kBlack;
  }
  return true;
}

int drawn_icon(int size, const char* path) {
  constexpr int kSamples = 8;  // per pixel and axis, for smooth edges
  std::vector<png_byte> icon(static_cast<std::size_t>(size) * size * 4, 0);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double sum[3] = {0, 0, 0};
      int covered = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          Colour colour{};
          if (!drawn_at((x + (sx + 0.5) / kSamples) / size, (y + (sy + 0.5) / kSamples) / size,
                        colour))
            continue;
          sum[0] += colour.r, sum[1] += colour.g, sum[2] += colour.b;
          ++covered;
        }
      png_byte* q = &icon[(static_cast<std::size_t>(y) * size + x) * 4];
      if (covered == 0) continue;
      for (int c = 0; c < 3; ++c) q[c] = static_cast<png_byte>(std::lround(sum[c] / covered));
      q[3] = static_cast<png_byte>(covered * 255 / (kSamples * kSamples));
    }
  }
  return write_icon(size, size, icon, path) ? 0 : 1;
}

int icon_size(const char* text) {
  const int size = std::atoi(text);
  if (size < 4 || size > 1024 || size % 2 != 0) {
    std::fprintf(stderr, "make_icon: not an icon size (4 to 1024, even): %s\n", text);
    return 0;
  }
  return size;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<png_byte> rgb;
};

bool read_picture(const char* path, Picture& picture) {
  png_image in{};
  in.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&in, path)) {
    in.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(in.width);
    picture.height = static_cast<int>(in.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(in));
    if (png_image_finish_read(&in, nullptr, picture.rgb.data(), 0, nullptr)) return true;
  }
  std::fprintf(stderr, "make_icon: cannot read %s: %s\n", path, in.message);
  return false;
}

// The picture scaled to `width` by `height` into rows `top` on of `out` (RGBA, `width` across).
// Each pixel averages the picture's area under it, in fixed point (units of 1/width of a picture
// pixel across, 1/height down) so that no rounding drifts.
void scale_into(const Picture& picture, int width, int height, int top,
                std::vector<png_byte>& out) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      long sum[3] = {0, 0, 0}, weight = 0;
      const long x0 = static_cast<long>(x) * picture.width, x1 = x0 + picture.width;
      const long y0 = static_cast<long>(y) * picture.height, y1 = y0 + picture.height;
      for (long py = y0 / height; py * height < y1; ++py) {
        long h = std::min(y1, (py + 1) * height) - std::max(y0, py * height);
        for (long px = x0 / width; px * width < x1; ++px) {
          long w = std::min(x1, (px + 1) * width) - std::max(x0, px * width);
          const png_byte* p = &picture.rgb[(static_cast<std::size_t>(py) * picture.width + px) * 3];
          for (int c = 0; c < 3; ++c) sum[c] += p[c] * w * h;
          weight += w * h;
        }
      }
      png_byte* q = &out[(static_cast<std::size_t>(top + y) * width + x) * 4];
      for (int c = 0; c < 3; ++c) q[c] = static_cast<png_byte>((sum[c] + weight / 2) / weight);
      q[3] = 255;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  Picture picture;
  if (argc == 4 && first == "--drawn") {
    const int size = icon_size(argv[2]);
    return size == 0 ? 2 : drawn_icon(size, argv[3]);
  }
  if (argc == 4 && first == "--screenshot") {
    constexpr int kWidth = 960, kHeight = 720;
    if (!read_picture(argv[2], picture)) return 1;
    std::vector<png_byte> shot(static_cast<std::size_t>(kWidth) * kHeight * 4, 0);
    scale_into(picture, kWidth, kHeight, 0, shot);
    return write_icon(kWidth, kHeight, shot, argv[3]) ? 0 : 1;
  }
  if (argc == 5 && first == "--maskable") {
    const int size = icon_size(argv[2]);
    if (size == 0) return 2;
    if (!read_picture(argv[3], picture)) return 1;
    // The 4:3 picture's corners on a circle of 80% of the side: 64% of the side wide.
    const int width = size * 16 / 25, height = width * 3 / 4;
    std::vector<png_byte> inner(static_cast<std::size_t>(width) * height * 4, 0);
    scale_into(picture, width, height, 0, inner);
    std::vector<png_byte> icon(static_cast<std::size_t>(size) * size * 4, 0);
    for (std::size_t i = 3; i < icon.size(); i += 4) icon[i] = 255;
    const int left = (size - width) / 2, top = (size - height) / 2;
    for (int y = 0; y < height; ++y)
      std::copy_n(&inner[static_cast<std::size_t>(y) * width * 4], width * 4,
                  &icon[(static_cast<std::size_t>(top + y) * size + left) * 4]);
    return write_icon(size, size, icon, argv[4]) ? 0 : 1;
  }
  if (argc != 4) {
    std::fputs(
        "usage: make_icon SIZE PICTURE.png ICON.png | make_icon --maskable SIZE PICTURE.png "
        "ICON.png |\n"
        "       make_icon --drawn SIZE ICON.png |\n"
        "       make_icon --screenshot PICTURE.png SCREENSHOT.png\n",
        stderr);
    return 2;
  }
  const int size = icon_size(argv[1]);
  if (size == 0) return 2;
  if (!read_picture(argv[2], picture)) return 1;
  std::vector<png_byte> icon(static_cast<std::size_t>(size) * size * 4, 0);
  const int height = size * 3 / 4;
  scale_into(picture, size, height, (size - height) / 2, icon);
  return write_icon(size, size, icon, argv[3]) ? 0 : 1;
}
