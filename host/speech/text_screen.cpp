// The screen's characters as speech reads them.
#include "host/render.h"
#include "host/speech/speech.h"
#include "host/utf8.h"

namespace host::speech {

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
  // The characters recognised on the 8 by 8 cells, as the dump has them.
  for (const std::string& line : screen_text(block)) {
    if (static_cast<int>(screen.rows.size()) == pc::kTextRows) break;
    std::vector<Cell> cells;
    for (std::size_t at = 0, length = 0; at < line.size(); at += length)
      cells.push_back(Cell{next_code_point(line, at, length), 0});
    cells.resize(columns);
    screen.rows.push_back(std::move(cells));
  }
  screen.rows.resize(pc::kTextRows, std::vector<Cell>(columns));
  return screen;
}

}  // namespace host::speech
