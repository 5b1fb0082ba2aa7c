// The screen's characters as speech reads them.
#include "host/drawn_text.h"
#include "host/speech/speech.h"
#include "libs/cp437_utf8/cp437_utf8.h"
#include "libs/render/render.h"

namespace host::speech {
namespace {

char32_t shifted_digit(char digit, pc::TextShift shift) {
  static constexpr char32_t kRaised[] = {U'⁰', U'¹', U'²', U'³', U'⁴',
                                         U'⁵', U'⁶', U'⁷', U'⁸', U'⁹'};
  static constexpr char32_t kLowered[] = {U'₀', U'₁', U'₂', U'₃', U'₄',
                                          U'₅', U'₆', U'₇', U'₈', U'₉'};
  if (digit < '0' || digit > '9') return pc::cp437_to_unicode(static_cast<uint8_t>(digit));
  return (shift == pc::TextShift::Raised ? kRaised : kLowered)[digit - '0'];
}

// What a drawn text puts in its row: its characters from the cell it begins in, and the cells
// its dots cover (the small font fits two characters in a cell).
struct RowText {
  int first = 0, end = 0;  // cells covered
  std::u32string text;
};

// The drawn texts that are the row's text (a figure's letters are its description's).
std::vector<std::vector<RowText>> row_texts(const std::vector<DrawnText>& drawn, int columns) {
  std::vector<std::vector<RowText>> rows(pc::kTextRows);
  for (const DrawnText& d : drawn) {
    if (d.place.figure_label) continue;
    const int row = d.place.cell_row();
    if (row < 0 || row >= pc::kTextRows) continue;
    const std::size_t first = d.text.find_first_not_of(' ');
    const std::size_t last = d.text.find_last_not_of(' ');
    if (first == std::string::npos) continue;
    RowText text;
    DotBox start = character_box(d.place, static_cast<int>(first));
    DotBox end = character_box(d.place, static_cast<int>(last));
    text.first = start.left / 8;
    text.end = std::min(columns, (end.left + end.width + 7) / 8);
    if (text.first >= columns || text.end <= text.first) continue;
    for (std::size_t i = first; i <= last; ++i) {
      char c = d.text[i];
      text.text += d.place.shift == pc::TextShift::None
                       ? (c == '\0' ? U' ' : pc::cp437_to_unicode(static_cast<uint8_t>(c)))
                       : shifted_digit(c, d.place.shift);
    }
    rows[row].push_back(std::move(text));
  }
  return rows;
}

}  // namespace

TextScreen text_screen(const pc::MachineBlock& block, const std::vector<DrawnText>& drawn) {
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
  std::vector<std::vector<Cell>> recognised;
  for (const std::string& line : render::screen_text(block)) {
    if (static_cast<int>(recognised.size()) == pc::kTextRows) break;
    std::vector<Cell> cells;
    for (char32_t ch : cp437_utf8::utf8_to_utf32(line)) cells.push_back(Cell{ch, 0});
    cells.resize(columns);
    recognised.push_back(std::move(cells));
  }
  recognised.resize(pc::kTextRows, std::vector<Cell>(columns));
  // Drawn text in its place among the recognised cells: a raised or lowered digit's dots reach
  // into the row above or below, whose cell they leave unrecognised.
  std::vector<std::vector<RowText>> texts = row_texts(drawn, columns);
  for (const DrawnText& d : drawn) {
    if (d.place.shift == pc::TextShift::None || d.place.figure_label) continue;
    int next = d.place.cell_row() + (d.place.shift == pc::TextShift::Raised ? -1 : 1);
    int column = d.place.cell_column();
    if (next >= 0 && next < pc::kTextRows && column >= 0 && column < columns &&
        recognised[next][column].character == U'?')
      recognised[next][column].character = U' ';
  }
  for (int row = 0; row < pc::kTextRows; ++row) {
    std::vector<Cell> cells;
    for (int column = 0; column < columns;) {
      const RowText* here = nullptr;
      for (const RowText& t : texts[row])
        if (t.first == column) here = &t;
      if (here == nullptr) {
        cells.push_back(recognised[row][column]);
        ++column;
        continue;
      }
      for (char32_t c : here->text) cells.push_back(Cell{c, 0});
      column = here->end;
    }
    screen.rows.push_back(std::move(cells));
  }
  return screen;
}

}  // namespace host::speech
