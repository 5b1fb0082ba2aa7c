/*
 * Works out where the PC's picture goes in an output area and scales it to that size.
 * layout_picture gives the centred rectangle and whole-number enlargement factors, and enlarge
 * repeats pixels by such factors. SharpScaler prepares for each output column and row which source
 * pixels it draws on (its taps), then uses these both to draw whole or partial areas and to tell
 * which output a changed part of the source reaches. scale_sharp wraps it for a single picture.
 */
#include "host/window/picture_layout.h"

#include <algorithm>

namespace host {

PictureLayout layout_picture(int output_width, int output_height, int source_width,
                             int source_height, Aspect aspect) {
  PictureLayout layout;
  // The layout goes back with its default values when a size is zero or negative, which also keeps
  // the divisions below from dividing by zero.
  if (output_width <= 0 || output_height <= 0 || source_width <= 0 || source_height <= 0)
    return layout;
  if (aspect == Aspect::Square) {
    // The largest whole factor that fits both ways: 640 by 400 in 1920 by 1080 gives min(3, 2) =
    // 2, a picture of 1280 by 800.
    int factor = std::min(output_width / source_width, output_height / source_height);
    if (factor >= 1) {
      layout.width = source_width * factor;
      layout.height = source_height * factor;
    } else if (output_width * source_height < output_height * source_width) {
      // The output is smaller than the source, so no whole factor fits. The cross-multiplied test
      // finds the side that limits the picture without losing a fraction to division.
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
    // An output wider than 4:3 is filled in height: 1920 by 1080 gives 1440 by 1080, with x = 240.
    layout.height = output_height;
    layout.width = std::max(1, output_height * 4 / 3);
  }
  layout.x = (output_width - layout.width) / 2;
  layout.y = (output_height - layout.height) / 2;
  // Rounded up, so that the enlarged source is never smaller than the rectangle: 1440 over 640
  // gives 3, and 1920 pixels are then reduced to 1440.
  layout.factor_x = std::max(1, (layout.width + source_width - 1) / source_width);
  layout.factor_y = std::max(1, (layout.height + source_height - 1) / source_height);
  return layout;
}

render::Image enlarge(const render::Image& image, int factor_x, int factor_y) {
  render::Image out;
  out.width = image.width * factor_x;
  out.height = image.height * factor_y;
  out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      // Integer division maps a block of factor_x by factor_y output pixels back to the same
      // source pixel.
      const uint8_t* from =
          &image.rgb[(static_cast<std::size_t>(y / factor_y) * image.width + x / factor_x) * 3];
      std::copy(from, from + 3, &out.rgb[(static_cast<std::size_t>(y) * out.width + x) * 3]);
    }
  return out;
}

namespace {

// Sharp scaling along one axis: the output pixel's centre in the image enlarged by `factor`,
// sampled linearly between the two enlarged pixels around it.
template <typename Tap>
std::vector<Tap> axis_taps(int source, int output, int factor) {
  // With source 2, output 3 and factor 2 there are 4 enlarged pixels. Output 0 falls within source
  // pixel 0 and output 2 within source pixel 1, so both stay pure; output 1 lies at position 384,
  // halfway between enlarged pixels 1 and 2, and so takes source pixels 0 and 1 with weight 128.
  std::vector<Tap> taps(static_cast<std::size_t>(std::max(0, output)));
  long enlarged = static_cast<long>(source) * factor;
  for (int i = 0; i < output; ++i) {
    // Position in enlarged pixels, in 1/256: (i + 0.5) * enlarged / output - 0.5.
    long position = ((2L * i + 1) * enlarged * 256 / output - 256) / 2;
    long first = position < 0 ? 0 : position / 256;
    int weight = position < 0 ? 0 : static_cast<int>(position % 256);
    // Both neighbours are held to the last enlarged pixel, so that no tap points past the source's
    // edge.
    long second = std::min(first + 1, enlarged - 1);
    first = std::min(first, enlarged - 1);
    Tap& tap = taps[static_cast<std::size_t>(i)];
    tap.a = static_cast<int>(first / factor);
    tap.b = static_cast<int>(second / factor);
    // Two enlarged pixels from the same source pixel need no blending. Weight 0 also tells the
    // other methods to ignore `b`.
    tap.weight = tap.a == tap.b ? 0 : weight;
  }
  return taps;
}

uint32_t pixel(const render::Image& image, int x, int y) {
  const uint8_t* p = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
  return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}

// `weight` is b's share in 256ths. Each channel is mixed on its own, and adding 128 rounds to
// nearest: 0 and 255 at weight 128 give 32768 >> 8 = 128.
uint32_t blend(uint32_t a, uint32_t b, int weight) {
  if (weight == 0 || a == b) return a;
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    int ca = static_cast<int>(a >> shift & 255), cb = static_cast<int>(b >> shift & 255);
    out |= static_cast<uint32_t>((ca * (256 - weight) + cb * weight + 128) >> 8) << shift;
  }
  return out;
}

}  // namespace

