/*
 * Keeps a list of the texts drawn in graphics modes and works out which of their characters can
 * still be read on the screen. add() records each new text after blanking the older characters it
 * covers, and shown() then tests what is left against the screen's dots. A lost character becomes
 * a space, and a text with nothing but spaces is dropped. The mutex guards the list in every
 * public method.
 */
#include "host/drawn_text.h"

#include <algorithm>

#include "libs/fonts/fonts.h"
#include "libs/render/render.h"

namespace host {
namespace {

constexpr std::size_t kMaxTexts = 512;  // a program that never erases cannot grow the list

// Whether the small font's character `code` still shows at the box: every dot it lights is lit
// in `colour` (text drawn over it in another shape leaves some dark).
bool small_character_shows(const pc::MachineBlock& screen, const DotBox& box, uint8_t code,
                           uint8_t colour) {
  const int mask = screen.mode == 6 ? 1 : 3;
  const bool exclusive = (colour & 0x80) != 0;
  const uint8_t* dots = fonts::kSmallFont[code & 0x7f];
  // The font holds 8 rows of 3 dots, row after row, so row 2, column 1 is entry 7. Dots the
  // character leaves dark are not tested.
  for (int r = 0; r < 8; ++r)
    for (int k = 0; k < 3; ++k) {
      if (dots[r * 3 + k] == 0) continue;
      int dot = render::dot_at(screen, box.top + r, box.left + k);
      // An exclusive-or colour mixes with what was there before, so the resulting colour is
      // unknown and any lit dot passes. Otherwise the colour is cut to the mode's bits: 5 & 3 is
      // 1.
      if (dot <= 0 || (!exclusive && dot != (colour & mask))) return false;
    }
  return true;
}

// Whether a dot drawn in `colour` shows in the box (an exclusive-or colour: any lit dot).
bool lit_in(const pc::MachineBlock& screen, const DotBox& box, uint8_t colour) {
  const int mask = screen.mode == 6 ? 1 : 3;
  const bool exclusive = (colour & 0x80) != 0;
  for (int y = box.top; y < box.top + box.height; ++y)
    for (int x = box.left; x < box.left + box.width; ++x) {
      int dot = render::dot_at(screen, y, x);
      if (dot > 0 && (exclusive || dot == (colour & mask))) return true;
    }
  return false;
}

bool overlaps(const DotBox& a, const DotBox& b) {
  // Boxes that only touch do not overlap: one at left 0 with width 8 ends before one at left 8.
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
         b.top < a.top + a.height;
}

}  // namespace

DotBox character_box(const pc::TextPlace& place, int index) {
  DotBox box;
  box.top = place.dot_row;
  if (place.shift == pc::TextShift::Raised) box.top -= 5;
  if (place.shift == pc::TextShift::Lowered) box.top += 5;
  box.left = place.dot_column + index * place.pitch;
  // At pitch 4 the fourth column is the gap between characters. With dot_column 10, index 2 starts
  // at 18 and covers columns 18 to 20.
  box.width = place.pitch == 4 ? 3 : std::max(place.pitch, 1);
  box.height = place.height;
  return box;
}

namespace {

// The characters of `older` that `newer` is drawn over are gone (a colour 0 text erases them).
void blank_covered(DrawnText& older, const DrawnText& newer) {
  for (std::size_t i = 0; i < older.text.size(); ++i) {
    DotBox box = character_box(older.place, static_cast<int>(i));
    for (std::size_t j = 0; j < newer.text.size(); ++j) {
      // A space in a coloured text covers nothing; in colour 0 it erases like any other character.
      if (newer.text[j] == ' ' && newer.place.colour != 0) continue;
      if (overlaps(box, character_box(newer.place, static_cast<int>(j)))) {
        // Overwriting with a space, not removing, keeps the index of the later characters, from
        // which their boxes are computed.
        older.text[i] = ' ';
        break;
      }
    }
  }
}

}  // namespace

void DrawnTexts::add(const pc::Notice& notice) {
  if (notice.kind != pc::NoticeKind::GraphicsText) return;
  std::lock_guard lock(mutex_);
  if (notice.text.empty()) {  // blanked cells: the text drawn there is gone
    // Colour 0 is needed here, as blank_covered() would skip a coloured space.
    DrawnText blank{" ", notice.place};
    blank.place.colour = 0;
    blank.place.shift = pc::TextShift::None;
    for (DrawnText& older : texts_) blank_covered(older, blank);
    std::erase_if(texts_, [](const DrawnText& t) {
      return t.text.find_first_not_of(' ') == std::string::npos;
    });
    return;
  }
  DrawnText text{notice.text, notice.place};
  for (DrawnText& older : texts_)
    if (older.place.mode == text.place.mode) blank_covered(older, text);
  std::erase_if(texts_, [](const DrawnText& t) {
    return t.text.find_first_not_of(' ') == std::string::npos;
  });
  // Text whose colour is 0 without the exclusive-or bit has only erased, so it is not stored. When
  // the list is full the new text is left out and the older ones stay.
  if ((text.place.colour & 0x7f) != 0 && texts_.size() < kMaxTexts)
    texts_.push_back(std::move(text));
}

// This also prunes the stored list: a character found missing stays blank in later calls, even if
// its dots light up again, and a text from another mode is dropped.
std::vector<DrawnText> DrawnTexts::shown(const pc::MachineBlock& screen) {
  std::lock_guard lock(mutex_);
  std::erase_if(texts_, [&](DrawnText& t) {
    if (t.place.mode != screen.mode) return true;
    for (std::size_t i = 0; i < t.text.size(); ++i) {
      if (t.text[i] == ' ') continue;
      const DotBox box = character_box(t.place, static_cast<int>(i));
      const auto code = static_cast<uint8_t>(t.text[i]);
      bool shows = t.place.pitch == 4 && code < 128
                       ? small_character_shows(screen, box, code, t.place.colour)
                       : lit_in(screen, box, t.place.colour);
      if (!shows) t.text[i] = ' ';
    }
    return t.text.find_first_not_of(' ') == std::string::npos;
  });
  // Sorting a copy leaves the stored list in drawing order, and the stable sort keeps that order
  // for texts at the same row and column.
  std::vector<DrawnText> out = texts_;
  std::stable_sort(out.begin(), out.end(), [](const DrawnText& a, const DrawnText& b) {
    if (a.place.cell_row() != b.place.cell_row()) return a.place.cell_row() < b.place.cell_row();
    return a.place.dot_column < b.place.dot_column;
  });
  return out;
}

void DrawnTexts::clear() {
  std::lock_guard lock(mutex_);
  texts_.clear();
}

}  // namespace host
