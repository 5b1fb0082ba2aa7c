// pchost: the emulated PC's monitor, keyboard and speaker. Creates a machine, runs a program on
// it and ends with the program's exit status.
#include <cstdio>
#include <string>
#include <vector>

#include "host/options.h"
#include "host/session.h"
#include "host/settings.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(host::kUsage, stdout);
    std::fputs(host::settings_help().c_str(), stdout);
    return 0;
  }
  host::Options options;
  std::string error = host::take_settings(args);
  if (error.empty()) error = host::parse_options(args, options);
  if (!error.empty()) {
    std::fprintf(stderr, "pchost: %s\n%s", error.c_str(), host::kUsage);
    return host::kExitHostFailed;
  }
  return host::run_session(options);
}
