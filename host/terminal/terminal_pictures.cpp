#include "host/terminal/terminal_pictures.h"

#include <chafa.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

#include "host/frontend.h"

namespace host {
namespace {

std::vector<int> numbers_of(std::string_view parameters) {
  std::vector<int> numbers;
  int value = 0;
  bool digits = false;
  for (char c : parameters) {
    if (c >= '0' && c <= '9') {
      value = std::min(value * 10 + (c - '0'), 1 << 20);
      digits = true;
    } else if (c == ';') {
      numbers.push_back(digits ? value : 0);
      value = 0;
      digits = false;
    }
  }
  numbers.push_back(digits ? value : 0);
  return numbers;
}

}  // namespace

std::vector<uint8_t> cga_numbers(const render::Image& image) {
  std::array<uint32_t, 16> rgb{};
  for (int i = 0; i < 16; ++i) rgb[i] = render::cga_colour(i);
  std::vector<uint8_t> numbers(static_cast<std::size_t>(image.width) * image.height);
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    uint32_t value = static_cast<uint32_t>(image.rgb[i * 3]) << 16 |
                     static_cast<uint32_t>(image.rgb[i * 3 + 1]) << 8 | image.rgb[i * 3 + 2];
    numbers[i] = static_cast<uint8_t>(std::find(rgb.begin(), rgb.end(), value) - rgb.begin()) & 15;
  }
  return numbers;
}

namespace {

// The part of `total` source dots that target dot `at` of `count` stands for; in a reduction at
// least kReach dots around it, so that a sloping line with gaps between its dots still counts.
constexpr int kReach = 4;
void source_span(int at, int count, int total, int& first, int& end) {
  first = static_cast<int>(static_cast<int64_t>(at) * total / count);
  end = std::max(first + 1, static_cast<int>(static_cast<int64_t>(at + 1) * total / count));
  if (total <= count) return;
  while (end - first < kReach && (first > 0 || end < total)) {
    if (end < total) ++end;
    if (end - first < kReach && first > 0) --first;
  }
}

// `image` at `width` by `height`: each pixel takes the colour that covers most of its part of
// the image, colour 0 counting an eighth: a line one dot wide survives a reduction, a dotted grid
// of one dot in four does not.
render::Image scaled(const render::Image& image, int width, int height) {
  render::Image out{width, height,
                    std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 3)};
  if (image.width <= 0 || image.height <= 0) return out;
  std::vector<uint8_t> colour = cga_numbers(image);
  for (int y = 0; y < height; ++y) {
    int y0, y1;
    source_span(y, height, image.height, y0, y1);
    for (int x = 0; x < width; ++x) {
      int x0, x1;
      source_span(x, width, image.width, x0, x1);
      int count[16] = {};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx)
          count[colour[static_cast<std::size_t>(sy) * image.width + sx]] += 8;
      count[0] /= 8;
      uint32_t rgb =
          render::cga_colour(static_cast<int>(std::max_element(count, count + 16) - count));
      uint8_t* pixel = &out.rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      pixel[0] = static_cast<uint8_t>(rgb >> 16);
      pixel[1] = static_cast<uint8_t>(rgb >> 8);
      pixel[2] = static_cast<uint8_t>(rgb);
    }
  }
  return out;
}

struct ChafaFree {
  void operator()(ChafaCanvasConfig* p) const { chafa_canvas_config_unref(p); }
  void operator()(ChafaCanvas* p) const { chafa_canvas_unref(p); }
  void operator()(ChafaSymbolMap* p) const { chafa_symbol_map_unref(p); }
};
template <typename T>
using ChafaPointer = std::unique_ptr<T, ChafaFree>;

