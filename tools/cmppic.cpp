// cmppic: turns a PNG screen picture into a compressed .CMP picture and back.
//
//   cmppic to-cmp PICTURE.png PICTURE.CMP
//       640x200: a two-colour picture for mode 6 (every dot that is not black is lit);
//       320x200: a four-colour picture for mode 4, each dot the nearest colour of either palette.
//   cmppic to-png [--mode=6|4] [--palette=0|1] PICTURE.CMP PICTURE.png
//       the picture as the adapter shows it in that mode (default mode 6, palette 1).
//   cmppic --help | --version
#include <png.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "libs/output_file/output_file.h"
#include "pc/pc.h"
#include "pixshow/picture.h"
#include "tools/authoring/usage.h"

namespace {

constexpr int kScanLines = 200;
// Colours are 0xRRGGBB, and the place in a row is the two-bit value of a dot. to_png shows a
// picture in these colours.
constexpr uint32_t kPalettes[2][4] = {{0x000000, 0x00AA00, 0xAA0000, 0xAA5500},
                                      {0x000000, 0x00AAAA, 0xAA00AA, 0xAAAAAA}};
// The bright forms serve only to match the dots of a PNG; a match gives the same dot value as the
// normal form, so the brightness is not kept.
constexpr uint32_t kBrightPalettes[2][4] = {{0x000000, 0x55FF55, 0xFF5555, 0xFFFF55},
                                            {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF}};

int line_offset(int y) { return (y & 1) * 8192 + (y >> 1) * 80; }

// The sum of the squared differences of red, green and blue, from 0 for equal colours to 195075
// between black and white.
int distance(uint32_t a, const uint8_t* rgb) {
  int d = 0;
  for (int i = 0; i < 3; ++i) {
    int delta = static_cast<int>((a >> (16 - 8 * i)) & 0xFF) - rgb[i];
    d += delta * delta;
  }
  return d;
}

// Gives the dot value alone, not the palette it came from: 0x00AA00 and 0x00AAAA both give 1.
// Black is value 0 in all the palettes, so it is the starting point and the loops begin at 1. On
// equal distances the first match stays, with the normal palettes tried before the bright ones.
int nearest_colour(const uint8_t* rgb) {
  int best = 0, best_distance = distance(0, rgb);
  for (const auto* palettes : {kPalettes, kBrightPalettes})
    for (int p = 0; p < 2; ++p)
      for (int c = 1; c < 4; ++c)
        if (int d = distance(palettes[p][c], rgb); d < best_distance) best = c, best_distance = d;
  return best;
}

int to_cmp(const char* png_path, const char* cmp_path) {
  png_image png;
  // libpng needs the structure zeroed and its version set before the first call.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, png_path)) {
    std::fprintf(stderr, "cmppic: %s: %s\n", png_path, png.message);
    return 1;
  }
  const bool medium = png.width == 320;
  // Checked on the header alone, before memory is taken for the dots. The reading is given up
  // halfway here, so libpng's state must be freed by hand; png_image_finish_read frees it itself.
  if ((png.width != 640 && png.width != 320) || png.height != kScanLines) {
    std::fprintf(stderr, "cmppic: %s: a picture is 640x200 or 320x200, not %ux%u\n", png_path,
                 png.width, png.height);
    png_image_free(&png);
    return 1;
  }
  // The format must be set before PNG_IMAGE_SIZE, which works from it: a 640x200 picture takes
  // 384000 bytes.
  png.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
    std::fprintf(stderr, "cmppic: %s: %s\n", png_path, png.message);
    return 1;
  }
  // Dots are ORed in, so the bytes must start at zero; those between the two banks' lines stay
  // zero.
  std::vector<uint8_t> image(pixshow::kPictureBytes, 0);
  for (int y = 0; y < kScanLines; ++y) {
    for (int x = 0; x < static_cast<int>(png.width); ++x) {
      const uint8_t* pixel = &rgb[(y * png.width + x) * 3];
      // The leftmost dot is in the highest bits. At 320 dots, x = 5 is in byte 1, shifted left by
      // 4; at 640, x = 10 is in byte 1 as bit 0x20.
      uint8_t& byte = image[line_offset(y) + (medium ? x / 4 : x / 8)];
      if (medium)
        byte |= nearest_colour(pixel) << (6 - 2 * (x % 4));
      else if (pixel[0] | pixel[1] | pixel[2])
        byte |= 0x80 >> (x % 8);
    }
  }
  const std::vector<uint8_t> records = pixshow::compress_picture(image.data(), image.size());
  // Only a warning: the file is still written whole and the exit status stays 0.
  if (records.size() > pixshow::kPictureBytes)
    std::fprintf(stderr, "cmppic: warning: %s is %zu bytes; PIXSHOW reads only the first %zu\n",
                 cmp_path, records.size(), pixshow::kPictureBytes);
  std::string error;
  if (!authoring::write_output_file(
          cmp_path, {reinterpret_cast<const char*>(records.data()), records.size()}, error)) {
    std::fprintf(stderr, "cmppic: cannot write %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int to_png(const char* cmp_path, const char* png_path, int mode, int palette) {
  FILE* in = std::fopen(cmp_path, "rb");
  if (in == nullptr) {
    std::fprintf(stderr, "cmppic: cannot open %s\n", cmp_path);
    return 1;
  }
  // At most kPictureBytes of the file are read, and a shorter file is expanded from what it has.
  // The image starts at zero, so whatever the expansion leaves unwritten shows as black.
  std::vector<uint8_t> records(pixshow::kPictureBytes), image(pixshow::kPictureBytes, 0);
  const std::size_t size = std::fread(records.data(), 1, records.size(), in);
  std::fclose(in);
  pixshow::expand_picture(records.data(), size, image.data(), 0);

  const bool medium = mode == 4;
  const int width = medium ? 320 : 640;
  std::vector<uint8_t> rgb(width * kScanLines * 3);
  for (int y = 0; y < kScanLines; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t byte = image[line_offset(y) + (medium ? x / 4 : x / 8)];
      // Undoes the packing of to_cmp: in mode 4, x = 5 takes bits 5 and 4 of its byte as the
      // palette entry; in mode 6 a set bit is white.
      const uint32_t colour = medium ? kPalettes[palette][(byte >> (6 - 2 * (x % 4))) & 3]
                                     : ((byte >> (7 - x % 8)) & 1 ? 0xFFFFFF : 0);
      for (int i = 0; i < 3; ++i) rgb[(y * width + x) * 3 + i] = (colour >> (16 - 8 * i)) & 0xFF;
    }
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = width;
  png.height = kScanLines;
  png.format = PNG_FORMAT_RGB;
  png_alloc_size_t length = 0;
  // This first pass only measures. It is a macro that takes png and length themselves, not their
  // addresses, and stores the size needed in length.
  if (!png_image_write_get_memory_size(png, length, 0, rgb.data(), 0, nullptr)) {
    std::fprintf(stderr, "cmppic: %s: %s\n", png_path, png.message);
    return 1;
  }
  std::vector<uint8_t> encoded(length);
  // The PNG is made in memory so that write_output_file writes it, as it does the .CMP file.
  // Afterwards length is the number of bytes really used, which is why it is passed on below
  // instead of the buffer's size.
  if (!png_image_write_to_memory(&png, encoded.data(), &length, 0, rgb.data(), 0, nullptr)) {
    std::fprintf(stderr, "cmppic: %s: %s\n", png_path, png.message);
    return 1;
  }
  std::string error;
  if (!authoring::write_output_file(
          png_path, {reinterpret_cast<const char*>(encoded.data()), length}, error)) {
    std::fprintf(stderr, "cmppic: cannot write %s\n", error.c_str());
    return 1;
  }
  return 0;
}

constexpr const char* kHelp =
    "usage: cmppic to-cmp PICTURE.png PICTURE.CMP\n"
    "       cmppic to-png [--mode=6|4] [--palette=0|1] PICTURE.CMP PICTURE.png\n"
    "Turns a PNG screen picture into a compressed .CMP picture, and back.\n"
    "to-cmp: 640x200 is a two-colour picture for mode 6 (every dot that is not black is lit);\n"
    "        320x200 a four-colour picture for mode 4, each dot the nearest colour of either\n"
    "        palette.\n"
    "to-png: the picture as the adapter shows it in the mode:\n"
    "  --mode=6|4       6: 640x200 in two colours (the default), 4: 320x200 in four\n"
    "  --palette=0|1    the mode 4 palette (default 1)\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "Exit status: 0 done, 1 a file that cannot be read or written, 2 a wrong command line.\n";

int usage(const std::string& reason = "") {
  return tools::usage_error(
      "cmppic", "usage: cmppic to-cmp|to-png [--mode=6|4] [--palette=0|1] FROM TO", reason);
}

}  // namespace

