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

// The voice is given words, not signs: lines that differ only in a relation sign or a minus
// sound different.
TEST(EspeakSynthesis, RelationSignsAndNegativeNumbersHaveTheirOwnPhonemes) {
  auto heard = [](const std::string& row) {
    host::speech::UtteranceBuilder builder;
    host::speech::TextScreen screen;
    for (int r = 0; r < 25; ++r) {
      std::vector<host::speech::Cell> cells(80);
      for (std::size_t c = 0; r == 0 && c < row.size(); ++c) cells[c].character = row[c];
      screen.rows.push_back(cells);
    }
    std::string out, error;
    EXPECT_TRUE(host::speech::phonemes(builder.utterance_at_wait(screen), {175, "en"}, out, error))
        << error;
    return out;
  };
  const std::string less = heard("9 + -10 < 10 + -10."), greater = heard("9 + -10 > 10 + -10.");
  const std::string negative = heard("x = -2 < x = 4."), positive = heard("x = 2, < x = 4.");
  const std::string minus = heard("If 3x - 7 = 11"), no_sign = heard("If 3x 7 = 11");
  EXPECT_FALSE(less.empty());
  EXPECT_NE(less, greater) << less;
  EXPECT_NE(negative, positive) << negative;
  EXPECT_NE(minus, no_sign) << minus;
  // The words themselves, in espeak-ng's phoneme letters: "less", "greater", "negative".
  EXPECT_NE(less.find("l'Es"), std::string::npos) << less;
  EXPECT_NE(greater.find("gr'eIt"), std::string::npos) << greater;
  EXPECT_NE(negative.find("n'Eg@t"), std::string::npos) << negative;
}

}  // namespace
