// Items that name text: literals, string variables, frames and fields of frames. Shared by the
// statements that show or store frame text.
#pragma once

#include <cstddef>

namespace course {

class Runtime;

// The text of an item written as a frame: "[" field "]" frame, a numeric variable holding a
// frame number, or a frame number. Returns its position in the frame text buffer. Missing
// frames and variables are reported unless `report` is false.
int frame_text(Runtime& rt, const char* item, bool report = true);

enum class ItemKind { Literal, String, Frame };

struct ItemText {
  ItemKind kind;
  const char* text;  // not zero-terminated for literals
  std::size_t length;
};

// Any item of SHOWTX and WINTXT: a quoted literal, a string variable, or a frame item. An
// undeclared name (reported) gives an empty string.
ItemText resolve_item(Runtime& rt, const char* field);

}  // namespace course
