// The window's speaker through SDL's disk audio driver, which writes what would be played to a
// file: a tone is a square wave of the requested pitch and length at the volume's loudness.
#include "host/window/speaker.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "frontend_support.h"
#include "host/window/sdl_library.h"

namespace host {
namespace {

constexpr int kRate = 48000;  // samples a second

std::vector<int16_t> samples_in(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<int16_t> samples;
  int16_t sample;
  while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) samples.push_back(sample);
  return samples;
}

// Whether a tone was written and is over: a tenth of a second of silence after its last sound.
bool tone_over(const std::vector<int16_t>& samples) {
  auto last = std::find_if(samples.rbegin(), samples.rend(), [](int16_t s) { return s != 0; });
  return last != samples.rend() && last - samples.rbegin() >= kRate / 10;
}

std::vector<int16_t> played(int volume, bool mute, unsigned hz, unsigned ms,
                            const std::string& file) {
  std::remove(file.c_str());
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  {
    Speaker speaker(volume, mute);
    speaker.play(hz, ms);
    // The driver writes in real time, the device open until the speaker goes: a tone is waited
    // for until the file has it whole; silence only for the tone's own time and a little more.
    if (mute)
      frontend_test::pause_ms(static_cast<int>(ms) + 300);
    else
      frontend_test::eventually([&] { return tone_over(samples_in(file)); });
  }
  sdl()->Quit();
  return samples_in(file);
}

TEST(Speaker, ATonePlaysAsASquareWaveOfItsPitchAndLength) {
  // A name of this run's own: other runs of the suite may play at the same time.
  std::string file = testing::TempDir() + "/speaker_test." + std::to_string(getpid()) + ".raw";
  std::vector<int16_t> samples = played(50, false, 1000, 100, file);
  ASSERT_FALSE(samples.empty()) << "no disk audio";
  int level = 0, sounding = 0, edges = 0;
  int16_t previous = 0;
  for (int16_t s : samples) {
    if (s != 0) {
      ++sounding;
      level = std::max(level, std::abs(static_cast<int>(s)));
      if (previous != 0 && (s > 0) != (previous > 0)) ++edges;
    }
    previous = s;
  }
  EXPECT_EQ(level, 4000);           // half of the full loudness of 8000
  EXPECT_EQ(sounding, kRate / 10);  // 100 ms
  EXPECT_NEAR(edges, 199, 2);       // 1000 Hz: two edges a millisecond
  EXPECT_TRUE(played(50, true, 1000, 100, file).empty());
  std::remove(file.c_str());
}

}  // namespace
}  // namespace host
