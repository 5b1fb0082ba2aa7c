// SHOWTX: a literal, a string variable, a frame or a field of a frame, across or down the screen.
#include <cstring>

#include "runtime/frames/frame_items.h"
#include "runtime/runtime.h"
#include "runtime/screen/text_style.h"

namespace course {

namespace {

// Resolves the item to a text, has it in the frame buffer and writes it cell by cell through
// put_at. The direction field picks the path: show_across obeys line ends and highlight markers,
// while show_down writes them like other characters. The limit leaves one byte of the buffer for
// the terminating zero.
constexpr std::size_t kMaxShown = kFrameTextSize - 1;

// Every shown text passes through the frame text buffer, which keeps it after the statement.
const char* into_frame_buffer(Runtime& rt, const ItemText& item) {
  char* buffer = rt.frames.buffer;
  // A frame's text is used where it stands and its length is not consulted, so it has to end in a
  // zero.
  if (item.kind == ItemKind::Frame) return item.text;
  std::size_t length = item.length < kMaxShown ? item.length : kMaxShown;
  std::memmove(buffer, item.text, length);
  buffer[length] = '\0';
  return buffer;
}

void show_across(Runtime& rt, const char* text, int row, int column, int count,
                 Highlighter highlighter) {
  const char marker = rt.config.highlight_marker;
  int offset = 0;
  for (const char* p = text; *p; ++p) {
    if (*p == '\r') {
      // A return goes down one row and back to the starting column; the line feed is skipped, so a
      // CR LF pair counts once.
      ++row;
      offset = 0;
    } else if (*p == '\n') {
      continue;
    } else if (*p == marker) {
      rt.video.move_cursor(row, column + offset);
      // At the end of the text p[1] is the terminating zero, so a closing marker there still shows
      // its blank.
      if (highlighter.marker(p[1])) put_at(rt, row, column + offset++, ' ', highlighter.normal());
    } else {
      // The offset grows by 1 whatever the count, so later characters overwrite the repeats: "AB"
      // with count 3 at column 5 shows A at 5 and B at 6 to 8.
      put_at(rt, row, column + offset++, static_cast<uint8_t>(*p), highlighter.current(), count);
    }
  }
}

void show_down(Runtime& rt, const char* text, int row, int column, int count, uint8_t attribute) {
  for (int i = 0; text[i]; ++i) {
    for (int j = 0; j < count; ++j) {
      put_at(rt, row + i + j, column, static_cast<uint8_t>(text[i]), attribute);
    }
  }
}

}  // namespace

int SHOWTX(Runtime& rt) {
  namespace field = fields::SHOWTX;
  const StatementArgs& args = rt.args;
  const int row = static_cast<int16_t>(getnum(rt, field::row));
  const int column = static_cast<int16_t>(getnum(rt, field::column));
  const int foreground = static_cast<int16_t>(getnum(rt, field::foreground));
  const int background = static_cast<int16_t>(getnum(rt, field::background));
  const bool across = args.present(field::direction) && args.field(field::direction)[0] == 'H';
  const int count_field = static_cast<int16_t>(getnum(rt, field::count));

  uint8_t normal, highlight;
  if (colour_display(rt)) {
    normal = colour_attribute(background, foreground);
    // The count field doubles as the highlight colour, which is why a frame's count is set to 1
    // below: a 12 there means colour 12, not twelve copies.
    highlight = colour_attribute(background, count_field);
  } else {
    normal = args.present(field::reverse) ? 112 : 7;
    highlight = 112;
  }

  const ItemText item =
      resolve_item(rt, args.present(field::item) ? args.field(field::item) : "\"\"");
  const char* text = into_frame_buffer(rt, item);
  const int count = item.kind == ItemKind::Frame ? 1 : count_field;
  if (across) {
    show_across(rt, text, row, column, count, Highlighter(normal, highlight));
  } else {
    show_down(rt, text, row, column, count, normal);
  }
  return 0;
}

}  // namespace course