SharpScaler::SharpScaler(int source_width, int source_height, int width, int height)
    : source_width_(source_width) {
  // Leaves the taps empty, which scale_area takes as nothing to draw.
  if (source_width <= 0 || source_height <= 0 || width <= 0 || height <= 0) return;
  columns_ =
      axis_taps<Tap>(source_width, width, std::max(1, (width + source_width - 1) / source_width));
  rows_ = axis_taps<Tap>(source_height, height,
                         std::max(1, (height + source_height - 1) / source_height));
  // Rows are never blended: each output row is one adapter row, the nearest, so that a line one
  // dot high (a fraction's bar, an underline, a graph's axis) stays whole and as dark as drawn.
  for (Tap& tap : rows_) {
    // A weight of 128 or more means the second row is at least as near, so it replaces the first.
    // With the weight then 0, scale_area copies lines instead of mixing them.
    if (tap.weight >= 128) tap.a = tap.b;
    tap.b = tap.a;
    tap.weight = 0;
  }
}

void SharpScaler::scale_rows(const render::Image& image, int first, int last, uint32_t* out,
                             int pitch) const {
  scale_area(image, first, last, 0, width(), out, pitch);
}

// `pitch` counts pixels, not bytes. `out` receives the area's top left pixel after the limits are
// clamped, so a negative first row still puts output row 0 on the first line.
void SharpScaler::scale_area(const render::Image& image, int first_row, int last_row,
                             int first_column, int last_column, uint32_t* out, int pitch) const {
  // Column taps index pixels of the width given at construction, so an image of another width
  // draws nothing. The height is not compared: the image must have all the rows the taps name.
  if (image.width != source_width_ || columns_.empty()) return;
  first_row = std::max(first_row, 0);
  last_row = std::min(last_row, height());
  first_column = std::max(first_column, 0);
  last_column = std::min(last_column, width());
  if (first_column >= last_column) return;
  std::size_t count = static_cast<std::size_t>(last_column - first_column);
  std::vector<uint32_t> upper(count), lower(count);
  // No row has number -1, so the first line is always filled.
  int upper_row = -1, lower_row = -1;
  auto fill = [&](std::vector<uint32_t>& row, int y) {
    for (std::size_t i = 0; i < count; ++i) {
      // Taps are taken by absolute output column, so a partial area gets the same pixels as a full
      // drawing would.
      const Tap& tap = columns_[static_cast<std::size_t>(first_column) + i];
      row[i] = blend(pixel(image, tap.a, y), pixel(image, tap.b, y), tap.weight);
    }
  };
  for (int y = first_row; y < last_row; ++y) {
    const Tap& tap = rows_[static_cast<std::size_t>(y)];
    // Successive output rows often show the same source row; its columns are blended once and the
    // finished line is copied again.
    if (upper_row != tap.a) {
      if (lower_row == tap.a) {
        std::swap(upper, lower);
        std::swap(upper_row, lower_row);
      } else {
        fill(upper, tap.a);
        upper_row = tap.a;
      }
    }
    uint32_t* line = out + static_cast<std::ptrdiff_t>(y - first_row) * pitch;
    if (tap.weight == 0) {
      std::copy(upper.begin(), upper.end(), line);
      continue;
    }
    if (lower_row != tap.b) {
      fill(lower, tap.b);
      lower_row = tap.b;
    }
    for (std::size_t i = 0; i < count; ++i) line[i] = blend(upper[i], lower[i], tap.weight);
  }
}

namespace {

// The output pixels along an axis that adapter pixels [first, last) reach.
template <typename Tap>
void reached(const std::vector<Tap>& taps, int first, int last, int& out_first, int& out_last) {
  // Starting from `size` and 0 means that when nothing is reached the range comes out empty, with
  // its first past its end.
  int size = static_cast<int>(taps.size());
  out_first = size;
  out_last = 0;
  for (int i = 0; i < size; ++i) {
    const Tap& tap = taps[static_cast<std::size_t>(i)];
    // The second tap counts only when it has weight. In the example of 2 pixels scaled to 3,
    // source pixel 1 reaches outputs 1 and 2, so the range is [1, 3).
    if ((tap.a >= first && tap.a < last) || (tap.weight && tap.b >= first && tap.b < last)) {
      out_first = std::min(out_first, i);
      out_last = i + 1;
    }
  }
}

}  // namespace

void SharpScaler::output_rows(int first, int last, int& out_first, int& out_last) const {
  reached(rows_, first, last, out_first, out_last);
}

// Includes output columns that merely blend in a changed source column, so redrawing this range
// leaves no stale edge beside it.
void SharpScaler::output_columns(int first, int last, int& out_first, int& out_last) const {
  reached(columns_, first, last, out_first, out_last);
}

render::Image scale_sharp(const render::Image& image, int width, int height) {
  render::Image out;
  // A size of zero or less on either side gives an empty image.
  if (image.width <= 0 || image.height <= 0 || width <= 0 || height <= 0) return out;
  SharpScaler scaler(image.width, image.height, width, height);
  std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * height);
  scaler.scale_rows(image, 0, height, pixels.data(), width);
  out.width = width;
  out.height = height;
  out.rgb.resize(pixels.size() * 3);
  // Unpacks each 0xRRGGBB value into the three bytes, red first, that render::Image holds.
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    out.rgb[i * 3] = static_cast<uint8_t>(pixels[i] >> 16);
    out.rgb[i * 3 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
    out.rgb[i * 3 + 2] = static_cast<uint8_t>(pixels[i]);
  }
  return out;
}

}  // namespace host
