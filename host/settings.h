// The host's settings: a file in the user's configuration folder, each setting also a
// command-line option (--NAME=VALUE) that overrides the file.
//
//   # comment
//   aspect = square
//   volume = 30
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "libs/render/render.h"

namespace host {

enum class Aspect { FourThree, Square };
enum class TerminalColours { Auto, Sixteen, Palette256, Direct };
// How the terminal front-end draws the graphics modes: pixels (sixel, the kitty protocol) or a
// mosaic of symbols. Auto: the pixels the terminal says it has, else braille.
enum class TerminalGraphics { Auto, Sixel, Kitty, Braille, Sextants, Blocks };

struct Settings {
  // Window.
  Aspect aspect = Aspect::FourThree;  // 4:3 stretches the 200-line modes as a CGA monitor did
  int scale = 0;                      // first window size in steps of 320x240 (0: from the desktop)
  bool fullscreen = false;
  std::string screenshots;  // folder for Alt+S ("": the user's pictures folder)
  // Sound.
  int volume = 50;  // 0..100
  bool mute = false;
  // Terminal.
  TerminalColours colours = TerminalColours::Auto;
  bool ctrl_c_interrupts = false;  // Ctrl+C is SIGINT to the process group, not the quit question
  // Low vision.
  render::Contrast contrast = render::Contrast::Normal;
  int zoom = 1;  // the window's magnification around the cursor: 1 (none), 2 or 3
  TerminalGraphics graphics = TerminalGraphics::Auto;
  // Defaults for the host's own options; empty when the settings leave them to the host.
  std::string frontend;  // auto|window|terminal|none
  std::string speed;     // classic|fast
  std::string printer;   // where PRN goes: a file, or "|command"
  std::string drive_b;   // the folder drive B stands for
  // Speech.
  bool speech = false;
  int speech_rate = 175;            // words a minute
  std::string speech_voice = "en";  // an espeak-ng voice
};

// $XDG_CONFIG_HOME/vek-course/settings, else ~/.config/vek-course/settings ("" when neither is
// known).
std::string settings_file_path();
// The settings file of older versions, course/settings in the same folder: read once, when the
// settings file is missing, and kept as it (take_settings).
std::string old_settings_file_path();

// The folder XDG_PICTURES_DIR names in the text of a user-dirs.dirs file ("$HOME/..." or an
// absolute path, in double quotes), with $HOME as `home`; "" when the text names none.
std::string pictures_folder_in(std::string_view user_dirs, std::string_view home);

// Where screenshots go by default: the user's pictures folder ($XDG_PICTURES_DIR, else the one
// user-dirs.dirs names, made when missing), else ~/Pictures when it exists, else the home folder
// (the current folder when there is no home).
std::string default_screenshots_folder();

// Sets one setting from its text; false with a message naming the setting when the name is
// unknown or the value is invalid.
bool apply_setting(Settings& settings, std::string_view name, std::string_view value,
                   std::string& message);

// Reads a settings file. A missing file is no error; every bad line gives one message
// ("FILE:LINE: ..."), and the good lines still apply.
std::vector<std::string> load_settings_file(const std::string& path, Settings& settings);

// One command-line argument. NotSetting: not an option of a known setting (the caller's own
// option, or unknown). Applied, or Invalid with a message naming the setting.
enum class OptionResult { NotSetting, Applied, Invalid };
OptionResult apply_setting_option(Settings& settings, std::string_view argument,
                                  std::string& message);

// The lines of --help that describe the settings.
std::string settings_help();

// The settings of a run, into `settings`: reads the settings file (its bad lines are reported on
// standard error and skipped), then takes the setting options out of the host's options in `args`
// (those before the program). The file's front-end, speed and drive B come first in `args` as the
// host's own options, so that the command line overrides them. Returns "" or the message for a
// bad setting option.
std::string take_settings(std::vector<std::string>& args, Settings& settings);

}  // namespace host
