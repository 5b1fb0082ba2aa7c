/*
 * Turns the settings file and the leading command-line options into one Settings value. A single
 * table of rules holds the name, the accepted values, the help text and the setter of each
 * setting; file lines and options both end in apply_setting, which looks a name up there. The file
 * is applied first and the options after it, so an option overrides a line of the file. Settings
 * that the host has its own options for are put back into the argument list as such options. A
 * separate part works out where screenshots go when no folder was named.
 */
#include "host/settings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <utility>

#include "host/options.h"
#include "libs/output_file/output_file.h"

namespace host {
namespace {

// The result is a view into the argument, so the text must outlive it. With \r among the blanks, a
// file with CRLF line ends reads like any other. Text of blanks alone gives an empty view.
std::string_view trim(std::string_view text) {
  const char* blanks = " \t\r\n";
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// Words match exactly, so "On" is refused. An unknown word leaves `out` as it was.
bool parse_bool(std::string_view value, bool& out) {
  for (const char* yes : {"on", "yes", "true", "1"})
    if (value == yes) return out = true;
  for (const char* no : {"off", "no", "false", "0"})
    if (value == no) {
      out = false;
      return true;
    }
  return false;
}

// Base 10 only, with no blanks or plus sign before the digits. `out` is written only on success.
bool parse_int(std::string_view value, int low, int high, int& out) {
  int number = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // An overflow or an empty value sets `error`; trailing text shows in `end`: "5x" parses as 5 but
  // stops one character early and is refused.
  if (error != std::errc() || end != value.data() + value.size()) return false;
  if (number < low || number > high) return false;
  out = number;
  return true;
}

bool one_of(std::string_view value, std::initializer_list<const char*> choices) {
  for (const char* choice : choices)
    if (value == choice) return true;
  return false;
}

// One row of the table. Names are spelt with underscores, as in the file; apply_setting_option
// turns the dashes of an option into them before it looks a name up.
struct SettingRule {
  const char* name;
  bool host_option;    // on the command line this is the host's own option, not a setting's
  const char* values;  // as shown in messages and help
  const char* help;
  // Returns false to refuse the value; apply_setting then discards the copy that the setter worked
  // on.
  std::function<bool(Settings&, std::string_view)> set;
};

// Built at the first call and never changed after it, so the pointers that find_rule hands out
// stay valid. The order of the rows is the order of the help text.
const std::vector<SettingRule>& rules() {
  static const std::vector<SettingRule> table = {
      {"aspect", false, "4:3|square", "picture shape in the window",
       [](Settings& s, std::string_view v) {
         if (v == "4:3")
           s.aspect = Aspect::FourThree;
         else if (v == "square")
           s.aspect = Aspect::Square;
         else
           return false;
         return true;
       }},
      {"scale", false, "auto|1..8", "first window size in steps of 320x240",
       [](Settings& s, std::string_view v) {
         // Stores 0 for "auto", outside the range 1..8 that a number may have; the comparison with
         // 0 then makes the result true.
         if (v == "auto") return (s.scale = 0) == 0;
         return parse_int(v, 1, 8, s.scale);
       }},
      {"fullscreen", false, "on|off", "start the window full screen",
       [](Settings& s, std::string_view v) { return parse_bool(v, s.fullscreen); }},
      {"screenshots", false, "DIR",
       "folder for the Alt+S screenshots (default: the pictures folder)",
       [](Settings& s, std::string_view v) {
         if (v.empty()) return false;
         s.screenshots = v;
         return true;
       }},
      {"volume", false, "0..100", "loudness of the speaker",
       [](Settings& s, std::string_view v) { return parse_int(v, 0, 100, s.volume); }},
      {"mute", false, "on|off", "silence the speaker",
       [](Settings& s, std::string_view v) { return parse_bool(v, s.mute); }},
      {"colours", false, "auto|16|256|direct", "colours used by the terminal front-end",
       [](Settings& s, std::string_view v) {
         if (v == "auto")
           s.colours = TerminalColours::Auto;
         else if (v == "16")
           s.colours = TerminalColours::Sixteen;
         else if (v == "256")
           s.colours = TerminalColours::Palette256;
         else if (v == "direct")
           s.colours = TerminalColours::Direct;
         else
           return false;
         return true;
       }},
      {"ctrl_c", false, "ask|interrupt",
       "Ctrl+C in the terminal: ask to quit, or interrupt as a terminal does",
       [](Settings& s, std::string_view v) {
         if (!one_of(v, {"ask", "interrupt"})) return false;
         // one_of has already refused everything but the two words, so one comparison is enough to
         // tell them apart.
         s.ctrl_c_interrupts = v == "interrupt";
         return true;
       }},
      {"graphics", false, "auto|sixel|kitty|braille|sextants|blocks",
       "how the terminal draws graphics modes",
       [](Settings& s, std::string_view v) {
         // "symbols" is a second name for braille that messages and help do not list.
         static const std::pair<std::string_view, TerminalGraphics> kinds[] = {
             {"auto", TerminalGraphics::Auto},       {"sixel", TerminalGraphics::Sixel},
             {"kitty", TerminalGraphics::Kitty},     {"symbols", TerminalGraphics::Braille},
             {"braille", TerminalGraphics::Braille}, {"sextants", TerminalGraphics::Sextants},
             {"blocks", TerminalGraphics::Blocks}};
         for (const auto& [name, kind] : kinds)
           if (v == name) return (s.graphics = kind, true);
         return false;
       }},
      {"contrast", false, "normal|high", "colours: the CGA's own, or high contrast for low vision",
       [](Settings& s, std::string_view v) {
         if (!one_of(v, {"normal", "high"})) return false;
         s.contrast = v == "high" ? render::Contrast::High : render::Contrast::Normal;
         return true;
       }},
      {"zoom", false, "1|2|3", "the window magnified around the cursor (Alt+Z changes it)",
       [](Settings& s, std::string_view v) { return parse_int(v, 1, 3, s.zoom); }},
      {"frontend", true, "auto|window|terminal|lines|none", "default front-end",
       [](Settings& s, std::string_view v) {
         if (!one_of(v, {"auto", "window", "terminal", "lines", "none"})) return false;
         // Kept as text: take_settings makes a --frontend option of it, and `speed` below goes the
         // same way.
         s.frontend = v;
         return true;
       }},
      {"speed", true, "classic|fast", "default pace of the video services",
       [](Settings& s, std::string_view v) {
         if (!one_of(v, {"classic", "fast"})) return false;
         s.speed = v;
         return true;
       }},
      {"printer", false, "FILE|'|COMMAND'", "where the PRN device writes",
       [](Settings& s, std::string_view v) {
         // Any text is taken. The session runs what follows a leading | as a command, treats other
         // text as a file, and sets no printer when it is empty.
         s.printer = v;
         return true;
       }},
      {"drive_b", false, "DIR", "the folder that drive B stands for",
       [](Settings& s, std::string_view v) {
         s.drive_b = v;
         return true;
       }},
      {"speech", false, "on|off", "read the screen aloud",
       [](Settings& s, std::string_view v) { return parse_bool(v, s.speech); }},
      {"speech_rate", false, "80..450", "words a minute of speech",
       [](Settings& s, std::string_view v) { return parse_int(v, 80, 450, s.speech_rate); }},
      {"speech_voice", false, "NAME", "the espeak-ng voice (espeak-ng --voices)",
       [](Settings& s, std::string_view v) {
         if (v.empty() || v.find_first_of("/<>\"") != std::string_view::npos) return false;
         s.speech_voice = v;
         return true;
       }},
  };
  return table;
}

const SettingRule* find_rule(std::string_view name) {
  for (const SettingRule& rule : rules())
    if (name == rule.name) return &rule;
  return nullptr;
}

// The user's configuration folder: $XDG_CONFIG_HOME, else ~/.config ("" when neither is known).
std::string config_home() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, and ~/.config is used in its place.
  if (config != nullptr && *config == '/') return config;
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home) return std::string(home) + "/.config";
  return {};
}

}  // namespace

