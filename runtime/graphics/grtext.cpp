// GRTEXT: a text in the small 3 by 8 font on half cells (4 dots wide); only lit dots are drawn.
#include "runtime/runtime.h"

namespace course {

int GRTEXT() {
  const int row = static_cast<int16_t>(getnum(0));
  const int half_column = static_cast<int16_t>(getnum(1));
  const auto colour = static_cast<uint8_t>(getnum(2));
  char text[81] = {};
  getstr(3, text, sizeof text);

  pc::Video& video = Runtime::current().video;
  const int y = row * 8;
  int x = half_column * 4;
  for (const char* p = text; *p != '\0'; ++p, x += 4) {
    const auto code = static_cast<unsigned char>(*p);
    if (code >= 128) continue;
    const uint8_t* dots = kSmallFont[code];
    for (int r = 0; r < 8; ++r)
      for (int k = 0; k < 3; ++k)
        if (dots[r * 3 + k] != 0) video.plot_dot(y + r, x + k, colour);
  }
  return 0;
}

}  // namespace course
