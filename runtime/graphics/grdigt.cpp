// GRDIGT: one glyph of the stroke font, its strokes drawn as lines from an origin in dots, or
// raised (U) or lowered (D) by 5 dots against a text cell.
#include "runtime/runtime.h"

namespace course {

namespace {

// The glyph number: the code of a quoted character, otherwise the field's value; -1 when the
// font has no such glyph.
int glyph_number(Runtime& rt) {
  const char* text = rt.args.field(fields::GRDIGT::glyph);
  int glyph = text != nullptr && text[0] == '"'
                  ? static_cast<unsigned char>(text[1])
                  : static_cast<int16_t>(getnum(rt, fields::GRDIGT::glyph));
  return glyph >= 0 && glyph < 128 ? glyph : -1;
}

// A listener hears a raised or lowered digit as part of its text row (an exponent, an index),
// and is told of a character placed by dots as a figure's label.
void tell_glyph(Runtime& rt, int glyph, int row, int column, char where, int colour) {
  if (!rt.machine.listening()) return;
  const bool shifted = where == 'U' || where == 'D';
  char character = 0;
  if (glyph <= 9) character = static_cast<char>('0' + glyph);
  if (glyph > 32 && glyph < 127) character = static_cast<char>(glyph);
  if (character == 0) return;
  pc::TextPlace place;
  place.dot_row = shifted ? row - (where == 'U' ? -5 : 5) : row;
  place.dot_column = column;
  place.mode = static_cast<uint8_t>(rt.video.current_mode());
  place.colour = static_cast<uint8_t>(colour);
  place.shift = !shifted       ? pc::TextShift::None
                : where == 'U' ? pc::TextShift::Raised
                               : pc::TextShift::Lowered;
  place.figure_label = !shifted;
  rt.machine.tell_text(std::string(1, character), place);
}

}  // namespace

int GRDIGT(Runtime& rt) {
  namespace field = fields::GRDIGT;
  const int colour = static_cast<int16_t>(getnum(rt, field::colour));
  const char* placement = rt.args.field(field::placement);
  const char where = placement != nullptr ? placement[0] : ' ';
  int row = static_cast<int16_t>(getnum(rt, field::row));
  int column = static_cast<int16_t>(getnum(rt, field::column));
  if (where == 'U' || where == 'D') {
    row = row * 8 + (where == 'U' ? -5 : 5);
    column *= 8;
  }
  const int glyph = glyph_number(rt);
  if (glyph < 0) return 0;
  tell_glyph(rt, glyph, row, column, where, colour);
  const StrokeGlyph& strokes = kStrokeFont[glyph];
  for (int s = 0; s < strokes.count && s < 12; ++s) {
    const int16_t* q = strokes.strokes[s];
    draw_line(rt, row + q[0], column + q[1], row + q[2], column + q[3], colour, 0);
  }
  return 0;
}

}  // namespace course