// A canvas of `columns` by `rows` cells that has drawn `image` (already at its pixel size).
ChafaPointer<ChafaCanvas> drawn_canvas(const render::Image& image, int columns, int rows,
                                       ChafaPixelMode mode, ChafaSymbolTags tags, int cell_width,
                                       int cell_height) {
  ChafaPointer<ChafaCanvasConfig> config(chafa_canvas_config_new());
  chafa_canvas_config_set_geometry(config.get(), columns, rows);
  chafa_canvas_config_set_cell_geometry(config.get(), cell_width, cell_height);
  chafa_canvas_config_set_pixel_mode(config.get(), mode);
  chafa_canvas_config_set_canvas_mode(config.get(), CHAFA_CANVAS_MODE_TRUECOLOR);
  chafa_canvas_config_set_color_extractor(config.get(), CHAFA_COLOR_EXTRACTOR_MEDIAN);
  chafa_canvas_config_set_dither_mode(config.get(), CHAFA_DITHER_MODE_NONE);
  chafa_canvas_config_set_preprocessing_enabled(config.get(), FALSE);
  chafa_canvas_config_set_work_factor(config.get(), 0.2f);
  if (mode == CHAFA_PIXEL_MODE_SYMBOLS) {
    ChafaPointer<ChafaSymbolMap> symbols(chafa_symbol_map_new());
    chafa_symbol_map_add_by_tags(symbols.get(), tags);
    chafa_canvas_config_set_symbol_map(config.get(), symbols.get());
  }
  ChafaPointer<ChafaCanvas> canvas(chafa_canvas_new(config.get()));
  // Four bytes a pixel: chafa's sixel encoder takes rows of three-byte pixels as if they were
  // padded to four bytes, and shears a picture whose width is no multiple of four.
  std::vector<uint8_t> rgba(static_cast<std::size_t>(image.width) * image.height * 4, 255);
  for (std::size_t i = 0; i < rgba.size() / 4; ++i) std::copy_n(&image.rgb[i * 3], 3, &rgba[i * 4]);
  chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(),
                               image.width, image.height, image.width * 4);
  return canvas;
}

}  // namespace

TerminalAnswer parse_terminal_answer(std::string_view bytes, bool& complete) {
  TerminalAnswer answer;
  complete = false;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] != '\x1b') continue;
    if (bytes[i + 1] == '_') {  // APC: the kitty graphics answer, ended by ST
      std::size_t end = bytes.find("\x1b\\", i + 2);
      if (end == std::string_view::npos) break;
      std::string_view body = bytes.substr(i + 2, end - i - 2);
      if (body.substr(0, 1) == "G" && body.find(";OK") != std::string_view::npos)
        answer.kitty = true;
      i = end + 1;
    } else if (bytes[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
      if (end == bytes.size()) break;
      std::string_view parameters = bytes.substr(i + 2, end - i - 2);
      std::vector<int> numbers = numbers_of(parameters);
      if (bytes[end] == 'c' && parameters.substr(0, 1) == "?") {
        answer.answered = complete = true;
        answer.sixel = std::find(numbers.begin() + 1, numbers.end(), 4) != numbers.end();
      } else if (bytes[end] == 't' && numbers.size() == 3 && numbers[0] == 6) {
        answer.cell_height = std::min(numbers[1], kMostCellHeight);
        answer.cell_width = std::min(numbers[2], kMostCellWidth);
      }
      i = end;
    }
  }
  return answer;
}

