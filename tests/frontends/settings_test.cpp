/*
 * Tests how the host's settings are gathered and where screenshots are put. The first tests hand
 * single values, file lines and options to a Settings object of their own; the later ones go
 * through take_settings, which combines the settings file with the command line. That file is
 * found through XDG_CONFIG_HOME, so those tests point the variable at a fresh folder before the
 * call and clear it at the end. The variable belongs to the whole process, so one left set would
 * lead later tests in the same process to this test's files.
 */
#include "host/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace host {
namespace {

// A new folder of this test's own: other runs of the suite may be running beside it.
std::string new_folder(const std::string& name) {
  // mkdtemp overwrites the six X's in place, so the string must end in them and be writable; the
  // same string then holds the real path.
  std::string pattern = testing::TempDir() + "/" + name + "_XXXXXX";
  // ADD_FAILURE is used because the fatal ASSERT macros need a function that returns void; after a
  // failure the function still returns the pattern.
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make " << pattern;
  return pattern;
}

struct SettingCase {
  const char* name;
  const char* value;
  bool accepted;
};

TEST(Settings, EachSettingTakesItsValuesAndRefusesOthersByName) {
  // The numbers sit at or just past the limits: volume takes 0 and 100 but not -1 or 101, zoom
  // takes 3 but not 4. "2x" shows that a number with trailing text is refused, and "volumes" that
  // a name must match whole.
  const SettingCase cases[] = {
      {"aspect", "4:3", true},      {"aspect", "square", true},  {"aspect", "16:9", false},
      {"scale", "auto", true},      {"scale", "3", true},        {"scale", "0", false},
      {"scale", "9", false},        {"scale", "2x", false},      {"volume", "0", true},
      {"volume", "100", true},      {"volume", "101", false},    {"volume", "-1", false},
      {"volume", "", false},        {"mute", "on", true},        {"mute", "yes", true},
      {"mute", "maybe", false},     {"fullscreen", "off", true}, {"colours", "256", true},
      {"colours", "direct", true},  {"colours", "88", false},    {"frontend", "window", true},
      {"frontend", "x11", false},   {"speed", "fast", true},     {"speed", "slow", false},
      {"screenshots", "", false},   {"volumes", "10", false},    {"contrast", "high", true},
      {"contrast", "normal", true}, {"contrast", "max", false},  {"zoom", "1", true},
      {"zoom", "3", true},          {"zoom", "4", false},        {"zoom", "0", false},
      {"frontend", "lines", true},
  };
  for (const SettingCase& c : cases) {
    // Fresh for each case, so a value accepted earlier cannot affect a later result.
    Settings settings;
    std::string message;
    EXPECT_EQ(apply_setting(settings, c.name, c.value, message), c.accepted)
        << c.name << "=" << c.value;
    if (!c.accepted) {
      // The quotes are part of the search, so a message about "volume" would not pass for the name
      // "volumes".
      EXPECT_NE(message.find(std::string("\"") + c.name + "\""), std::string::npos) << message;
    }
  }
}

TEST(Settings, ARefusedValueLeavesTheSettingAsItWas) {
  Settings settings;
  std::string message;
  // 3 differs from the default of 0, so the check below tells a kept value from one that was
  // reset, as well as from a stored 12.
  ASSERT_TRUE(apply_setting(settings, "scale", "3", message));
  EXPECT_FALSE(apply_setting(settings, "scale", "12", message));
  EXPECT_EQ(settings.scale, 3);
  EXPECT_NE(message.find("\"12\""), std::string::npos);
}

TEST(Settings, FileLinesApplyAndBadOnesAreReportedWithTheirLine) {
  std::string path = new_folder("settings_file_test") + "/settings";
  std::ofstream(path) << "# my settings\n"
                         "aspect = square\n"
                         "\n"
                         "  volume=30  \n"
                         "colour = 16\n"
                         "scale = big\n"
                         "mute\n";
  Settings settings;
  auto messages = load_settings_file(path, settings);
  EXPECT_EQ(settings.aspect, Aspect::Square);
  EXPECT_EQ(settings.volume, 30);
  EXPECT_EQ(settings.scale, 0);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_NE(messages[0].find(":5: unknown setting \"colour\""), std::string::npos) << messages[0];
  EXPECT_NE(messages[1].find(":6: invalid value \"big\" for setting \"scale\""), std::string::npos)
      << messages[1];
  // A bare name is an error in the file, although --mute is a complete option on the command line.
  EXPECT_NE(messages[2].find(":7:"), std::string::npos) << messages[2];
  // A missing file counts as having nothing to report, not as an error.
  EXPECT_TRUE(load_settings_file(path + ".missing", settings).empty());
}

TEST(Settings, OptionsSetSettingsAndLeaveTheHostsOwn) {
  Settings settings;
  std::string message;
  EXPECT_EQ(apply_setting_option(settings, "--aspect=square", message), OptionResult::Applied);
  EXPECT_EQ(apply_setting_option(settings, "--mute", message), OptionResult::Applied);
  EXPECT_TRUE(settings.mute);
  EXPECT_EQ(apply_setting_option(settings, "--no-mute", message), OptionResult::Applied);
  EXPECT_FALSE(settings.mute);
  EXPECT_EQ(apply_setting_option(settings, "--drive-b=/media/b", message), OptionResult::Applied);
  EXPECT_EQ(settings.drive_b, "/media/b");
  EXPECT_EQ(apply_setting_option(settings, "--volume=loud", message), OptionResult::Invalid);
  EXPECT_NE(message.find("\"volume\""), std::string::npos);
  // Only the name is given: that is enough for an on/off setting such as mute, but scale needs a
  // value.
  EXPECT_EQ(apply_setting_option(settings, "--scale", message), OptionResult::Invalid);
  // apply_setting knows "frontend", yet as an option it is reported as NotSetting, which lets
  // take_settings leave it among the arguments for the host.
  EXPECT_EQ(apply_setting_option(settings, "--frontend=window", message), OptionResult::NotSetting);
  EXPECT_EQ(apply_setting_option(settings, "--keys=k.txt", message), OptionResult::NotSetting);
  EXPECT_EQ(apply_setting_option(settings, "program", message), OptionResult::NotSetting);
}

TEST(Settings, TheRunTakesTheFileThenTheCommandLine) {
  std::string home = new_folder("settings_home");
  std::filesystem::create_directories(home + "/vek-course");
  std::ofstream(home + "/vek-course/settings") << "volume = 20\nscale = 2\nfrontend = terminal\n";
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  EXPECT_EQ(settings_file_path(), home + "/vek-course/settings");
  // --scale=3 overrides the file's 2 and is removed from the list. What follows "--" belongs to
  // the program, so --scale=5 is neither applied nor removed.
  std::vector<std::string> args = {"--scale=3", "--keys=k", "--frontend=none",
                                   "--",        "prog",     "--scale=5"};
  Settings settings;
  // An empty string means success; otherwise the result is the error message, as the --volume=300
  // case below shows.
  EXPECT_EQ(take_settings(args, settings), "");
  EXPECT_EQ(settings.volume, 20);
  EXPECT_EQ(settings.scale, 3);
  // The file's front-end comes first, so that the command line's own option wins.
  std::vector<std::string> expected = {
      "--frontend=terminal", "--keys=k", "--frontend=none", "--", "prog", "--scale=5"};
  EXPECT_EQ(args, expected);
  std::vector<std::string> bad = {"--volume=300", "prog"};
  Settings bad_settings;
  EXPECT_NE(take_settings(bad, bad_settings).find("\"volume\""), std::string::npos);
  unsetenv("XDG_CONFIG_HOME");
}

// Each run's settings are its own: what one run took from its file and command line is not
// where the next run starts.
TEST(Settings, EachRunStartsFromTheDefaults) {
  std::string home = new_folder("settings_runs");
  std::filesystem::create_directories(home + "/vek-course");
  std::ofstream(home + "/vek-course/settings") << "scale = 2\n";
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  std::vector<std::string> first_args = {"--volume=20", "--contrast=high", "prog"};
  Settings first;
  EXPECT_EQ(take_settings(first_args, first), "");
  std::filesystem::remove(home + "/vek-course/settings");
  // The new file sets only zoom, so a volume, contrast or scale other than the default in the
  // second run could only have come from the first.
  std::ofstream(home + "/vek-course/settings") << "zoom = 2\n";
  std::vector<std::string> second_args = {"prog"};
  Settings second;
  EXPECT_EQ(take_settings(second_args, second), "");
  const Settings defaults;
  EXPECT_EQ(second.volume, defaults.volume);
  EXPECT_EQ(second.contrast, defaults.contrast);
  EXPECT_EQ(second.scale, defaults.scale);
  EXPECT_EQ(second.zoom, 2);
  // The first run's object is checked after the second run, to show that the second did not write
  // into it either.
  EXPECT_EQ(first.volume, 20);
  EXPECT_EQ(first.contrast, render::Contrast::High);
  EXPECT_EQ(first.scale, 2);
  EXPECT_EQ(first.zoom, defaults.zoom);
  unsetenv("XDG_CONFIG_HOME");
}

// An older version's settings are read once where the settings file is missing, and kept as it:
// a change the user then makes to the new file is the one that counts.
TEST(Settings, TheOldSettingsAreAdoptedOnce) {
  std::string home = new_folder("old_settings_home");
  // Only the old folder is made here; take_settings has to create vek-course itself when it adopts
  // the file.
  std::filesystem::create_directories(home + "/course");
  std::ofstream(home + "/course/settings") << "volume = 35\n";
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  EXPECT_EQ(old_settings_file_path(), home + "/course/settings");
  std::vector<std::string> args = {"prog"};
  Settings first;
  EXPECT_EQ(take_settings(args, first), "");
  EXPECT_EQ(first.volume, 35);
  std::ifstream adopted(home + "/vek-course/settings");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(adopted), {}), "volume = 35\n");
  // The old file still says 35, so reading 40 below proves that the new file alone counts.
  std::ofstream(home + "/vek-course/settings") << "volume = 40\n";
  Settings second;
  EXPECT_EQ(take_settings(args, second), "");
  EXPECT_EQ(second.volume, 40);
  // An empty settings file is the user's own: the old file is not read again.
  std::ofstream(home + "/vek-course/settings").close();
  std::vector<std::string> again = {"prog"};
  Settings third;
  EXPECT_EQ(take_settings(again, third), "");
  std::ifstream kept(home + "/vek-course/settings");
  // Had the file's emptiness been taken for absence, "volume = 35" would have been copied here
  // again.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "");
  unsetenv("XDG_CONFIG_HOME");
}

