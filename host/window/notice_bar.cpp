/*
 * Paints a one-line text bar straight into the RGB bytes of a picture, over its bottom 8 dot rows.
 * The text is cut to the width first, then each character's font bits choose between ink and paper
 * for every dot.
 */
#include "host/window/notice_bar.h"

#include <string>

#include "pc/pc.h"

namespace host {
namespace {

constexpr int kCell = 8;
constexpr uint32_t kInk = 0x000000, kPaper = 0xAAAAAA;  // CGA black on light grey

// Does no bounds check: the size test and loop limits in draw_notice_bar keep x and y inside the
// picture.
void put_dot(render::Image& picture, int x, int y, uint32_t colour) {
  uint8_t* dot = &picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3];
  dot[0] = static_cast<uint8_t>(colour >> 16);
  dot[1] = static_cast<uint8_t>(colour >> 8);
  dot[2] = static_cast<uint8_t>(colour);
}

}  // namespace

void draw_notice_bar(render::Image& picture, std::string_view text) {
  const int columns = picture.width / kCell;
  if (text.empty() || columns <= 0 || picture.height < kCell ||
      picture.rgb.size() < static_cast<std::size_t>(picture.width) * picture.height * 3)
    return;
  std::string shown(text);
  // At 640 dots there are 80 columns, so a text of 100 characters becomes "..." and its last 77.
  if (static_cast<int>(shown.size()) > columns)
    shown =
        columns > 3 ? "..." + shown.substr(shown.size() - (columns - 3)) : shown.substr(0, columns);
  const uint8_t* font = pc::adapter_font();
  const int top = picture.height - kCell;
  // Counts up to the width rather than to `columns`, so that a last cell narrower than 8 dots is
  // still painted, as a blank.
  for (int column = 0; column * kCell < picture.width; ++column) {
    unsigned char c = column < static_cast<int>(shown.size()) ? shown[column] : ' ';
    if (c < 0x20 || c > 0x7E) c = '?';
    for (int row = 0; row < kCell; ++row) {
      // The font has 8 bytes a character, top row first, with the leftmost dot in the highest bit.
      const uint8_t bits = font[c * kCell + row];
      for (int dot = 0; dot < kCell && column * kCell + dot < picture.width; ++dot)
        put_dot(picture, column * kCell + dot, top + row, bits & (0x80 >> dot) ? kInk : kPaper);
    }
  }
}

}  // namespace host
