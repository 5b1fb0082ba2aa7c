// Attributes, highlighting and cell output shared by the text statements.
#include "runtime/screen/text_style.h"

#include "runtime/runtime.h"

namespace course {

// Works out attributes and writes cells for the text statements. Only Highlighter keeps state, so
// one text goes through one instance, in order.
bool colour_display(Runtime& rt) { return rt.config.colour_flag == 'C'; }

uint8_t colour_attribute(int background, int foreground) {
  return static_cast<uint8_t>(background * 16 + foreground);
}

void put_at(Runtime& rt, int row, int column, uint8_t character, uint8_t attribute, int count) {
  pc::Video& video = rt.video;
  video.move_cursor(row, column);
  // A count of 0 or less writes no cell, but the cursor has moved.
  video.put_cell(character, attribute, count > 0 ? count : 0);
}

bool Highlighter::marker(char next) {
  // With equal attributes every marker counts as an opening one.
  if (current_ == normal_) {
    current_ = highlight_;
    return true;
  }
  current_ = normal_;
  bool no_blank = (next >= ')' && next <= '.') || (next >= ':' && next <= '?');
  return !no_blank;
}

}  // namespace course
