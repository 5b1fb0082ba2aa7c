// A picture drawn dot by dot in the CGA display memory layout, written as a .CMP file: the two
// interleaved banks of scan lines, 8 dots a byte in the 640-dot mode or 4 in the 320-dot mode.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "pixshow/picture.h"

class Canvas {
 public:
  // bits_per_dot: 1 for the 640 by 200 mode, 2 for the 320 by 200 mode. Dots at rows from
  // `rows` on are left alone.
  explicit Canvas(int bits_per_dot, int rows = 200)
      : bits_(bits_per_dot),
        width_(640 / bits_per_dot),
        rows_(rows),
        image_(pixshow::kPictureBytes) {}

  void dot(int x, int y, int colour) {
    if (x < 0 || x >= width_ || y < 0 || y >= rows_) return;
    const int per_byte = 8 / bits_;
    uint8_t& byte = image_[(y & 1) * 8192 + (y >> 1) * 80 + x / per_byte];
    const int shift = 8 - bits_ * (x % per_byte + 1), mask = (1 << bits_) - 1;
    byte = static_cast<uint8_t>((byte & ~(mask << shift)) | ((colour & mask) << shift));
  }
  void fill(int x1, int y1, int x2, int y2, int colour) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) dot(x, y, colour);
  }
  void frame(int x1, int y1, int x2, int y2, int thickness, int colour) {
    fill(x1, y1, x2, y1 + thickness - 1, colour);
    fill(x1, y2 - thickness + 1, x2, y2, colour);
    fill(x1, y1, x1 + thickness - 1, y2, colour);
    fill(x2 - thickness + 1, y1, x2, y2, colour);
  }
  // Every `step`-th dot of a row, a dotted line for a step above 1.
  void hline(int x1, int x2, int y, int colour, int step = 1) {
    for (int x = x1; x <= x2; x += step) dot(x, y, colour);
  }
  void line(int x1, int y1, int x2, int y2, int colour) {
    const int steps = std::max({std::abs(x2 - x1), std::abs(y2 - y1), 1});
    for (int i = 0; i <= steps; ++i)
      dot(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps, colour);
  }
  // Text in the adapter's font, each dot a scale by scale square, its top-left dot at (x, y).
  void text(int x, int y, const std::string& s, int colour, int scale = 1) {
    const uint8_t* font = pc::adapter_font();
    for (std::size_t i = 0; i < s.size(); ++i)
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
          if (font[static_cast<uint8_t>(s[i]) * 8 + r] & (0x80 >> c)) {
            const int left = x + (static_cast<int>(i) * 8 + c) * scale, top = y + r * scale;
            fill(left, top, left + scale - 1, top + scale - 1, colour);
          }
  }
  void centred_text(int centre_x, int y, const std::string& s, int colour, int scale = 1) {
    text(centre_x - static_cast<int>(s.size()) * 4 * scale, y, s, colour, scale);
  }

  // Writes the picture's records; false when the file cannot be written.
  bool write_cmp(const char* path) const {
    const std::vector<uint8_t> records = pixshow::compress_picture(image_.data(), image_.size());
    FILE* out = std::fopen(path, "wb");
    if (!out) return false;
    const bool written = std::fwrite(records.data(), 1, records.size(), out) == records.size();
    return std::fclose(out) == 0 && written;
  }

 private:
  int bits_, width_, rows_;
  std::vector<uint8_t> image_;
};

// The main of a picture generator: draws with `draw` and writes the one file named.
template <typename Draw>
int write_picture(int argc, char** argv, const char* program, Canvas canvas, Draw draw) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.CMP\n", program);
    return 2;
  }
  draw(canvas);
  if (!canvas.write_cmp(argv[1])) {
    std::fprintf(stderr, "%s: cannot write %s\n", program, argv[1]);
    return 1;
  }
  return 0;
}
