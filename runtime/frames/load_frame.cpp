// Reading one numbered frame into the frame text buffer through the index.
#include <cstring>

#include "runtime/runtime.h"

namespace course {

namespace {

constexpr int kIndexRecordSize = 9;
constexpr int kOffsetDigits = 7;
constexpr int kMaxFrameText = kFrameTextSize - 1;

// The offset field of an index record: blanks or tabs, an optional sign, digits. False when the
// field holds no digits.
bool parse_offset(const char* field, long* offset) {
  const char* p = field;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + (*p - '0');
  *offset = negative ? -value : value;
  return true;
}

// The text offset of frame n, or -1 when the index has no usable record for it.
long frame_offset(FILE* index, int32_t n) {
  if (!index || n < 0) return -1;
  if (std::fseek(index, static_cast<long>(n) * kIndexRecordSize, SEEK_SET) != 0) return -1;
  char field[kOffsetDigits + 1] = {};
  if (std::fread(field, 1, kOffsetDigits, index) != kOffsetDigits) return -1;
  long offset = -1;
  if (!parse_offset(field, &offset) || offset < 0) return -1;
  return offset;
}

}  // namespace

int load_frame(Runtime& rt, int32_t n, bool report) {
  FrameStore& frames = rt.frames;
  long offset = frame_offset(frames.index, n);
  if (offset < 0 || !frames.text || std::fseek(frames.text, offset, SEEK_SET) != 0) {
    if (report) message(rt, "\nERROR, FRAME %ld NOT FOUND", static_cast<long>(n));
    return -1;
  }
  const int end = static_cast<unsigned char>(rt.config.frame_end);
  int length = 0;
  for (int c; length < kMaxFrameText && (c = std::fgetc(frames.text)) != EOF && c != end;) {
    frames.buffer[length++] = static_cast<char>(c);
  }
  frames.buffer[length] = '\0';
  return length;
}

}  // namespace course
