// The large view of the window: a part of the adapter's picture, magnified 2 or 3 times, that
// follows the text cursor and can be moved by hand.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "libs/render/render.h"

namespace host {

class ZoomView {
 public:
  static constexpr int kMostZoom = 3;

  explicit ZoomView(int zoom = 1) { set_zoom(zoom); }
  // 1 shows the whole picture; 2 and 3 a half or a third of each side.
  void set_zoom(int zoom);
  int zoom() const { return zoom_; }
  // The size of the picture viewed; the view stays inside it.
  void set_picture(int width, int height);
  // Moves the view, no more than needed, to hold the character cell (8 by 8 dots) at `row`,
  // `column`.
  void follow(int row, int column);
  // Moves the view, no more than needed, to hold the cells of rows [top, bottom] and columns
  // [left, right]; where they do not fit, as much of them as fits from their top left, with the
  // cell at `focus_row`, `focus_column` always in view.
  void follow_area(int top, int left, int bottom, int right, int focus_row, int focus_column);
  // Moves the view by `across` and `down` halves of its size, inside the picture.
  void move(int across, int down);
  // The part of `picture` in view (the picture itself at zoom 1).
  render::Image crop(const render::Image& picture) const;
  // The view's place in the picture, in dots.
  int x() const { return x_; }
  int y() const { return y_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int zoom_ = 1;
  int picture_width_ = 0, picture_height_ = 0;
  int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  void fit();
};

// Where the view goes at a wait for a key: the first text (in reading order) that differs from
// the last wait's, its whole line of words (gaps under three blanks), with the input line when
// a field waits; the focus is the changed line's start. nullopt when no text changed.
struct ReadingArea {
  int top = 0, left = 0, bottom = 0, right = 0;
  int focus_row = 0, focus_column = 0;
};
std::optional<ReadingArea> reading_area(const std::vector<std::u32string>& before,
                                        const std::vector<std::u32string>& now, bool field,
                                        int cursor_row, int cursor_column);

}  // namespace host
