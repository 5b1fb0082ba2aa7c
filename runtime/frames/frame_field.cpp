// One field of a frame: the text between the (2f+1)-th and (2f+2)-th "@" of the frame.
#include <cstring>

#include "runtime/runtime.h"

namespace course {

namespace {

// Copies at most kFramePartLength characters of `from` up to `stop` (or the end) into `part`;
// returns where the copied part stopped in `from`.
const char* copy_part(const char* from, char stop, char (&part)[kFramePartLength + 1]) {
  std::size_t length = 0;
  while (from[length] && from[length] != stop) ++length;
  std::size_t kept = length < kFramePartLength ? length : kFramePartLength;
  std::memcpy(part, from, kept);
  part[kept] = '\0';
  return from + length;
}

int32_t part_value(Runtime& rt, const char* part, bool report) {
  if (is_variable_name(part)) return number_value(rt, lookup(rt, part, report));
  return static_cast<int16_t>(decimal_value(part));
}

}  // namespace

int frame_field(Runtime& rt, const char* item, bool report) {
  FrameStore& frames = rt.frames;
  const int empty = kFrameTextSize - 1;  // always a zero byte
  if (*item == '[') ++item;
  char field_part[kFramePartLength + 1];
  char frame_part[kFramePartLength + 1];
  const char* close = copy_part(item, ']', field_part);
  if (*close != ']') return empty;
  copy_part(close + 1, '\0', frame_part);

  int field = static_cast<int16_t>(part_value(rt, field_part, report));
  int32_t frame = part_value(rt, frame_part, report);
  load_frame(rt, frame, report);

  char* text = frames.buffer;
  text[empty] = '\0';
  int start = 0;
  if (field < 0) {
    start = static_cast<int>(std::strlen(text));
  } else {
    long to_pass = 2L * field + 1;
    while (to_pass > 0 && text[start]) {
      if (text[start++] == '@') --to_pass;
    }
  }
  int end = start;
  while (text[end] && text[end] != '@') ++end;
  text[end] = '\0';
  return start;
}

}  // namespace course
