/*
 * Turns a screen of the PC into lines of text for a terminal, plain or coloured. Both public
 * functions branch on the screen's mode: text modes take characters from render::text_row, and
 * graphics modes take them from the text section of render::dump. The coloured graphics path also
 * renders the screen to an image and picks each cell's colours by counting its dots. Nothing is
 * kept between calls, and each coloured line ends with a reset so that its colours do not run on.
 */
#include "tools/authoring/screen_print.h"

#include <array>
#include <map>
#include <vector>

#include "libs/render/render.h"

namespace authoring {

namespace {

constexpr int kCellDots = 8;

std::string trimmed(std::string row) {
  // In a row of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // row goes.
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// The rows of characters the dump recognises in a graphics screen.
std::vector<std::string> recognised_rows(const pc::MachineBlock& screen) {
  const std::string dump = render::dump(screen);
  std::vector<std::string> rows;
  // The line breaks on both sides keep "text" within a longer line from matching; the marker's 6
  // characters are then skipped.
  std::size_t at = dump.find("\ntext\n");
  if (at == std::string::npos) return rows;
  for (at += 6; at < dump.size();) {
    const std::size_t end = dump.find('\n', at);
    // On a last line without a line break, end is npos and the oversized count is cut by substr.
    rows.push_back(dump.substr(at, end - at));
    at = end == std::string::npos ? dump.size() : end + 1;
  }
  return rows;
}

// The UTF-8 characters of a row, one string each.
std::vector<std::string> characters(const std::string& row) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < row.size();) {
    std::size_t length = 1;
    // Bytes of the form 10xxxxxx continue a character, so the three bytes E2 96 80 become one
    // string.
    while (i + length < row.size() && (static_cast<unsigned char>(row[i + length]) & 0xC0) == 0x80)
      ++length;
    out.push_back(row.substr(i, length));
    i += length;
  }
  return out;
}

// `ground` is 38 for the foreground or 48 for the background: 38 with 0xAA5500 gives
// ESC[38;2;170;85;0m.
std::string colour_sequence(int ground, uint32_t rgb) {
  return "\x1b[" + std::to_string(ground) + ";2;" + std::to_string(rgb >> 16 & 255) + ";" +
         std::to_string(rgb >> 8 & 255) + ";" + std::to_string(rgb & 255) + "m";
}

using Rgb = std::array<uint8_t, 3>;

Rgb pixel(const render::Image& image, int x, int y) {
  // Dots lie row by row, three bytes each; x and y must be inside the image.
  const uint8_t* p = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
  return {p[0], p[1], p[2]};
}

uint32_t packed(const Rgb& rgb) { return rgb[0] << 16 | rgb[1] << 8 | rgb[2]; }

// The colour of a block of dots: the most frequent one other than the background's, if any.
uint32_t block_colour(const render::Image& image, int x0, int y0, int width, int height,
                      uint32_t background) {
  std::map<uint32_t, int> counts;
  for (int y = y0; y < y0 + height; ++y)
    for (int x = x0; x < x0 + width; ++x) ++counts[packed(pixel(image, x, y))];
  uint32_t best = background;
  int most = 0;
  // Colours come in ascending order and only a higher count wins, so a tie goes to the lower
  // number. With 40 background dots, 14 white and 10 red, the answer is white.
  for (const auto& [colour, count] : counts)
    if (colour != background && count > most) best = colour, most = count;
  return best;
}

std::string ansi_text_mode(const pc::MachineBlock& screen) {
  const int columns = pc::mode_columns(screen.mode);
  std::string out;
  for (int row = 0; row < pc::kTextRows; ++row) {
    const std::vector<std::string> shown = characters(render::text_row(screen, row));
    // No attribute byte equals -1, so each row sets its colours anew after the reset that ended
    // the row before.
    int previous = -1;
    for (int column = 0; column < columns; ++column) {
      // A cell is two bytes with the attribute second: row 1, column 0 of 80 columns reads byte
      // 161.
      const int attribute = screen.display[(row * columns + column) * 2 + 1];
      if (attribute != previous) {
        // The leading 0 clears an earlier blink. Attribute 0x9E gives blinking, foreground 14 and
        // background 1.
        out += "\x1b[0";
        out += (attribute & 0x80) ? ";5m" : "m";
        out += colour_sequence(38, render::cga_colour(attribute & 15));
        out += colour_sequence(48, render::cga_colour(attribute >> 4 & 7));
        previous = attribute;
      }
      // Blanks fill up a short row so that the background still reaches the last column.
      out += static_cast<std::size_t>(column) < shown.size() ? shown[column] : " ";
    }
    out += "\x1b[0m\n";
  }
  return out;
}

std::string ansi_graphics_mode(const pc::MachineBlock& screen) {
  const render::Image image = render::render(screen);
  const std::vector<std::string> rows = recognised_rows(screen);
  const int columns = image.width / kCellDots;
  const uint32_t background = render::cga_colour(0);  // dot value 0 in both graphics modes
  std::string out;
  for (int row = 0; row < pc::kTextRows; ++row) {
    const std::vector<std::string> cells = static_cast<std::size_t>(row) < rows.size()
                                               ? characters(rows[row])
                                               : std::vector<std::string>{};
    const int y = row * kCellDots;
    for (int column = 0; column < columns; ++column) {
      const int x = column * kCellDots;
      const std::string cell =
          static_cast<std::size_t>(column) < cells.size() ? cells[column] : "?";
      if (cell != "?") {
        out += colour_sequence(38, block_colour(image, x, y, kCellDots, kCellDots, background));
        out += colour_sequence(48, background) + cell;
      } else {
        out += colour_sequence(38, block_colour(image, x, y, kCellDots, kCellDots / 2, background));
        out += colour_sequence(
            48, block_colour(image, x, y + kCellDots / 2, kCellDots, kCellDots / 2, background));
        out += "\u2580";
      }
    }
    out += "\x1b[0m\n";
  }
  return out;
}

}  // namespace

std::string plain_screen(const pc::MachineBlock& screen) {
  std::string out;
  if (pc::mode_is_graphics(screen.mode)) {
    for (const std::string& row : recognised_rows(screen)) out += trimmed(row) + "\n";
    return out;
  }
  for (int row = 0; row < pc::kTextRows; ++row)
    out += trimmed(render::text_row(screen, row)) + "\n";
  return out;
}

std::string ansi_screen(const pc::MachineBlock& screen) {
  return pc::mode_is_graphics(screen.mode) ? ansi_graphics_mode(screen) : ansi_text_mode(screen);
}

}  // namespace authoring