// Empty when there is no configuration folder; take_settings then reads no file at all.
std::string settings_file_path() {
  std::string folder = config_home();
  return folder.empty() ? folder : folder + "/vek-course/settings";
}

std::string old_settings_file_path() {
  std::string folder = config_home();
  return folder.empty() ? folder : folder + "/course/settings";
}

// Reads the XDG_PICTURES_DIR line of a user-dirs.dirs text without running a shell. With home
// /home/u, the line XDG_PICTURES_DIR="$HOME/Pics" gives /home/u/Pics. Lines of another form are
// skipped, and the result is empty when none fits.
std::string pictures_folder_in(std::string_view user_dirs, std::string_view home) {
  std::string found;
  std::istringstream lines{std::string(user_dirs)};
  for (std::string line; std::getline(lines, line);) {
    std::string_view text = trim(line);
    if (!text.starts_with("XDG_PICTURES_DIR")) continue;
    // 16 is the length of XDG_PICTURES_DIR. A longer name with the same beginning fails the next
    // test, as its next character is not an equals sign.
    text = trim(text.substr(16));
    if (!text.starts_with('=')) continue;
    text = trim(text.substr(1));
    // The size test keeps a lone quote, which is both front and back, from passing as a quoted
    // value.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') continue;
    text = text.substr(1, text.size() - 2);
    // $HOME counts only as a whole word: "$HOMEWORK/x" is neither this case nor an absolute path,
    // so it is skipped. The size is tested first so that text[5] is read only where it exists.
    if (text.starts_with("$HOME") && (text.size() == 5 || text[5] == '/')) {
      if (home.empty()) continue;
      found = std::string(home) + std::string(text.substr(5));
    } else if (text.starts_with('/')) {
      found = std::string(text);
    }
  }
  return found;  // the last assignment wins, as when the shell reads the file
}

