// What the whole-program benchmarks share: their command line and the folder of the programs
// they start (their own).
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace bench {

// Reads --NAME=N options into `values` (each at least 1, or 2 for seconds); false after a usage
// line for anything else.
inline bool read_options(int argc, char** argv, const char* program,
                         std::map<std::string, int>& values) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::size_t equals = arg.find('=');
    auto known = arg.rfind("--", 0) == 0 && equals != std::string::npos
                     ? values.find(arg.substr(2, equals - 2))
                     : values.end();
    if (known == values.end()) {
      std::string usage;
      for (const auto& [name, value] : values)
        usage += " [--" + name + "=" + std::to_string(value) + "]";
      std::fprintf(stderr, "usage: %s%s\n", program, usage.c_str());
      return false;
    }
    known->second =
        std::max(known->first == "seconds" ? 2 : 1, std::atoi(arg.c_str() + equals + 1));
  }
  return true;
}

// The folder of this program, where pchost and bench_probe are built too; empty if unknown.
inline std::string own_folder() {
  char self[4096];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return {};
  std::string path(self, static_cast<std::size_t>(length));
  return path.substr(0, path.rfind('/'));
}

}  // namespace bench
