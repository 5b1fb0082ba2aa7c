// Compressed screen pictures (.CMP): expanding, compressing and showing them, and telling a
// listener what they show.
#include "pixshow/picture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace pixshow {

std::size_t expand_picture(const uint8_t* data, std::size_t size, uint8_t* image,
                           std::size_t filled) {
  for (std::size_t at = 0; at + 1 < size && filled < kPictureBytes; at += 2) {
    // Read as signed, count bytes 0x80 to 0xFF turn negative and are skipped like 0, so one record
    // fills at most 127 bytes.
    const auto count = static_cast<int8_t>(data[at + 1]);
    if (count <= 0) continue;
    // The loop condition keeps filled below kPictureBytes, so this subtraction cannot wrap and
    // memset stays inside the image.
    const std::size_t run = std::min<std::size_t>(count, kPictureBytes - filled);
    std::memset(image + filled, data[at], run);
    filled += run;
  }
  return filled;
}

std::vector<uint8_t> compress_picture(const uint8_t* image, std::size_t size) {
  std::vector<uint8_t> records;
  for (std::size_t at = 0; at < size;) {
    // A run stops at 127, the largest count expand_picture takes as positive: 300 equal bytes
    // become records of 127, 127 and 46.
    std::size_t run = 1;
    while (run < 127 && at + run < size && image[at + run] == image[at]) ++run;
    records.push_back(image[at]);
    records.push_back(static_cast<uint8_t>(run));
    at += run;
  }
  return records;
}

void show_picture(pc::Video& video, const uint8_t* image, bool replace) {
  if (replace) {
    for (std::size_t i = 0; i < kPictureBytes; ++i)
      video.put_display_byte(static_cast<uint16_t>(i), image[i], true);
    return;
  }
  // Each bank shows 100 lines of 80 bytes; the 192 bytes after them are left untouched. Writing
  // both banks in step fills the screen from the top down, each even line together with the odd
  // line below it.
  constexpr std::size_t kBankBytes = 8000, kOddBank = 8192;
  for (std::size_t i = 0; i < kBankBytes; ++i) {
    video.put_display_byte(static_cast<uint16_t>(i), image[i], false);
    video.put_display_byte(static_cast<uint16_t>(kOddBank + i), image[kOddBank + i], false);
  }
}

namespace {

// The DOS name of a picture's description: its extension (in its last name part) made .TXT.
std::string description_name(const std::string& picture_name) {
  // A dot before the last separator belongs to a directory: "B:PIC.CMP" gives "B:PIC.TXT", but
  // "A.B\PIC" gives "A.B\PIC.TXT".
  const std::size_t part = picture_name.find_last_of("\\/:");
  const std::size_t dot = picture_name.rfind('.');
  const bool has_extension = dot != std::string::npos && (part == std::string::npos || dot > part);
  return (has_extension ? picture_name.substr(0, dot) : picture_name) + ".TXT";
}

}  // namespace

void tell_picture_description(pc::Machine& machine, const std::string& picture_name) {
  if (!machine.listening()) return;
  FILE* file = machine.drives().fopen(description_name(picture_name), "rb");
  if (file == nullptr) return;
  std::string bytes(kMaxPictureDescription, '\0');
  // Cut to what was read, so that the zero padding of a shorter file does not reach listener_text.
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  const std::string text = pc::listener_text(bytes);
  if (!text.empty()) machine.tell(pc::NoticeKind::Figure, text);
}

}  // namespace pixshow
