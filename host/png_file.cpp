// PNG files of rendered screens (libpng), apart from the rendering so that the page's build,
// which has no libpng, shares the renderer.
#include <png.h>

#include <cerrno>
#include <string>

#include "host/render.h"
#include "tools/authoring/output_file.h"

namespace host {

// The size check guarantees three bytes per pixel, so the row pointers below stay inside
// image.rgb. On failure bytes may hold the start of a PNG.
bool encode_png(const Image& image, std::string& bytes) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3) {
    errno = EINVAL;
    return false;
  }
  bytes.clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile bool ok = false;  // set after setjmp: kept across libpng's longjmp
  // A libpng error in the block jumps back here with a non-zero value, which skips the block and
  // goes on to the cleanup with ok still false.
  if (png && info && setjmp(png_jmpbuf(png)) == 0) {
    // Output is appended to bytes in memory, so there is nothing to flush.
    png_set_write_fn(
        png, &bytes,
        [](png_structp writer, png_bytep data, png_size_t length) {
          static_cast<std::string*>(png_get_io_ptr(writer))
              ->append(reinterpret_cast<const char*>(data), length);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
      png_write_row(png, &image.rgb[static_cast<std::size_t>(y) * image.width * 3]);
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  if (!ok) {
    // Every failure past the size check is reported with this one code.
    errno = ENOMEM;
    return false;
  }
  return true;
}

// The file is written only after the whole image is encoded, so a failed encoding does not touch
// path.
bool write_png(const Image& image, const std::string& path) {
  std::string bytes, error;
  return encode_png(image, bytes) && authoring::write_output_file(path, bytes, error);
}

}  // namespace host
