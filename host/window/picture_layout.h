// Where the picture goes in the window and how it is scaled: the adapter's pixels are first
// enlarged by whole factors (nearest neighbour, so every row stays as thick as its neighbours)
// and that image is then fitted to the picture's place with smooth filtering, which only blends
// along the edges between adapter pixels.
#pragma once

#include "host/render.h"
#include "host/settings.h"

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
Image enlarge(const Image& image, int factor_x, int factor_y);

// The image at `width` x `height`, each new pixel the average of the adapter pixels under it, so
// that edges blend over at most one pixel as in the window: the 4:3 screenshot.
Image scale_sharp(const Image& image, int width, int height);

}  // namespace host