TerminalAnswer ask_terminal(int in_fd, int out_fd, int timeout_ms) {
  static constexpr std::string_view kQueries =
      "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"  // kitty graphics
      "\x1b[16t"                                    // the cell's size in pixels
      "\x1b[c";                                     // primary device attributes
  for (std::size_t sent = 0; sent < kQueries.size();) {
    ssize_t n = write(out_fd, kQueries.data() + sent, kQueries.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};
    sent += static_cast<std::size_t>(n);
  }
  std::string bytes;
  bool complete = false;
  TerminalAnswer answer;
  const int64_t deadline = monotonic_ms() + timeout_ms;
  while (!complete && bytes.size() < 4096) {
    int64_t left = deadline - monotonic_ms();
    if (left <= 0) break;
    pollfd input{in_fd, POLLIN, 0};
    int ready = poll(&input, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || !(input.revents & POLLIN)) break;
    char buffer[512];
    ssize_t n = read(in_fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    answer = parse_terminal_answer(bytes, complete);
  }
  return answer;
}

TerminalGraphics choose_graphics(TerminalGraphics wanted, const TerminalAnswer& answer) {
  if (wanted != TerminalGraphics::Auto) return wanted;
  if (answer.kitty) return TerminalGraphics::Kitty;
  if (answer.sixel) return TerminalGraphics::Sixel;
  return TerminalGraphics::Braille;
}

std::vector<MosaicCell> mosaic(const render::Image& image, int columns, int rows,
                               TerminalGraphics kind, bool unicode) {
  std::vector<MosaicCell> cells;
  if (columns <= 0 || rows <= 0) return cells;
  ChafaSymbolTags tags = CHAFA_SYMBOL_TAG_ASCII;
  if (unicode && kind == TerminalGraphics::Braille)
    tags = CHAFA_SYMBOL_TAG_BRAILLE;
  else if (unicode && kind == TerminalGraphics::Sextants)
    tags = static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_SEXTANT | CHAFA_SYMBOL_TAG_HALF);
  else if (unicode)
    tags = static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_HALF |
                                        CHAFA_SYMBOL_TAG_QUAD);
  tags = static_cast<ChafaSymbolTags>(tags | CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID);
  // The picture goes to chafa at the symbols' own grain (2 by 2 for blocks, 2 by 3 for
  // sextants, 2 by 4 for braille), so that each part of a cell is lit by the colour that covers
  // most of it; chafa's own reduction would dim a line one dot wide into the background.
  const int grain = unicode && kind == TerminalGraphics::Braille    ? 4
                    : unicode && kind == TerminalGraphics::Sextants ? 3
                                                                    : 2;
  render::Image reduced = scaled(image, columns * 2, rows * grain);
  const int width = columns * CHAFA_SYMBOL_WIDTH_PIXELS, height = rows * CHAFA_SYMBOL_HEIGHT_PIXELS;
  auto canvas =
      drawn_canvas(scaled(reduced, width, height), columns, rows, CHAFA_PIXEL_MODE_SYMBOLS, tags,
                   CHAFA_SYMBOL_WIDTH_PIXELS, CHAFA_SYMBOL_HEIGHT_PIXELS);
  cells.resize(static_cast<std::size_t>(columns) * rows);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x) {
      MosaicCell& cell = cells[static_cast<std::size_t>(y) * columns + x];
      cell.character = chafa_canvas_get_char_at(canvas.get(), x, y);
      gint foreground = 0, background = 0;
      chafa_canvas_get_colors_at(canvas.get(), x, y, &foreground, &background);
      cell.foreground = foreground < 0 ? 0 : static_cast<uint32_t>(foreground) & 0xFFFFFF;
      cell.background = background < 0 ? 0 : static_cast<uint32_t>(background) & 0xFFFFFF;
    }
  return cells;
}

std::string pixel_picture(const render::Image& image, int columns, int rows, int cell_width,
                          int cell_height, TerminalGraphics kind) {
  if (columns <= 0 || rows <= 0 || cell_width <= 0 || cell_height <= 0) return {};
  cell_width = std::min(cell_width, std::max(1, kMostPictureWidth / columns));
  cell_height = std::min(cell_height, std::max(1, kMostPictureHeight / rows));
  ChafaPixelMode mode =
      kind == TerminalGraphics::Kitty ? CHAFA_PIXEL_MODE_KITTY : CHAFA_PIXEL_MODE_SIXELS;
  if (kind == TerminalGraphics::Kitty) {
    // Kitty scales the picture to the cells itself: sent near the PC's own resolution, it is a
    // fraction of the bytes of one at the terminal's.
    cell_width = std::min(cell_width, (image.width + columns - 1) / columns);
    cell_height = std::min(cell_height, (image.height + rows - 1) / rows);
  }
  auto canvas = drawn_canvas(scaled(image, columns * cell_width, rows * cell_height), columns, rows,
                             mode, CHAFA_SYMBOL_TAG_NONE, cell_width, cell_height);
  ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  GString* printed = chafa_canvas_print(canvas.get(), info);
  std::string out(printed->str, printed->len);
  g_string_free(printed, TRUE);
  chafa_term_info_unref(info);
  return out;
}

}  // namespace host
