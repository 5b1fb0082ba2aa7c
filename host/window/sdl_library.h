// SDL, loaded when the window is wanted rather than with every start of the host: SDL and the
// libraries it pulls in take longer to load than the rest of pchost together.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace host {

// One function a line: clang-format lays this list out anew on every run.
// clang-format off
#define HOST_SDL_FUNCTIONS(X) \
  X(Init) \
  X(InitSubSystem) \
  X(QuitSubSystem) \
  X(Quit) \
  X(WasInit) \
  X(SetHint) \
  X(GetError) \
  X(GetNumVideoDisplays) \
  X(GetDisplayUsableBounds) \
  X(GetDisplayBounds) \
  X(GetWindowDisplayIndex) \
  X(CreateWindow) \
  X(DestroyWindow) \
  X(SetWindowMinimumSize) \
  X(SetWindowTitle) \
  X(GetWindowFlags) \
  X(SetWindowFullscreen) \
  X(GetWindowSize) \
  X(SetWindowSize) \
  X(GetWindowPosition) \
  X(SetWindowPosition) \
  X(SetWindowBordered) \
  X(GetWindowWMInfo) \
  X(GetWindowSurface) \
  X(UpdateWindowSurfaceRects) \
  X(CreateRGBSurfaceWithFormat) \
  X(FreeSurface) \
  X(LockSurface) \
  X(UnlockSurface) \
  X(FillRect) \
  X(UpperBlit) \
  X(ShowCursor) \
  X(StopTextInput) \
  X(PollEvent) \
  X(PumpEvents) \
  X(HasEvents) \
  X(GetTicks) \
  X(OpenAudioDevice) \
  X(CloseAudioDevice) \
  X(PauseAudioDevice) \
  X(LockAudioDevice) \
  X(UnlockAudioDevice)
// clang-format on

struct SdlLibrary {
#define HOST_SDL_POINTER(name) decltype(&SDL_##name) name = nullptr;
  HOST_SDL_FUNCTIONS(HOST_SDL_POINTER)
#undef HOST_SDL_POINTER
};

// The SDL library, loaded on first use; nullptr when it cannot be loaded.
const SdlLibrary* sdl();

}  // namespace host
