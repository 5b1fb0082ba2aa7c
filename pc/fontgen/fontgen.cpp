// Build-time converter: a PSF console font with a Unicode table becomes the adapter's 8 by 8
// font in code page 437 order, written as a C++ source.
//   fontgen FONT.psf[.gz] OUTPUT.cpp
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "pc/fontgen/box_glyphs.h"
#include "pc/fontgen/drawn_glyphs.h"
#include "pc/pc.h"

namespace {

// Turns a console font file into the C++ source of the adapter font. read_file loads the file,
// parse checks it and fills a Font, and main then finds a shape for each code page 437 character.
// It tries the font itself first, then a shape drawn by rule, then one drawn by hand, and gives up
// if none exists. The output file is opened only after every code from 1 up has its shape, so a
// font that cannot be used leaves an existing output alone.
struct Font {
  unsigned glyph_count = 0, height = 0, width = 0, bytes_per_glyph = 0;
  std::vector<uint8_t> glyphs;
  std::map<char32_t, unsigned> glyph_of;  // single code points only
  std::map<unsigned, char32_t> shape_of;  // the code point a glyph is drawn for: its first one
};

// gzread passes plain files through unchanged, so packed and unpacked fonts take the same path.
// The loop ends with 0 at the end of the data and with a negative number on an error, which the ok
// test tells apart.
bool read_file(const char* path, std::vector<uint8_t>& out) {
  gzFile file = gzopen(path, "rb");
  if (!file) return false;
  uint8_t buffer[8192];
  int n;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0) out.insert(out.end(), buffer, buffer + n);
  bool ok = n == 0;
  gzclose(file);
  return ok;
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
  // The caller must make sure four bytes are there. The top byte is widened to unsigned first,
  // because a byte of 0x80 or more shifted by 24 would not fit in an int.
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

// Decodes one UTF-8 sequence at `at`; returns false on a malformed one.
bool utf8(const std::vector<uint8_t>& d, size_t& at, size_t end, char32_t& ch) {
  // The lead byte is read without a check, so at must be below end on entry.
  uint8_t lead = d[at++];
  int more = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three more
  // bytes. E2 94 80 gives 2, then 0x94, then 0x2500.
  ch = more == 0 ? lead : lead & (0x3F >> more);
  for (int i = 0; i < more; ++i) {
    if (at >= end || (d[at] & 0xC0) != 0x80) return false;
    ch = ch << 6 | (d[at++] & 0x3F);
  }
  return true;
}

// The leading bytes tell which of the two PSF forms this is. Each failure uses the comma operator
// to set the error text and return false in one statement.
bool parse(const std::vector<uint8_t>& d, Font& font, std::string& error) {
  size_t table = 0;
  bool psf2 = false;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    font.glyph_count = (d[2] & 1) ? 512 : 256;
    font.height = font.bytes_per_glyph = d[3];
    font.width = 8;
    if (!(d[2] & 2)) return error = "the font has no Unicode table", false;
    // The Unicode table follows the glyphs: 256 glyphs of 8 bytes put it at 4 + 2048 = 2052. The
    // size is checked before the glyphs are copied.
    table = 4 + size_t{font.glyph_count} * font.bytes_per_glyph;
    if (d.size() < table) return error = "the font is truncated", false;
    font.glyphs.assign(d.begin() + 4, d.begin() + table);
  } else if (d.size() >= 32 && le32(d, 0) == 0x864AB572u) {
    psf2 = true;
    // The glyphs start where the header says it ends, not at a fixed offset.
    uint32_t header = le32(d, 8), flags = le32(d, 12);
    font.glyph_count = le32(d, 16);
    font.bytes_per_glyph = le32(d, 20);
    font.height = le32(d, 24);
    font.width = le32(d, 28);
    if (!(flags & 1)) return error = "the font has no Unicode table", false;
    table = header + size_t{font.glyph_count} * font.bytes_per_glyph;
    if (font.glyph_count > 65536 || font.bytes_per_glyph > 4096 || d.size() < table)
      return error = "the font is truncated", false;
    font.glyphs.assign(d.begin() + header, d.begin() + table);
  } else {
    return error = "not a PSF font", false;
  }
  // main copies eight bytes from each glyph, one per row, and this test makes that valid.
  if (font.width != 8 || font.height != 8 || font.bytes_per_glyph < 8)
    return error = "the font is not 8 by 8", false;

