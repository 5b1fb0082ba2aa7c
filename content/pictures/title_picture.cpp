// Draws VEK.CMP: the course's title picture for the 320 by 200 four-colour mode with palette 1
// (1 cyan, 2 magenta, 3 white on black), shown by intro for its first seven seconds.
//
//   title_picture OUTPUT.CMP
#include "content/pictures/canvas.h"

namespace {
constexpr int kCyan = 1, kMagenta = 2, kWhite = 3;
}  // namespace

int main(int argc, char** argv) {
  return write_picture(argc, argv, "title_picture", Canvas(2), [](Canvas& canvas) {
    canvas.frame(2, 2, 320 - 3, 200 - 3, 3, kCyan);
    canvas.frame(8, 8, 320 - 9, 200 - 9, 1, kMagenta);

    canvas.centred_text(160, 18, "PRACTICING TO TAKE THE", kWhite, 1);
    // The title in large letters with a magenta shadow.
    canvas.centred_text(163, 39, "VEK", kMagenta, 6);
    canvas.centred_text(160, 36, "VEK", kWhite, 6);
    canvas.centred_text(160, 92, "GENERAL TEST", kCyan, 2);

    // A band of stripes under the title.
    for (int i = 0; i < 6; ++i)
      canvas.fill(24, 116 + 2 * i, 320 - 25, 116 + 2 * i, i % 2 ? kMagenta : kCyan);

    canvas.centred_text(160, 136, "VERBAL * QUANTITATIVE * ANALYTICAL", kWhite, 1);
    canvas.centred_text(160, 156, "COURSE NO. 4", kMagenta, 1);
    canvas.centred_text(160, 174, "A COMPUTER-BASED PRACTICE COURSE", kCyan, 1);
  });
}
