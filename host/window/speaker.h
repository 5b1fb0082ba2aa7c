// The PC speaker through SDL audio: square waves at the requested pitch and length. The audio
// device is opened for a tone and closed again after a quiet while, so that an idle machine
// keeps no audio thread busy.
#pragma once

#include <SDL2/SDL_audio.h>

#include <cstdint>

namespace host {

class Speaker {
 public:
  Speaker(int volume, bool mute);  // volume 0..100
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  void play(unsigned hz, unsigned ms);
  // Closes the device once it has been quiet long enough. Returns the milliseconds until it
  // wants to be asked again (-1: not open, nothing to do).
  int idle(uint32_t now_ms);

 private:
  static void fill(void* self, Uint8* stream, int length);
  void no_device();
  SDL_AudioDeviceID device_ = 0;
  int sample_rate_ = 0;
  int16_t amplitude_;
  bool mute_;
  bool failed_ = false;
  uint32_t quiet_from_ms_ = 0;  // when the last tone ends
  // Shared with the audio thread (under the device lock).
  uint32_t half_period_samples_ = 0;
  uint32_t phase_ = 0;
  uint64_t samples_left_ = 0;
};

}  // namespace host
