// PNG files of rendered screens, apart from the rendering so that the page's build, which has no
// libpng, shares the renderer. libpng is loaded when the first picture is written: most runs
// write none and do not pay for loading it.
#include <dlfcn.h>
#include <png.h>

#include <cerrno>
#include <string>
#include <type_traits>

#include "libs/output_file/output_file.h"
#include "libs/render/render.h"

namespace render {
namespace {

// The libpng calls made here, from libpng16.so.16.
struct PngLibrary {
  decltype(&png_create_write_struct) create_write_struct = nullptr;
  decltype(&png_create_info_struct) create_info_struct = nullptr;
  decltype(&png_set_longjmp_fn) set_longjmp_fn = nullptr;
  decltype(&png_set_write_fn) set_write_fn = nullptr;
  decltype(&png_get_io_ptr) get_io_ptr = nullptr;
  decltype(&png_set_IHDR) set_IHDR = nullptr;
  decltype(&png_write_info) write_info = nullptr;
  decltype(&png_write_row) write_row = nullptr;
  decltype(&png_write_end) write_end = nullptr;
  decltype(&png_destroy_write_struct) destroy_write_struct = nullptr;
};

const PngLibrary* load() {
  static PngLibrary library;
  void* handle = dlopen("libpng16.so.16", RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  bool complete = true;
  auto take = [&](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
    complete = complete && function != nullptr;
  };
  take(library.create_write_struct, "png_create_write_struct");
  take(library.create_info_struct, "png_create_info_struct");
  take(library.set_longjmp_fn, "png_set_longjmp_fn");
  take(library.set_write_fn, "png_set_write_fn");
  take(library.get_io_ptr, "png_get_io_ptr");
  take(library.set_IHDR, "png_set_IHDR");
  take(library.write_info, "png_write_info");
  take(library.write_row, "png_write_row");
  take(library.write_end, "png_write_end");
  take(library.destroy_write_struct, "png_destroy_write_struct");
  return complete ? &library : nullptr;
}

const PngLibrary* png() {
  static const PngLibrary* library = load();
  return library;
}

}  // namespace

bool encode_png(const Image& image, std::string& bytes) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3) {
    errno = EINVAL;
    return false;
  }
  const PngLibrary* lib = png();
  if (!lib) {
    errno = ELIBACC;  // "cannot access a needed shared library"
    return false;
  }
  bytes.clear();
  png_structp writer = lib->create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = writer ? lib->create_info_struct(writer) : nullptr;
  volatile bool ok = false;  // set after setjmp: kept across libpng's longjmp
  // What png_jmpbuf() does, through the loaded library.
  if (writer && info && setjmp(*lib->set_longjmp_fn(writer, longjmp, sizeof(jmp_buf))) == 0) {
    lib->set_write_fn(
        writer, &bytes,
        [](png_structp to, png_bytep data, png_size_t length) {
          static_cast<std::string*>(png()->get_io_ptr(to))
              ->append(reinterpret_cast<const char*>(data), length);
        },
        [](png_structp) {});
    lib->set_IHDR(writer, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB,
                  PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    lib->write_info(writer, info);
    for (int y = 0; y < image.height; ++y)
      lib->write_row(writer, &image.rgb[static_cast<std::size_t>(y) * image.width * 3]);
    lib->write_end(writer, nullptr);
    ok = true;
  }
  lib->destroy_write_struct(&writer, &info);
  if (!ok) {
    errno = ENOMEM;
    return false;
  }
  return true;
}

bool write_png(const Image& image, const std::string& path) {
  std::string bytes, error;
  return encode_png(image, bytes) && authoring::write_output_file(path, bytes, error);
}

}  // namespace render
