// CLRSCR, SCREEN, PALETE and PAUSE: clearing, modes, palettes and timed pauses.
#include "runtime/runtime.h"
#include "runtime/screen/text_style.h"

namespace course {

// Passes each statement's number on to the video device or the delay. SCREEN also sets
// display.kind, which CLRSCR, WINDOW and WINTXT test when they choose attributes or a box.
int CLRSCR(Runtime& rt) {
  uint8_t attribute = 0;
  if (rt.display.kind == 'T') {
    attribute =
        colour_display(rt)
            ? colour_attribute(static_cast<int16_t>(getnum(rt, fields::CLRSCR::background)), 0)
            : 7;
  }
  rt.video.blank_region(0, 0, 24, 79, attribute);
  return 0;
}

int SCREEN(Runtime& rt) {
  const int mode = static_cast<int16_t>(getnum(rt, fields::SCREEN::mode));
  rt.display.kind = mode == 4 ? 'M' : mode == 6 ? 'H' : mode > 6 ? 'E' : 'T';
  rt.video.set_mode(mode);
  // A start line with bit 5 set (32) hides the cursor, as in the PC BIOS.
  rt.video.cursor_lines(32, 13);
  return 0;
}

int PALETE(Runtime& rt) {
  rt.video.select_palette(static_cast<int16_t>(getnum(rt, fields::PALETE::palette)));
  return 0;
}

int PAUSE(Runtime& rt) {
  const auto seconds = static_cast<uint32_t>(getnum(rt, fields::PAUSE::seconds));
  // 7 seconds become 700 hundredths; 327 seconds (32700) is the most that 16 bits hold.
  delay_hundredths(rt, static_cast<int16_t>(seconds * 100u));
  return 0;
}

}  // namespace course
