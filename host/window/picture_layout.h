// Where the picture goes in the window and how it is scaled: the adapter's pixels are enlarged
// by whole factors (nearest neighbour, so every row stays as thick as its neighbours) and that
// image is fitted to the picture's place, across with linear filtering, which blends only along
// the edges between adapter pixels, and down by the nearest row, never blended, so that a line
// one dot high stays whole. Both steps are folded into one table per axis.
#pragma once

#include <cstdint>
#include <vector>

#include "host/settings.h"
#include "libs/render/render.h"

namespace host {

struct PictureLayout {
  int x = 0, y = 0, width = 0, height = 0;  // the picture's place in the output, in pixels
  int factor_x = 1, factor_y = 1;           // whole enlargement before the fit
};

// The picture of `source_width` x `source_height` adapter pixels in an output of the given size:
// 4:3 fills the largest 4:3 box; square uses the largest whole factor that fits (or shrinks when
// even 1 does not). The picture is centred (letterboxed).
PictureLayout layout_picture(int output_width, int output_height, int source_width,
                             int source_height, Aspect aspect);

// The image enlarged by whole factors (nearest neighbour).
render::Image enlarge(const render::Image& image, int factor_x, int factor_y);

// Scales adapter images of one size to one output size.
class SharpScaler {
 public:
  SharpScaler() = default;
  SharpScaler(int source_width, int source_height, int width, int height);
  int width() const { return static_cast<int>(columns_.size()); }
  int height() const { return static_cast<int>(rows_.size()); }
  // Output rows [first, last) of `image` as 0xRRGGBB pixels, `pitch` pixels a row, row `first`
  // at `out`.
  void scale_rows(const render::Image& image, int first, int last, uint32_t* out, int pitch) const;
  // Output rows [first_row, last_row) by columns [first_column, last_column), the pixel of
  // (first_row, first_column) at `out`.
  void scale_area(const render::Image& image, int first_row, int last_row, int first_column,
                  int last_column, uint32_t* out, int pitch) const;
  // The output rows (columns) that adapter rows (columns) [first, last) reach (for partial
  // redraws).
  void output_rows(int first, int last, int& out_first, int& out_last) const;
  void output_columns(int first, int last, int& out_first, int& out_last) const;

 private:
  struct Tap {
    int a, b;    // the two adapter pixels an output pixel lies between
    int weight;  // of b, in 1/256
  };
  std::vector<Tap> columns_, rows_;
  int source_width_ = 0;
};

// The image at `width` x `height` through the same scaling as the window (the 4:3 screenshot).
render::Image scale_sharp(const render::Image& image, int width, int height);

}  // namespace host
