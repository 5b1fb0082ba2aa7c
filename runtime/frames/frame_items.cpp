// Resolving the items of the text statements into the text they name.
#include "runtime/frames/frame_items.h"

#include <cstring>

#include "runtime/runtime.h"

namespace course {

int frame_text(Runtime& rt, const char* item, bool report) {
  if (item[0] == '[') return frame_field(rt, item, report);
  if (is_variable_name(item)) {
    int entry = lookup(rt, item, report);
    if (entry != kNotFound) load_frame(rt, number_value(rt, entry), report);
    return 0;
  }
  // The number is kept as a signed 16-bit value: 40000 would become -25536, which load_frame
  // rejects as negative.
  load_frame(rt, static_cast<int16_t>(decimal_value(item)), report);
  return 0;
}

ItemText resolve_item(Runtime& rt, const char* field) {
  if (field[0] == '"') {
    std::size_t size = std::strlen(field);
    // Drops the first and last characters: "AB" with its quotes has size 4 and gives length 2,
    // while a lone quote gives 0 instead of wrapping below zero.
    return {ItemKind::Literal, field + 1, size >= 2 ? size - 2 : 0};
  }
  if (field[0] != '[' && is_variable_name(field)) {
    int entry = lookup(rt, field);
    if (entry == kNotFound) return {ItemKind::String, "", 0};
    const Symbol* symbol = symbol_at(rt, entry);
    if (symbol->kind == 'S') {
      const char* text = string_text(rt, entry);
      if (!text) return {ItemKind::String, "", 0};
      return {ItemKind::String, text, strnlen(text, static_cast<std::size_t>(symbol->maximum))};
    }
    // Loading overwrites the shared frame buffer, so the returned pointer holds this text only
    // until the next load.
    load_frame(rt, number_value(rt, entry));
    const char* buffer = rt.frames.buffer;
    return {ItemKind::Frame, buffer, std::strlen(buffer)};
  }
  // For a field, frame_field has put a zero byte at its end, so strlen stops there.
  const char* text = rt.frames.buffer + frame_text(rt, field);
  return {ItemKind::Frame, text, std::strlen(text)};
}

}  // namespace course
