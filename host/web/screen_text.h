// The text a screen reader should hear after a wait: the rows of the screen that changed since
// the last time it was asked, as the dump shows them (in graphics modes the characters recognised
// on the cells, a '?' that stands for a cell of a drawing left out). Small on purpose: a richer
// spoken text can take its place.
#pragma once

#include <string>
#include <vector>

#include "pc/pc.h"

namespace host::web {

class ScreenText {
 public:
  // The rows of `screen` that differ from those of the last call, each with its runs of blanks
  // made one, joined by line feeds; rows without a letter or digit (blank, a box's edge, a
  // drawing) are left out ("" when nothing is left).
  std::string changed(const pc::MachineBlock& screen);

 private:
  std::vector<std::string> rows_;
};

// The 25 text rows of a screen, as the dump writes them.
std::vector<std::string> screen_rows(const pc::MachineBlock& screen);

}  // namespace host::web
