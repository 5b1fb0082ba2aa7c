// GETTXT: the text of a frame, or of a field of a frame, into a string variable, lines joined.
#include <cstring>

#include "runtime/frames/frame_items.h"
#include "runtime/runtime.h"

namespace course {

int GETTXT(Runtime& rt) {
  namespace field = fields::GETTXT;
  const StatementArgs& args = rt.args;
  if (!args.present(field::target)) return 0;
  int entry = lookup(rt, args.field(field::target));
  char item[kFrameItemLength + 1] = {};
  if (args.present(field::item)) {
    const char* written = args.field(field::item);
    std::memcpy(item, written, strnlen(written, kFrameItemLength));
  }
  const char* text = rt.frames.buffer + frame_text(rt, item);

  const Symbol* symbol = symbol_at(rt, entry);
  char* target = string_text(rt, entry);
  if (!symbol || !target) return 0;
  const int32_t maximum = symbol->maximum;
  int32_t stored = 0;
  for (; *text && stored < maximum; ++text) {
    if (*text == '\r' || *text == '\n') continue;
    target[stored++] = *text;
  }
  target[stored] = '\0';
  return 0;
}

}  // namespace course