int main(int argc, char** argv) {
  // A pass of its own before the command is looked at, so that --help works in any place and is
  // not taken for an unknown command.
  for (int i = 1; i < argc; ++i) {
    if (const std::optional<int> status = tools::help_or_version(argv[i], "cmppic", kHelp))
      return *status;
  }
  if (argc < 2) return usage("no command");
  const std::string command = argv[1];
  if (command != "to-cmp" && command != "to-png") return usage("unknown command " + command);
  std::vector<std::string> files;
  int mode = 6, palette = 1;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    // Only whole, valid arguments match, so the last character is the value. --mode=5 falls
    // through to the bad value message, which must be tested before the general "--" case.
    if (arg == "--mode=4" || arg == "--mode=6")
      mode = arg.back() - '0';
    else if (arg == "--palette=0" || arg == "--palette=1")
      palette = arg.back() - '0';
    else if (arg.starts_with("--mode=") || arg.starts_with("--palette="))
      return usage("bad value " + arg);
    else if (arg.starts_with("--"))
      return usage("unknown option " + arg);
    else
      files.push_back(arg);
  }
  // Options may stand between the files; the first file is read and the second written. to-cmp
  // accepts the mode and palette options but takes its layout from the picture's width.
  if (files.size() != 2) return usage("two files: FROM and TO");
  if (command == "to-cmp") return to_cmp(files[0].c_str(), files[1].c_str());
  return to_png(files[0].c_str(), files[1].c_str(), mode, palette);
}
