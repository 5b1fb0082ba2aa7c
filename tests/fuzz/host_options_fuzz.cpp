// pchost's command line and settings: the settings file, the setting options and the host's own
// options, as take_settings and parse_options meet them, and the date of --clock=virtual.
//
// Input: the settings file's text, a zero byte, then the arguments separated by zero bytes.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "host/options.h"
#include "host/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::enter_scratch_folder();
  static const bool configured = [] {
    std::filesystem::create_directories("config/vek-course");
    setenv("XDG_CONFIG_HOME", (std::filesystem::current_path() / "config").c_str(), 1);
    return true;
  }();
  (void)configured;
  std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t zero = input.find('\0');
  fuzz::write_file("config/vek-course/settings", input.substr(0, zero));
  std::vector<std::string> args;
  if (zero != std::string::npos) {
    std::string rest = input.substr(zero + 1);
    for (std::size_t at = 0;;) {
      std::size_t end = rest.find('\0', at);
      args.push_back(rest.substr(at, end == std::string::npos ? end : end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }

  host::Settings settings;
  for (const std::string& message :
       host::load_settings_file("config/vek-course/settings", settings))
    if (message.empty()) __builtin_trap();
  for (const std::string& arg : args) {
    std::string message;
    if (host::apply_setting_option(settings, arg, message) == host::OptionResult::Invalid &&
        message.empty())
      __builtin_trap();
    int64_t seconds = 0;
    (void)host::parse_date_time(arg, seconds);
  }
  if (settings.volume < 0 || settings.volume > 100) __builtin_trap();

  std::vector<std::string> taken = args;
  host::Settings taken_settings;
  std::string error = host::take_settings(taken, taken_settings);
  host::Options options;
  if (error.empty()) error = host::parse_options(taken, options, args.size() % 2 == 0);
  if (taken_settings.volume < 0 || taken_settings.volume > 100) __builtin_trap();
  return 0;
}
