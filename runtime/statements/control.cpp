// Small statements compiled in place or beside the content's control flow: CURSOR, the value that
// selects the routine or label of ONCALL and ONGOTO, and KEYTRAP's key slot.
#include "runtime/runtime.h"

namespace course {

void inline_CURSOR(Runtime& rt) {
  if (getnum(rt, fields::CURSOR::shown) == 0) {
    rt.video.cursor_lines(32, 13);
  } else {
    rt.video.cursor_lines(7, rt.cursor_end);
  }
}

int ONCALL_value(Runtime& rt) { return static_cast<int16_t>(getnum(rt, fields::ONCALL::selector)); }

int ONGOTO_value(Runtime& rt) { return static_cast<int16_t>(getnum(rt, fields::ONGOTO::selector)); }

// F1 to F10 have the scan codes 59 to 68; slot n - 1 holds the code of Fn.
void KEYTRAP(Runtime& rt, int key) {
  if (key < 1 || key > 10) return;
  rt.traps.slot[key - 1] = static_cast<int16_t>(58 + key);
}

}  // namespace course
