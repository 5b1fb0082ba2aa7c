// LOADPC: a stored screen picture into the display memory, in the layout its option letter names.
#include <cstdio>

#include "pixshow/picture.h"
#include "runtime/runtime.h"

namespace course {

namespace {

constexpr std::size_t kPicture = sizeof Runtime::picture;
constexpr std::size_t kOddBank = 8192;
constexpr std::size_t kReadBlock = 512;

// Reads up to `size` bytes from `offset` in the file into the buffer at `at`; short reads are
// fine (what was read is used).
void read_at(Runtime& rt, FILE* file, long offset, std::size_t at, std::size_t size) {
  if (std::fseek(file, offset, SEEK_SET) != 0 || at >= kPicture) return;
  if (size > kPicture - at) size = kPicture - at;
  [[maybe_unused]] std::size_t read = std::fread(rt.picture + at, 1, size, file);
}

void load_compressed(Runtime& rt, FILE* file) {
  uint8_t block[kReadBlock];
  std::size_t filled = 0, got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0)
    filled = pixshow::expand_picture(block, got, rt.picture, filled);
}

// Option M: the whole file into the buffer at an offset; nothing shown. Offsets outside the
// buffer load nothing and the file is cut at the buffer's end.
void load_raw(Runtime& rt, FILE* file, int32_t offset) {
  if (offset < 0 || static_cast<std::size_t>(offset) >= kPicture) return;
  read_at(rt, file, 0, static_cast<std::size_t>(offset), kPicture);
}

// Option V: lines in display order after a 256-byte header, 80 bytes to each bank in turn.
void show_display_order(Runtime& rt) {
  pc::Video& video = rt.video;
  std::size_t used = 0, even = 0, odd = kOddBank;
  while (used < 16128) {
    for (int j = 0; j < 80; ++j) video.put_display_byte(even++, rt.picture[used++], false);
    for (int j = 0; j < 80; ++j) video.put_display_byte(odd++, rt.picture[used++], false);
  }
}

// Option W: a saved region of text rows and byte columns, laid out by the kind of display.
void show_region(Runtime& rt, int top, int left, int bottom, int right) {
  const long width = static_cast<long>(right) - left + 1;
  if (width <= 0 || bottom < top) return;
  std::size_t from = 0;
  // Copies the next `count` buffer bytes to the display from `offset`; false once the buffer is
  // used up. Bytes that would land outside the display memory are dropped.
  auto copy = [&](long offset, long count) {
    for (long j = 0; j < count; ++j, ++from) {
      if (from >= kPicture) return false;
      const long to = offset + j;
      if (to >= 0 && to < static_cast<long>(pc::kDisplayBytes))
        rt.video.put_display_byte(static_cast<uint16_t>(to), rt.picture[from], true);
    }
    return from < kPicture;
  };
  if (rt.display.kind == 'T') {
    const long line = rt.video.current_mode() == 3 ? 160 : 80;
    for (long r = top; r <= bottom; ++r)
      if (!copy(r * line + 2L * left, width * 2)) return;
    return;
  }
  for (long r = top; r <= bottom; ++r)
    for (int k = 0; k < 8; ++k)
      if (!copy(320 * r + 80 * (k / 2) + left + (k % 2 ? kOddBank : 0), width)) return;
}

char option_letter(Runtime& rt, int k) {
  const char* field = rt.args.field(k);
  return field != nullptr ? field[0] : '\0';
}

}  // namespace

int LOADPC(Runtime& rt) {
  namespace field = fields::LOADPC;
  char name[kMaxArgText + 1] = {};
  getstr(rt, field::file, name, sizeof name);
  FILE* file = open_program_file_to_read(rt, name);
  if (file == nullptr) {
    message(rt, "Unable to open %s\n", name);
    return 0;
  }
  // The field after the layout: with C and the default, F replaces the screen; with M, the byte
  // offset; with W, the top row.
  const char option = option_letter(rt, field::layout);
  bool shown = true;
  switch (option) {
    case 'C':
      load_compressed(rt, file);
      pixshow::show_picture(rt.video, rt.picture, option_letter(rt, field::by_layout) == 'F');
      break;
    case 'E':
    case 'e':
      // Both layouts are for an EGA display memory, which this machine does not have.
      message(rt, "\nLOADPC ERROR, option %c needs an EGA display", option);
      shown = false;
      break;
    case 'M':
      load_raw(rt, file, getnum(rt, field::by_layout));
      shown = false;
      break;
    case 'V':
      read_at(rt, file, 256, 0, kPicture);
      show_display_order(rt);
      break;
    case 'W':
      if (rt.display.kind == 'E') {
        message(rt, "\nLOADPC ERROR, option %c needs an EGA display", option);
        shown = false;
        break;
      }
      read_at(rt, file, 0, 0, kPicture);
      {
        const int top = getnum(rt, field::by_layout), left = getnum(rt, field::left),
                  bottom = getnum(rt, field::bottom), right = getnum(rt, field::right);
        show_region(rt, top, left, bottom, right);
      }
      break;
    default:
      read_at(rt, file, 7, 0, kPicture);
      pixshow::show_picture(rt.video, rt.picture, option_letter(rt, field::by_layout) == 'F');
      break;
  }
  std::fclose(file);
  if (shown) pixshow::tell_picture_description(rt.machine, name);
  return 0;
}

}  // namespace course
