/*
 * Looks up SDL's functions at run time and hands them out as one shared table, complete or not at
 * all.
 */
#include "host/window/sdl_library.h"

#include <dlfcn.h>

namespace host {
namespace {

const SdlLibrary* load() {
  static SdlLibrary library;
  void* handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  bool complete = true;
// For Init this fills library.Init from the symbol "SDL_Init".
#define HOST_SDL_LOAD(name)                                                             \
  library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, "SDL_" #name)); \
  complete = complete && library.name != nullptr;
  HOST_SDL_FUNCTIONS(HOST_SDL_LOAD)
#undef HOST_SDL_LOAD
  return complete ? &library : nullptr;
}

}  // namespace

const SdlLibrary* sdl() {
  // Initialised once, even when threads race; a failed load is kept as nullptr and never retried.
  static const SdlLibrary* library = load();
  return library;
}

}  // namespace host