// Tries XDG_PICTURES_DIR from the environment, then the user-dirs.dirs file, then Pictures in the
// home folder, the home folder itself, and last the current folder.
std::string default_screenshots_folder() {
  auto is_folder = [](const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  };
  const char* home_variable = std::getenv("HOME");
  std::string home = home_variable != nullptr && *home_variable == '/' ? home_variable : "";
  std::string named;
  const char* variable = std::getenv("XDG_PICTURES_DIR");
  if (variable != nullptr && *variable == '/') {
    named = variable;
  } else {
    std::string text, error, config = config_home();
    if (!config.empty() && read_regular_file(config + "/user-dirs.dirs", 1 << 16, text, error))
      named = pictures_folder_in(text, home);
  }
  // The folder the user's desktop names is made when it is missing, as the desktop would.
  if (!named.empty()) {
    std::error_code failed;
    // create_directories also returns false when it had nothing to make, so an existing folder is
    // tested for first. If the folder cannot be made, the search goes on below.
    if (is_folder(named) || (std::filesystem::create_directories(named, failed) && !failed))
      return named;
  }
  if (!home.empty()) return is_folder(home + "/Pictures") ? home + "/Pictures" : home;
  return ".";
}

// All or nothing: on failure `settings` is unchanged and `message` says why. On success `message`
// is not touched.
bool apply_setting(Settings& settings, std::string_view name, std::string_view value,
                   std::string& message) {
  const SettingRule* rule = find_rule(name);
  if (rule == nullptr) {
    message = "unknown setting \"" + std::string(name) + "\"";
    return false;
  }
  Settings changed = settings;
  if (!rule->set(changed, value)) {
    message = "invalid value \"" + std::string(value) + "\" for setting \"" + rule->name + "\" (" +
              rule->values + ")";
    return false;
  }
  settings = changed;
  return true;
}

namespace {

// The settings file's text; false with the reason when it is there but cannot be read whole.
bool read_settings_text(const std::string& path, std::string& text, std::string& error) {
  struct stat info {};
  // No settings (also where a folder on the way is a file, such as an XDG_CONFIG_HOME naming
  // one): the defaults.
  if (stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) return true;
  return read_regular_file(path, kSettingsLimit, text, error);
}

// A bad line costs only itself: it adds a message and the lines after it still apply. A setting
// given twice keeps its last valid value.
std::vector<std::string> apply_settings_text(const std::string& path, const std::string& text,
                                             Settings& settings) {
  std::vector<std::string> messages;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    std::string_view text_line = trim(line);
    // Only a # at the start makes a comment; after a value it belongs to the value. Skipped lines
    // still count in `number`, so messages give the line an editor shows.
    if (text_line.empty() || text_line.front() == '#') continue;
    std::string where = path + ":" + std::to_string(number) + ": ";
    // The first equals sign splits the line, so a value such as a printer command may hold more of
    // them.
    std::size_t equals = text_line.find('=');
    if (equals == std::string_view::npos) {
      messages.push_back(where + "expected NAME = VALUE, found \"" + std::string(text_line) + "\"");
      continue;
    }
    std::string message;
    if (!apply_setting(settings, trim(text_line.substr(0, equals)),
                       trim(text_line.substr(equals + 1)), message))
      messages.push_back(where + message);
  }
  return messages;
}

// Where the settings file is missing, an older version's file (old_settings_file_path) is read
// into `text` and kept as the settings file, so that it is read from there once only. Kept where
// the new file cannot be written: it is then read again next time.
void adopt_old_settings(const std::string& path, std::string& text) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) return;  // an empty file of the user's own
  std::string old = old_settings_file_path(), error;
  if (old.empty() || stat(old.c_str(), &info) != 0) return;
  if (!read_regular_file(old, kSettingsLimit, text, error)) return;
  std::error_code failed;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), failed);
  if (!failed) authoring::write_output_file(path, text, error);
}

}  // namespace

// Unlike take_settings, it does not look for the older settings file and returns the messages
// instead of printing them. A file that cannot be read gives one message and changes no setting.
std::vector<std::string> load_settings_file(const std::string& path, Settings& settings) {
  std::string text, error;
  if (!read_settings_text(path, text, error)) return {error};
  return apply_settings_text(path, text, settings);
}

