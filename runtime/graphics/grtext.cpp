// GRTEXT: a text in the small 3 by 8 font on half cells (4 dots wide); only lit dots are drawn.
#include "libs/fonts/fonts.h"
#include "runtime/runtime.h"

namespace course {

int GRTEXT(Runtime& rt) {
  namespace field = fields::GRTEXT;
  const int row = static_cast<int16_t>(getnum(rt, field::row));
  const int half_column = static_cast<int16_t>(getnum(rt, field::half_column));
  const auto colour = static_cast<uint8_t>(getnum(rt, field::colour));
  char text[81] = {};
  getstr(rt, field::text, text, sizeof text);

  pc::Video& video = rt.video;
  // Row 2 and half column 5 start at dot row 16, dot column 20.
  const int y = row * 8;
  int x = half_column * 4;
  if (text[0] != '\0') {
    pc::TextPlace place;
    place.dot_row = y;
    place.dot_column = x;
    place.pitch = 4;
    place.mode = static_cast<uint8_t>(video.current_mode());
    place.colour = colour;
    rt.machine.tell_text(text, place);
  }
  for (const char* p = text; *p != '\0'; ++p, x += 4) {
    const auto code = static_cast<unsigned char>(*p);
    // The loop step still adds 4 to x, so a skipped code leaves a blank half cell and the later
    // characters keep their places.
    if (code >= 128) continue;
    const uint8_t* dots = fonts::kSmallFont[code];
    // A glyph is 24 bytes, row by row: r = 2, k = 1 reads byte 7. The fourth dot column is not
    // drawn, which keeps neighbours apart.
    for (int r = 0; r < 8; ++r)
      for (int k = 0; k < 3; ++k)
        if (dots[r * 3 + k] != 0) video.plot_dot(y + r, x + k, colour);
  }
  return 0;
}

}  // namespace course