  unsigned glyph = 0;
  bool in_sequence = false;
  size_t at = table;
  // The table is a run of code points for each glyph in turn, closed by a terminator. If the data
  // ends early, the remaining glyphs simply have no code point.
  while (glyph < font.glyph_count && at < d.size()) {
    char32_t ch;
    if (psf2) {
      // 0xFF and 0xFE never occur in UTF-8, so they can serve as end and sequence marks, and must
      // be tested before decoding.
      if (d[at] == 0xFF) {
        ++at, ++glyph, in_sequence = false;
        continue;
      }
      if (d[at] == 0xFE) {
        ++at, in_sequence = true;
        continue;
      }
      if (!utf8(d, at, d.size(), ch)) return error = "bad Unicode table", false;
    } else {
      if (at + 1 >= d.size()) break;
      ch = d[at] | d[at + 1] << 8;
      at += 2;
      if (ch == 0xFFFF) {
        ++glyph, in_sequence = false;
        continue;
      }
      if (ch == 0xFFFE) {
        in_sequence = true;
        continue;
      }
    }
    // Code points after a sequence mark combine into one character, so they are passed over until
    // the glyph's terminator clears the flag.
    if (in_sequence) continue;
    // emplace keeps the earlier entry, so a code point belongs to the first glyph listing it and a
    // glyph to the first code point it lists.
    font.glyph_of.emplace(ch, glyph);
    font.shape_of.emplace(glyph, ch);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fontgen FONT.psf[.gz] OUTPUT.cpp\n");
    return 2;
  }
  std::vector<uint8_t> data;
  if (!read_file(argv[1], data)) {
    std::fprintf(stderr, "fontgen: cannot read the console font %s\n", argv[1]);
    return 1;
  }
  Font font;
  std::string error;
  if (!parse(data, font, error)) {
    std::fprintf(stderr, "fontgen: %s: %s\n", argv[1], error.c_str());
    return 1;
  }

  // A font's Unicode table also lists the characters a glyph merely stands in for (a double
  // line drawn as a single one); a glyph counts only for the code point it lists first.
  uint8_t out[256][8] = {};
  std::string ruled, drawn;
  // Code 0 is left out and stays blank from the zeroed array.
  for (int code = 1; code < 256; ++code) {
    const char32_t ch = pc::cp437_to_unicode(static_cast<uint8_t>(code));
    auto found = font.glyph_of.find(ch);
    // If a glyph lists U+2500 and then U+2550, code 205 finds it but fails the second test, and is
    // then drawn by rule as a true double line.
    if (found != font.glyph_of.end() && font.shape_of[found->second] == ch) {
      for (int row = 0; row < 8; ++row)
        out[code][row] = font.glyphs[found->second * font.bytes_per_glyph + row];
      continue;
    }
    if (auto shape = fontgen::ruled_glyph(static_cast<uint8_t>(code))) {
      for (int row = 0; row < 8; ++row) out[code][row] = (*shape)[row];
      ruled += " " + std::to_string(code);
      continue;
    }
    const uint8_t* shape = fontgen::drawn_glyph(static_cast<uint8_t>(code));
    if (!shape) {
      std::fprintf(stderr, "fontgen: %s has no glyph for U+%04X (code %d) and none is drawn\n",
                   argv[1], static_cast<unsigned>(ch), code);
      return 1;
    }
    for (int row = 0; row < 8; ++row) out[code][row] = shape[row];
    drawn += " " + std::to_string(code);
  }

  FILE* file = std::fopen(argv[2], "w");
  if (!file) {
    std::fprintf(stderr, "fontgen: cannot write %s\n", argv[2]);
    return 1;
  }
  std::fprintf(file, "// Generated by fontgen from %s; box and block lines drawn by rule:%s;\n",
               argv[1], ruled.empty() ? " none" : ruled.c_str());
  std::fprintf(file, "// drawn by hand:%s\n", drawn.empty() ? " none" : drawn.c_str());
  // A const array at namespace scope is private to its source file by default. The extern
  // declaration written first makes it visible to the code that links against it.
  std::fprintf(file,
               "#include <cstdint>\n\nnamespace pc {\nextern const uint8_t kAdapterFont[2048];\n");
  std::fprintf(file, "const uint8_t kAdapterFont[2048] = {\n");
  for (int code = 0; code < 256; ++code) {
    std::fprintf(file, "   ");
    for (int row = 0; row < 8; ++row) std::fprintf(file, " 0x%02X,", out[code][row]);
    std::fprintf(file, "  // %d\n", code);
  }
  std::fprintf(file, "};\n}  // namespace pc\n");
  // Output is buffered, so a full disk may show only when the file is closed.
  if (std::fclose(file) != 0) {
    std::fprintf(stderr, "fontgen: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