// Handles one argument: "--ctrl-c=ask" becomes the name ctrl_c with the value ask. NotSetting
// leaves an argument to the host's own option parsing, and `message` is filled only for Invalid.
OptionResult apply_setting_option(Settings& settings, std::string_view argument,
                                  std::string& message) {
  if (!argument.starts_with("--")) return OptionResult::NotSetting;
  std::string_view body = argument.substr(2);
  std::size_t equals = body.find('=');
  std::string name(body.substr(0, equals));
  for (char& c : name)
    if (c == '-') c = '_';
  const SettingRule* rule = find_rule(name);
  // Comes before the value is looked at, so that --speed=fast stays in the arguments even though
  // "speed" has a rule for the file.
  if (rule != nullptr && rule->host_option) return OptionResult::NotSetting;
  std::string_view value;
  if (equals != std::string_view::npos) {
    value = body.substr(equals + 1);
  } else if (rule != nullptr && (name == "mute" || name == "fullscreen" || name == "speech")) {
    value = "on";  // a switch given alone
  } else if (name == "no_mute" || name == "no_fullscreen" || name == "no_speech") {
    // Drops "no_" and looks the rule up again, as no rule has the negated name. Only the form
    // without a value gets here: --no-mute=on finds no rule and is NotSetting.
    name = name.substr(3);
    rule = find_rule(name);
    value = "off";
  } else if (rule != nullptr) {
    message = "setting \"" + name + "\" needs a value: --" + rule->name + "=" + rule->values;
    return OptionResult::Invalid;
  }
  if (rule == nullptr) return OptionResult::NotSetting;
  return apply_setting(settings, name, value, message) ? OptionResult::Applied
                                                       : OptionResult::Invalid;
}

// Removes the setting options from `args` and leaves the rest in order. Returns an empty string on
// success, else the reason to stop; bad lines in the file are only printed as warnings.
std::string take_settings(std::vector<std::string>& args, Settings& settings) {
  std::string path = settings_file_path();
  if (!path.empty()) {
    std::string text, error;
    if (!read_settings_text(path, text, error)) return "cannot read the settings " + error;
    // Empty text may mean a missing file or an empty one; adopt_old_settings tells the two apart.
    if (text.empty()) adopt_old_settings(path, text);
    for (const std::string& message : apply_settings_text(path, text, settings))
      std::fprintf(stderr, "pchost: %s\n", message.c_str());
  }
  bool drive_b_given = false;
  // The index moves only past arguments that stay, since erasing one brings the next to the same
  // place.
  for (std::size_t i = 0; i < args.size();) {
    const std::string& arg = args[i];
    // The first argument that is not a -- option ends the scan, so the program's own arguments are
    // never taken as settings.
    if (arg == "--" || !arg.starts_with("--")) break;
    if (arg.starts_with("--drive=B:") || arg.starts_with("--drive=b:")) drive_b_given = true;
    std::string message;
    switch (apply_setting_option(settings, arg, message)) {
      case OptionResult::Applied:
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      case OptionResult::Invalid:
        return message;
      case OptionResult::NotSetting:
        ++i;
        break;
    }
  }
  // Settings become host options here, placed before those the user typed: drive_b = work turns
  // into --drive=B:work, unless a drive B was given on the command line.
  std::vector<std::string> defaults;
  if (!settings.frontend.empty()) defaults.push_back("--frontend=" + settings.frontend);
  if (!settings.speed.empty()) defaults.push_back("--speed=" + settings.speed);
  if (!settings.drive_b.empty() && !drive_b_given)
    defaults.push_back("--drive=B:" + settings.drive_b);
  args.insert(args.begin(), defaults.begin(), defaults.end());
  return {};
}

std::string settings_help() {
  std::string text = "settings, as options or as lines NAME = VALUE in " + settings_file_path() +
                     " (NAME with _ for -):\n";
  for (const SettingRule& rule : rules()) {
    std::string name = rule.name;
    std::replace(name.begin(), name.end(), '_', '-');
    // A host option is shown without dashes and marked (file), because the command-line form is
    // not handled as a setting.
    std::string option = std::string(rule.host_option ? "  " : "  --") + name + "=" + rule.values;
    if (rule.host_option) option += " (file)";
    // Pads to 40 columns so that the help texts line up: "  --scale=auto|1..8" has 19 characters
    // and gets 21 blanks. A longer entry, such as graphics, is not cut and pushes its help to the
    // right.
    if (option.size() < 40) option.resize(40, ' ');
    text += option + " " + rule.help + "\n";
  }
  return text;
}

}  // namespace host
