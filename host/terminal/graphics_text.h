// Text in a graphics screen: what the adapter font and GRTEXT's small font put on whole cells,
// found cell by cell, so that a mosaic of the picture can show it as characters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/pc.h"

namespace host {

// Characters of one colour along a character row, at most one empty cell apart.
struct TextRun {
  int row = 0;                        // character row, 0-24 (the nearest, for text off the cells)
  int first_cell = 0, last_cell = 0;  // the character cells it covers
  int x = 0;                          // dot column where its first character starts
  std::u32string text;                // no blanks at either end
  int colour = 0;                     // CGA colour 1-15 on colour 0
  int y = 0;                          // dot row where its characters' boxes start
  int end_x = 0;                      // one past the last dot column of its last character
};

// The text runs of a graphics screen, row by row, left to right. `dots` holds the screen's dots
// as CGA colour numbers, `width` (320 or 640) by 200. Text on whole cells comes in both fonts;
// text the adapter font put at any other dot (a picture's titles and axis labels) is found where
// each character's box stands clear of other dots above, below and to its left, and a run of it
// ends clear on its right too; then its row is the character row nearest its top.
std::vector<TextRun> find_text(const pc::MachineBlock& block, const std::vector<uint8_t>& dots,
                               int width);

}  // namespace host
