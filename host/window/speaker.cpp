#include "host/window/speaker.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>

#include "host/window/sdl_library.h"

namespace host {
namespace {
constexpr uint32_t kCloseAfterMs = 3000;

void ignore_sound_library_error(const char*, int, const char*, int, const char*, ...) {}

// SDL's ALSA driver lets libasound print every step of a failed open on standard error (eight
// lines where there is no sound card). libasound is not linked: when it is there, it is loaded
// here, before SDL loads it, and kept loaded, so that its error handler stays the silent one.
void quiet_sound_library() {
  static bool done = false;
  if (done) return;
  done = true;
  void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  auto set_handler = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"));
  if (set_handler != nullptr) set_handler(&ignore_sound_library_error);
}

}  // namespace

Speaker::Speaker(int volume, bool mute)
    : amplitude_(static_cast<int16_t>(std::clamp(volume, 0, 100) * 8000 / 100)),
      mute_(mute || volume <= 0) {}

Speaker::~Speaker() {
  if (device_) sdl()->CloseAudioDevice(device_);
}

void Speaker::fill(void* self_pointer, Uint8* stream, int length) {
  auto& self = *static_cast<Speaker*>(self_pointer);
  auto* samples = reinterpret_cast<int16_t*>(stream);
  int count = length / static_cast<int>(sizeof(int16_t));
  for (int i = 0; i < count; ++i) {
    if (self.samples_left_ == 0 || self.half_period_samples_ == 0) {
      samples[i] = 0;
      continue;
    }
    --self.samples_left_;
    bool high = (self.phase_ / self.half_period_samples_) % 2 == 0;
    self.phase_ = (self.phase_ + 1) % (2 * self.half_period_samples_);
    samples[i] = high ? self.amplitude_ : static_cast<int16_t>(-self.amplitude_);
  }
}

void Speaker::play(unsigned hz, unsigned ms) {
  if (mute_ || failed_ || hz == 0 || ms == 0) return;
  if (!sdl()) {
    failed_ = true;
    return;
  }
  if (!device_) {
    quiet_sound_library();
    if (!sdl()->WasInit(SDL_INIT_AUDIO) && sdl()->InitSubSystem(SDL_INIT_AUDIO) != 0) {
      no_device();
      return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &Speaker::fill;
    want.userdata = this;
    device_ = sdl()->OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
      no_device();
      return;
    }
    sample_rate_ = have.freq;
    sdl()->PauseAudioDevice(device_, 0);
  }
  sdl()->LockAudioDevice(device_);
  half_period_samples_ = std::max<uint32_t>(1, static_cast<uint32_t>(sample_rate_ / (2 * hz)));
  phase_ = 0;
  samples_left_ = static_cast<uint64_t>(sample_rate_) * ms / 1000;
  sdl()->UnlockAudioDevice(device_);
  quiet_from_ms_ = sdl()->GetTicks() + ms;
}

// No sound on this machine: tones stay silent from here on, said once.
void Speaker::no_device() {
  failed_ = true;
  std::fprintf(stderr, "pchost: no sound device: tones off\n");
}

int Speaker::idle(uint32_t now_ms) {
  if (!device_) return -1;
  int32_t quiet_for = static_cast<int32_t>(now_ms - quiet_from_ms_);
  if (quiet_for >= static_cast<int32_t>(kCloseAfterMs)) {
    sdl()->CloseAudioDevice(device_);
    device_ = 0;
    return -1;
  }
  return static_cast<int>(kCloseAfterMs) - quiet_for;
}

}  // namespace host
