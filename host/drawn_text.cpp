#include "host/drawn_text.h"

#include <algorithm>

#include "host/render.h"

namespace host {
namespace {

constexpr std::size_t kMaxTexts = 512;  // a program that never erases cannot grow the list

// Whether a dot drawn in `colour` shows in the box (an exclusive-or colour: any lit dot).
bool lit_in(const pc::MachineBlock& screen, const DotBox& box, uint8_t colour) {
  const int mask = screen.mode == 6 ? 1 : 3;
  const bool exclusive = (colour & 0x80) != 0;
  for (int y = box.top; y < box.top + box.height; ++y)
    for (int x = box.left; x < box.left + box.width; ++x) {
      int dot = dot_at(screen, y, x);
      if (dot > 0 && (exclusive || dot == (colour & mask))) return true;
    }
  return false;
}

bool overlaps(const DotBox& a, const DotBox& b) {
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
  box.width = place.pitch < 8 ? place.pitch - 1 : 8;
  box.height = place.height;
  return box;
}

namespace {

// The characters of `older` that `newer` is drawn over are gone (a colour 0 text erases them).
void blank_covered(DrawnText& older, const DrawnText& newer) {
  for (std::size_t i = 0; i < older.text.size(); ++i) {
    DotBox box = character_box(older.place, static_cast<int>(i));
    for (std::size_t j = 0; j < newer.text.size(); ++j) {
      if (newer.text[j] == ' ' && newer.place.colour != 0) continue;
      if (overlaps(box, character_box(newer.place, static_cast<int>(j)))) {
        older.text[i] = ' ';
        break;
      }
    }
  }
}

}  // namespace

void DrawnTexts::add(const pc::Notice& notice) {
  if (notice.kind != pc::NoticeKind::GraphicsText || notice.text.empty()) return;
  DrawnText text{notice.text, notice.place};
  std::lock_guard lock(mutex_);
  for (DrawnText& older : texts_)
    if (older.place.mode == text.place.mode) blank_covered(older, text);
  std::erase_if(texts_, [](const DrawnText& t) {
    return t.text.find_first_not_of(' ') == std::string::npos;
  });
  if ((text.place.colour & 0x7f) != 0 && texts_.size() < kMaxTexts)
    texts_.push_back(std::move(text));
}

std::vector<DrawnText> DrawnTexts::shown(const pc::MachineBlock& screen) {
  std::lock_guard lock(mutex_);
  std::erase_if(texts_, [&](DrawnText& t) {
    if (t.place.mode != screen.mode) return true;
    for (std::size_t i = 0; i < t.text.size(); ++i)
      if (t.text[i] != ' ' &&
          !lit_in(screen, character_box(t.place, static_cast<int>(i)), t.place.colour))
        t.text[i] = ' ';
    return t.text.find_first_not_of(' ') == std::string::npos;
  });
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
