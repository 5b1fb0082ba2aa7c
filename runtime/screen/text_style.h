// Attributes and highlighting shared by the text statements, and the one way they write cells.
#pragma once

#include <cstdint>

namespace course {

class Runtime;

// True when the configuration selects a colour display ("C").
bool colour_display(Runtime& rt);

// Background x 16 + foreground, low 8 bits.
uint8_t colour_attribute(int background, int foreground);

// Writes `character` `count` times from (row, column) with `attribute`; the cursor stays there.
void put_at(Runtime& rt, int row, int column, uint8_t character, uint8_t attribute, int count = 1);

// Pairs of highlight markers in shown text switch between the normal and the highlight
// attribute. An opening marker shows as one blank; a closing one too, unless the character after
// it is one of ) * + , - . : ; < = > ?
class Highlighter {
 public:
  Highlighter(uint8_t normal, uint8_t highlight)
      : normal_(normal), highlight_(highlight), current_(normal) {}
  uint8_t normal() const { return normal_; }
  uint8_t current() const { return current_; }
  // A marker followed by `next`: switches the attribute; returns whether one blank is to be
  // written, in the normal attribute.
  bool marker(char next);

 private:
  uint8_t normal_, highlight_, current_;
};

}  // namespace course
