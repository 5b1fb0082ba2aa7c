// Speech's settings and options: speech on or off, its rate and voice (settings, so also in the
// settings file), and the speech log (the host's own option).
#include <gtest/gtest.h>

#include "host/options.h"
#include "host/settings.h"

namespace {

using host::OptionResult;

// The table pins the limits of the rate: 80 and 450 are taken, 79 is refused, and so is a word. A
// voice may not be empty or look like a path.
TEST(SpeechSettings, TakeTheirValuesAndRefuseOthersByName) {
  const struct {
    const char* name;
    const char* value;
    bool accepted;
  } cases[] = {
      {"speech", "on", true},         {"speech", "off", true},
      {"speech", "loud", false},      {"speech_rate", "80", true},
      {"speech_rate", "450", true},   {"speech_rate", "79", false},
      {"speech_rate", "fast", false}, {"speech_voice", "en-us", true},
      {"speech_voice", "", false},    {"speech_voice", "../../voice", false},
  };
  for (const auto& c : cases) {
    // Settings and message start fresh for each case, so nothing an earlier case stored or
    // reported can decide this one.
    host::Settings settings;
    std::string message;
    EXPECT_EQ(host::apply_setting(settings, c.name, c.value, message), c.accepted)
        << c.name << "=" << c.value;
    if (!c.accepted) {
      // The message must contain the setting's name: for speech_rate=79 it has to mention
      // "speech_rate".
      EXPECT_NE(message.find(c.name), std::string::npos) << message;
    }
  }
}

TEST(SpeechSettings, AreOptionsAndSwitchesAndTheLogIsTheHostsOwn) {
  // One Settings object takes the options in turn, so --no-speech has to undo the --speech applied
  // first.
  host::Settings settings;
  std::string message;
  EXPECT_EQ(host::apply_setting_option(settings, "--speech", message), OptionResult::Applied);
  EXPECT_TRUE(settings.speech);
  EXPECT_EQ(host::apply_setting_option(settings, "--speech-rate=220", message),
            OptionResult::Applied);
  EXPECT_EQ(settings.speech_rate, 220);
  EXPECT_EQ(host::apply_setting_option(settings, "--speech-voice=en-gb", message),
            OptionResult::Applied);
  EXPECT_EQ(settings.speech_voice, "en-gb");
  EXPECT_EQ(host::apply_setting_option(settings, "--no-speech", message), OptionResult::Applied);
  EXPECT_FALSE(settings.speech);
  // NotSetting leaves the option to parse_options, which stores the file name below.
  EXPECT_EQ(host::apply_setting_option(settings, "--speech-log=said.txt", message),
            OptionResult::NotSetting);

  host::Options options;
  EXPECT_EQ(host::parse_options({"--speech-log=said.txt", "tutor"}, options), "");
  EXPECT_EQ(options.speech_log, "said.txt");
  // parse_options returns an empty string on success, so an empty file name must give an error
  // text.
  EXPECT_NE(host::parse_options({"--speech-log=", "tutor"}, options), "");
}

}  // namespace
