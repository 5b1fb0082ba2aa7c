// make_icon: the desktop icon from a screen picture. Icons are square, a CGA picture is shown at
// 4:3: the picture is scaled (area-averaged) to SIZE by 3/4 SIZE and centred on a clear square.
// A maskable icon (one a launcher may cut to a circle) has the picture inside the middle 80%
// circle, on black to the edges.
//   make_icon SIZE PICTURE.png ICON.png [maskable]
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const bool maskable = argc == 5 && std::string(argv[4]) == "maskable";
  if (argc != 4 && !maskable) {
    std::fputs("usage: make_icon SIZE PICTURE.png ICON.png [maskable]\n", stderr);
    return 2;
  }
  const int size = std::atoi(argv[1]);
  if (size < 4 || size > 1024 || size % 4 != 0) {
    std::fprintf(stderr, "make_icon: not an icon size (4 to 1024, a multiple of 4): %s\n", argv[1]);
    return 2;
  }
  png_image in{};
  in.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&in, argv[2])) {
    std::fprintf(stderr, "make_icon: cannot read %s: %s\n", argv[2], in.message);
    return 1;
  }
  in.format = PNG_FORMAT_RGB;
  const int width = static_cast<int>(in.width), height = static_cast<int>(in.height);
  std::vector<png_byte> picture(PNG_IMAGE_SIZE(in));
  if (!png_image_finish_read(&in, nullptr, picture.data(), 0, nullptr)) {
    std::fprintf(stderr, "make_icon: cannot read %s: %s\n", argv[2], in.message);
    return 1;
  }

  // A 4:3 picture's corners on a circle of 80% of the side: 64% of the side wide.
  const int out_width = maskable ? size * 16 / 25 : size, left = (size - out_width) / 2;
  const int out_height = out_width * 3 / 4, top = (size - out_height) / 2;
  std::vector<png_byte> icon(static_cast<std::size_t>(size) * size * 4, 0);
  if (maskable)
    for (std::size_t i = 3; i < icon.size(); i += 4) icon[i] = 255;
  // Each icon pixel averages the picture's area under it, in fixed point (units of 1/size of a
  // picture pixel across, 1/out_height down) so that no rounding drifts.
  for (int y = 0; y < out_height; ++y) {
    for (int x = 0; x < out_width; ++x) {
      long sum[3] = {0, 0, 0}, weight = 0;
      const long x0 = static_cast<long>(x) * width, x1 = x0 + width;    // in 1/out_width units
      const long y0 = static_cast<long>(y) * height, y1 = y0 + height;  // in 1/out_height units
      for (long py = y0 / out_height; py * out_height < y1; ++py) {
        long h = std::min(y1, (py + 1) * out_height) - std::max(y0, py * out_height);
        for (long px = x0 / out_width; px * out_width < x1; ++px) {
          long w = std::min(x1, (px + 1) * out_width) - std::max(x0, px * out_width);
          const png_byte* p = &picture[(static_cast<std::size_t>(py) * width + px) * 3];
          for (int c = 0; c < 3; ++c) sum[c] += p[c] * w * h;
          weight += w * h;
        }
      }
      png_byte* q = &icon[(static_cast<std::size_t>(top + y) * size + left + x) * 4];
      for (int c = 0; c < 3; ++c) q[c] = static_cast<png_byte>((sum[c] + weight / 2) / weight);
      q[3] = 255;
    }
  }

  png_image out{};
  out.version = PNG_IMAGE_VERSION;
  out.width = static_cast<png_uint_32>(size);
  out.height = static_cast<png_uint_32>(size);
  out.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&out, argv[3], 0, icon.data(), 0, nullptr)) {
    std::fprintf(stderr, "make_icon: cannot write %s: %s\n", argv[3], out.message);
    std::remove(argv[3]);
    return 1;
  }
  return 0;
}
