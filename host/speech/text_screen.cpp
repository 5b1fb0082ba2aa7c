// The screen's characters as speech reads them.
#include <sstream>

#include "host/render.h"
#include "host/speech/speech.h"

namespace host::speech {
namespace {

std::u32string decode_utf8(const std::string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length && i + k < text.size(); ++k)
      c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out += c;
    i += length;
  }
  return out;
}

}  // namespace

TextScreen text_screen(const pc::MachineBlock& block) {
  TextScreen screen;
  screen.cursor_row = block.cursor_row;
  screen.cursor_shown = (block.cursor_start & 0x20) == 0;
  screen.graphics = pc::mode_is_graphics(block.mode);
  int columns = pc::mode_columns(block.mode);
  if (!screen.graphics) {
    for (int row = 0; row < pc::kTextRows; ++row) {
      std::vector<Cell> cells(columns);
      for (int column = 0; column < columns; ++column) {
        const uint8_t* cell = block.display + (row * columns + column) * 2;
        cells[column] = Cell{cell[0] == 0 ? U' ' : pc::cp437_to_unicode(cell[0]), cell[1]};
      }
      screen.rows.push_back(std::move(cells));
    }
    return screen;
  }
  // The characters the dump recognises on the 8 by 8 cells, after its line "text".
  std::istringstream lines(dump(block));
  std::string line;
  while (std::getline(lines, line) && line != "text") {
  }
  while (std::getline(lines, line) && static_cast<int>(screen.rows.size()) < pc::kTextRows) {
    std::vector<Cell> cells;
    for (char32_t c : decode_utf8(line)) cells.push_back(Cell{c, 0});
    cells.resize(columns);
    screen.rows.push_back(std::move(cells));
  }
  screen.rows.resize(pc::kTextRows, std::vector<Cell>(columns));
  return screen;
}

}  // namespace host::speech
