// Draws VEK.CMP: the course's title picture for the 320 by 200 four-colour mode with palette 1
// (1 cyan, 2 magenta, 3 white on black), shown by intro for its first seven seconds.
//
//   title_picture OUTPUT.CMP
#include <cstdio>
#include <string>
#include <vector>

#include "pc/pc.h"

namespace {

constexpr int kWidth = 320, kHeight = 200;
constexpr int kCyan = 1, kMagenta = 2, kWhite = 3;

class Canvas {
 public:
  Canvas() : image_(pc::kPictureBytes, 0) {}

  void dot(int x, int y, int colour) {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
    uint8_t& byte = image_[(y & 1) * 8192 + (y >> 1) * 80 + x / 4];
    int shift = 6 - 2 * (x % 4);
    byte = static_cast<uint8_t>((byte & ~(3 << shift)) | (colour << shift));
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
  // Text in the adapter's font, each dot drawn as a scale by scale square, centred on centre_x.
  void text(int centre_x, int y, const std::string& s, int scale, int colour) {
    const uint8_t* font = pc::adapter_font();
    int x0 = centre_x - static_cast<int>(s.size()) * 4 * scale;
    for (std::size_t i = 0; i < s.size(); ++i)
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
          if (font[static_cast<uint8_t>(s[i]) * 8 + r] & (0x80 >> c)) {
            int x = x0 + (static_cast<int>(i) * 8 + c) * scale, top = y + r * scale;
            fill(x, top, x + scale - 1, top + scale - 1, colour);
          }
  }
  const std::vector<uint8_t>& image() const { return image_; }

 private:
  std::vector<uint8_t> image_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: title_picture OUTPUT.CMP\n");
    return 2;
  }
  Canvas canvas;
  canvas.frame(2, 2, kWidth - 3, kHeight - 3, 3, kCyan);
  canvas.frame(8, 8, kWidth - 9, kHeight - 9, 1, kMagenta);

  canvas.text(160, 18, "PRACTICING TO TAKE THE", 1, kWhite);
  // The title in large letters with a magenta shadow.
  canvas.text(163, 39, "VEK", 6, kMagenta);
  canvas.text(160, 36, "VEK", 6, kWhite);
  canvas.text(160, 92, "GENERAL TEST", 2, kCyan);

  // A band of stripes under the title.
  for (int i = 0; i < 6; ++i)
    canvas.fill(24, 116 + 2 * i, kWidth - 25, 116 + 2 * i, i % 2 ? kMagenta : kCyan);

  canvas.text(160, 136, "VERBAL * QUANTITATIVE * ANALYTICAL", 1, kWhite);
  canvas.text(160, 156, "COURSE NO. 4", 1, kMagenta);
  canvas.text(160, 174, "A COMPUTER-BASED PRACTICE COURSE", 1, kCyan);

  std::vector<uint8_t> records = pc::compress_picture(canvas.image().data(), pc::kPictureBytes);
  FILE* out = std::fopen(argv[1], "wb");
  if (!out || std::fwrite(records.data(), 1, records.size(), out) != records.size() ||
      std::fclose(out) != 0) {
    std::fprintf(stderr, "title_picture: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
