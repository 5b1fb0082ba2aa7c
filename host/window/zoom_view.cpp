/*
 * Keeps a zoomed window onto a picture and decides which part of it to show. The picture size and
 * zoom fix the view's size, and the follow and move methods shift its corner, which is clamped so
 * the view stays inside the picture. reading_area compares two screens of text to find what newly
 * appeared, in rows and columns; follow_area takes such cell bounds, eight dots to a cell. crop
 * then cuts the view out without changing any state.
 */
#include "host/window/zoom_view.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace host {
namespace {

// The first dot of a view of `view` dots onto `total` that holds dots [first, last), moved from
// `start` no more than needed.
int hold(int start, int first, int last, int view, int total) {
  // With a view of 320 dots on 640 and start 0, holding [400, 408) moves start to 88. The test on
  // `first` comes second, so the beginning wins when the range is wider than the view.
  if (last > start + view) start = last - view;
  if (first < start) start = first;
  return std::clamp(start, 0, std::max(0, total - view));
}

}  // namespace

void ZoomView::set_zoom(int zoom) {
  zoom_ = std::clamp(zoom, 1, kMostZoom);
  fit();
}

void ZoomView::fit() {
  // Division rounds down, so the view never exceeds the picture and the clamps below have valid
  // bounds. At zoom 1 both offsets become 0.
  width_ = picture_width_ / zoom_;
  height_ = picture_height_ / zoom_;
  x_ = std::clamp(x_, 0, picture_width_ - width_);
  y_ = std::clamp(y_, 0, picture_height_ - height_);
}

void ZoomView::set_picture(int width, int height) {
  picture_width_ = std::max(0, width);
  picture_height_ = std::max(0, height);
  fit();
}

void ZoomView::follow(int row, int column) {
  x_ = hold(x_, column * 8, column * 8 + 8, width_, picture_width_);
  y_ = hold(y_, row * 8, row * 8 + 8, height_, picture_height_);
}

namespace {

// Holds dots [first, last) when they fit in the view, else as much of them as fits from `first`
// on with [focus_first, focus_last) in view.
int hold_area(int start, int first, int last, int focus_first, int focus_last, int view,
              int total) {
  if (last - first <= view) return hold(start, first, last, view, total);
  // The old start is dropped here. For an area [0, 640), a view of 320 and focus [400, 408),
  // `from` is 88, just far enough for the focus to end at the view's edge.
  int from = std::max(first, focus_last - view);
  return hold(from, std::min(from, focus_first), std::min(last, from + view), view, total);
}

}  // namespace

void ZoomView::follow_area(int top, int left, int bottom, int right, int focus_row,
                           int focus_column) {
  x_ = hold_area(x_, left * 8, right * 8 + 8, focus_column * 8, focus_column * 8 + 8, width_,
                 picture_width_);
  y_ = hold_area(y_, top * 8, bottom * 8 + 8, focus_row * 8, focus_row * 8 + 8, height_,
                 picture_height_);
}

void ZoomView::move(int across, int down) {
  // Each step is half a view, so successive views overlap; fit() stops the movement at the
  // picture's edges.
  x_ += across * width_ / 2;
  y_ += down * height_ / 2;
  fit();
}

namespace {

// The columns [first, last] of the text around `column` in `row`: words with gaps of less than
// three blanks between them (a line of a menu, an equation), not the next column of text.
std::pair<int, int> text_around(const std::u32string& row, int column) {
  constexpr int kGap = 3;
  const int size = static_cast<int>(row.size());
  // The column may lie past the row's end. An empty row gives {0, 0} without being indexed, as
  // neither loop runs.
  column = std::clamp(column, 0, std::max(size - 1, 0));
  auto blank = [&](int i) { return row[static_cast<std::size_t>(i)] == U' '; };
  int first = column, last = column;
  // A character resets the blank count, so only a run of three ends the text: from column 0 of "ab
  // cd   ef" the result is {0, 5}.
  for (int i = column - 1, blanks = 0; i >= 0 && blanks < kGap; --i) {
    blanks = blank(i) ? blanks + 1 : 0;
    if (!blank(i)) first = i;
  }
  for (int i = column + 1, blanks = 0; i < size && blanks < kGap; ++i) {
    blanks = blank(i) ? blanks + 1 : 0;
    if (!blank(i)) last = i;
  }
  return {first, last};
}

}  // namespace

std::optional<ReadingArea> reading_area(const std::vector<std::u32string>& before,
                                        const std::vector<std::u32string>& now, bool field,
                                        int cursor_row, int cursor_column) {
  int changed_row = -1, changed_column = -1;
  for (int r = 0; r < static_cast<int>(now.size()) && changed_row < 0; ++r) {
    const std::u32string& row = now[static_cast<std::size_t>(r)];
    const std::u32string* was = r < static_cast<int>(before.size()) ? &before[r] : nullptr;
    for (int c = 0; c < static_cast<int>(row.size()); ++c) {
      bool differs = !was || c >= static_cast<int>(was->size()) || (*was)[c] != row[c];
      // Cells that turned blank don't count, so erasing text alone gives no area. Rows or columns
      // absent from `before` count as changed.
      if (differs && row[c] != U' ') {
        changed_row = r;
        changed_column = c;
        break;
      }
    }
  }
  if (changed_row < 0) return std::nullopt;
  ReadingArea area;
  std::tie(area.left, area.right) = text_around(now[changed_row], changed_column);
  area.top = area.bottom = area.focus_row = changed_row;
  // Focus goes to the start of the text, even when the change was in its middle.
  area.focus_column = area.left;
  if (field && cursor_row >= 0 && cursor_row < static_cast<int>(now.size())) {
    auto [left, right] = text_around(now[cursor_row], cursor_column);
    area.top = std::min(area.top, cursor_row);
    area.bottom = std::max(area.bottom, cursor_row);
    area.left = std::min(area.left, left);
    // The cursor's own column is included because it can stand beyond the last character typed.
    area.right = std::max({area.right, right, cursor_column});
  }
  return area;
}

render::Image ZoomView::crop(const render::Image& picture) const {
  // The offsets were computed for the size given to set_picture, so a picture of another size is
  // returned whole.
  if (zoom_ == 1 || width_ <= 0 || height_ <= 0 || picture.width != picture_width_ ||
      picture.height != picture_height_)
    return picture;
  render::Image part;
  part.width = width_;
  part.height = height_;
  part.rgb.resize(static_cast<std::size_t>(width_) * height_ * 3);
  for (int y = 0; y < height_; ++y) {
    // Three bytes per dot: in a picture 640 wide, row 2 and x_ 88 start at byte (1280 + 88) * 3 =
    // 4104.
    auto from =
        picture.rgb.begin() +
        static_cast<std::ptrdiff_t>((static_cast<std::size_t>(y_ + y) * picture.width + x_) * 3);
    std::copy(from, from + width_ * 3,
              part.rgb.begin() + static_cast<std::ptrdiff_t>(y) * width_ * 3);
  }
  return part;
}

}  // namespace host
