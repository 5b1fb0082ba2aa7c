// Text a program drew as dots in a graphics mode, as the runtime told it (GRTEXT's small font, a
// raised or lowered digit, a figure's letter), kept while its dots still show: what the screen's
// cells alone cannot give a reader.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "pc/pc.h"

namespace host {

struct DrawnText {
  std::string text;  // the PC's bytes; a character whose dots are gone is a blank
  pc::TextPlace place;
};

// The texts told, from the program thread, and shown, from any thread.
class DrawnTexts {
 public:
  // A GraphicsText notice: drawn in colour 0 it takes away what it covers, else it is kept over
  // whatever older text it covers.
  void add(const pc::Notice& notice);
  // The texts `screen` still shows, top to bottom and left to right: drawn in its mode, each
  // character kept while a dot of its colour is lit in its box.
  std::vector<DrawnText> shown(const pc::MachineBlock& screen);
  void clear();

 private:
  std::mutex mutex_;
  std::vector<DrawnText> texts_;
};

// The dot rows and columns one character of `place` covers: [top, top+8) x [left, left+width).
struct DotBox {
  int top = 0, left = 0, width = 0, height = 0;
};
DotBox character_box(const pc::TextPlace& place, int index);

}  // namespace host
