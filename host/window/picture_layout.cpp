#include "host/window/picture_layout.h"

#include <algorithm>

namespace host {

PictureLayout layout_picture(int output_width, int output_height, int source_width,
                             int source_height, Aspect aspect) {
  PictureLayout layout;
  if (output_width <= 0 || output_height <= 0 || source_width <= 0 || source_height <= 0)
    return layout;
  if (aspect == Aspect::Square) {
    int factor = std::min(output_width / source_width, output_height / source_height);
    if (factor >= 1) {
      layout.width = source_width * factor;
      layout.height = source_height * factor;
    } else if (output_width * source_height < output_height * source_width) {
      layout.width = output_width;
      layout.height = std::max(1, output_width * source_height / source_width);
    } else {
      layout.height = output_height;
      layout.width = std::max(1, output_height * source_width / source_height);
    }
  } else if (output_width * 3 <= output_height * 4) {
    layout.width = output_width;
    layout.height = std::max(1, output_width * 3 / 4);
  } else {
    layout.height = output_height;
    layout.width = std::max(1, output_height * 4 / 3);
  }
  layout.x = (output_width - layout.width) / 2;
  layout.y = (output_height - layout.height) / 2;
  layout.factor_x = std::max(1, (layout.width + source_width - 1) / source_width);
  layout.factor_y = std::max(1, (layout.height + source_height - 1) / source_height);
  return layout;
}

Image enlarge(const Image& image, int factor_x, int factor_y) {
  Image out;
  out.width = image.width * factor_x;
  out.height = image.height * factor_y;
  out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const uint8_t* from =
          &image.rgb[(static_cast<std::size_t>(y / factor_y) * image.width + x / factor_x) * 3];
      std::copy(from, from + 3, &out.rgb[(static_cast<std::size_t>(y) * out.width + x) * 3]);
    }
  return out;
}

Image scale_sharp(const Image& image, int width, int height) {
  Image out;
  if (image.width <= 0 || image.height <= 0 || width <= 0 || height <= 0) return out;
  out.width = width;
  out.height = height;
  out.rgb.resize(static_cast<std::size_t>(width) * height * 3);
  // Each output pixel averages the source pixels under it, weighted by the overlap (in 1/width
  // and 1/height units of the source so that the arithmetic stays in integers).
  for (int y = 0; y < height; ++y) {
    long top = static_cast<long>(y) * image.height, bottom = top + image.height;  // x height
    for (int x = 0; x < width; ++x) {
      long left = static_cast<long>(x) * image.width, right = left + image.width;  // x width
      long sum[3] = {0, 0, 0}, total = 0;
      for (long sy = top / height; sy * height < bottom && sy < image.height; ++sy) {
        long wy = std::min(bottom, (sy + 1) * height) - std::max(top, sy * height);
        for (long sx = left / width; sx * width < right && sx < image.width; ++sx) {
          long wx = std::min(right, (sx + 1) * width) - std::max(left, sx * width);
          const uint8_t* p = &image.rgb[(static_cast<std::size_t>(sy) * image.width + sx) * 3];
          for (int c = 0; c < 3; ++c) sum[c] += p[c] * wx * wy;
          total += wx * wy;
        }
      }
      uint8_t* q = &out.rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      for (int c = 0; c < 3; ++c) q[c] = static_cast<uint8_t>((sum[c] + total / 2) / total);
    }
  }
  return out;
}

}  // namespace host