TEST(Settings, ThePicturesFolderIsReadFromUserDirs) {
  // $HOME is expanded only as a whole name, so "$HOMEX/pics" yields nothing. The value must be
  // quoted, closed and absolute, and of two assignments the last wins: B, not A. An empty result
  // means that no folder was found.
  const struct {
    const char* text;
    const char* folder;
  } cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/u/Bilder"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_PICTURES_DIR = \"/srv/pics\"\n",
       "/srv/pics"},
      {"XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", "/home/u/B"},
      {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/u"},
      {"XDG_PICTURES_DIR=\"relative/pics\"\n", ""},
      {"XDG_PICTURES_DIR=\"$HOMEX/pics\"\n", ""},
      {"XDG_PICTURES_DIR=$HOME/Pictures\n", ""},
      {"XDG_PICTURES_DIRS=\"/srv/pics\"\n", ""},
      {"XDG_PICTURES_DIR=\"", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(pictures_folder_in(c.text, "/home/u"), c.folder) << c.text;
  // Without a home folder $HOME cannot be expanded, and the result is empty rather than "/P".
  EXPECT_EQ(pictures_folder_in("XDG_PICTURES_DIR=\"$HOME/P\"\n", ""), "");
}

// Screenshots go to the pictures folder the desktop names (made when missing), else to
// ~/Pictures, else to the home folder: never to the current folder, which may be the course's.
TEST(Settings, ScreenshotsGoToThePicturesFolder) {
  std::string home = new_folder("pictures_home");
  std::filesystem::create_directories(home + "/config");
  const struct {
    const char* name;
    const char* user_dirs;  // nullptr: no user-dirs.dirs
    const char* folder;     // made before the look-up (nullptr: none)
    std::string expected;
  } cases[] = {
      {"user-dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "Bilder", home + "/Bilder"},
      {"user-dirs names a folder that is missing", "XDG_PICTURES_DIR=\"$HOME/Gone\"\n", "Pictures",
       home + "/Gone"},
      {"no user-dirs", nullptr, "Pictures", home + "/Pictures"},
      {"no pictures folder", nullptr, nullptr, home},
  };
  const char* user_home = std::getenv("HOME");
  // Copied before HOME changes, since setenv may invalidate the pointer that getenv returned.
  std::string saved_home = user_home ? user_home : "";
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  // This variable comes before user-dirs.dirs, so one inherited from the desktop session would
  // decide every case below.
  unsetenv("XDG_PICTURES_DIR");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one home folder, so each starts by clearing what the one before left: a
    // remaining Pictures folder would turn the last case's answer from the home folder into
    // home/Pictures.
    std::filesystem::remove(home + "/config/user-dirs.dirs");
    std::filesystem::remove_all(home + "/Bilder");
    std::filesystem::remove_all(home + "/Pictures");
    std::filesystem::remove_all(home + "/Gone");
    if (c.user_dirs) std::ofstream(home + "/config/user-dirs.dirs") << c.user_dirs;
    if (c.folder) std::filesystem::create_directories(home + "/" + c.folder);
    EXPECT_EQ(default_screenshots_folder(), c.expected);
    // For "Gone" the look-up itself must have made the folder, as the test made only Pictures; the
    // named folder wins even though Pictures exists.
    EXPECT_TRUE(std::filesystem::is_directory(c.expected));
  }
  // $XDG_PICTURES_DIR first, made when missing.
  setenv("XDG_PICTURES_DIR", (home + "/Shots/New").c_str(), 1);
  EXPECT_EQ(default_screenshots_folder(), home + "/Shots/New");
  // Neither Shots nor New existed, so the missing parent is made as well.
  EXPECT_TRUE(std::filesystem::is_directory(home + "/Shots/New"));
  unsetenv("XDG_PICTURES_DIR");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
}  // namespace host
