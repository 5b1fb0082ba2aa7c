// The voice synthesises a sentence into memory: sound, not silence, about as long as the words.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "host/speech/speech.h"

namespace {

TEST(EspeakSynthesis, OneSentenceIsNonSilentAudioOfPlausibleLength) {
  host::speech::Utterance sentence{{{"Type in your answer and press", false}, {"ENTER.", true}}};
  host::speech::Audio audio;
  std::string error;
  bool first_called = false;
  ASSERT_TRUE(host::speech::synthesise(sentence, host::speech::Voice{175, "en"}, audio, error, [&] {
    first_called = true;
  })) << error;
  EXPECT_TRUE(first_called);
  ASSERT_GT(audio.sample_rate, 8000);
  double seconds = static_cast<double>(audio.samples.size()) / audio.sample_rate;
  // Seven words at 175 a minute: about 2.4 s; allow the voice its own pace and pauses.
  EXPECT_GT(seconds, 1.0);
  EXPECT_LT(seconds, 6.0);
  double energy = 0;
  int loud = 0;
  for (int16_t s : audio.samples) {
    energy += static_cast<double>(s) * s;
    loud += std::abs(s) > 1000;
  }
  double rms = std::sqrt(energy / static_cast<double>(audio.samples.size()));
  EXPECT_GT(rms, 300.0) << "speech, not silence";
  EXPECT_GT(loud, static_cast<int>(audio.samples.size() / 20));

  // Twice the rate, about half the time.
  host::speech::Audio fast;
  ASSERT_TRUE(host::speech::synthesise(sentence, host::speech::Voice{350, "en"}, fast, error));
  EXPECT_LT(fast.samples.size(), audio.samples.size() * 3 / 4);

  host::speech::Audio none;
  EXPECT_FALSE(
      host::speech::synthesise(sentence, host::speech::Voice{175, "no-such-voice"}, none, error));
  EXPECT_NE(error.find("no-such-voice"), std::string::npos);
}

}  // namespace
