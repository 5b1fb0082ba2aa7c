// Content sources into the compiler's check and C++ generation (what `coursec --check` and
// `--emit-cpp` run; no C++ compiler is started). One input may carry several sources, split at
// a line "%%next".
#include <string>
#include <vector>

#include "compiler/compile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string all(reinterpret_cast<const char*>(data), size);
  const std::string separator = "\n%%next\n";
  std::vector<coursec::SourceFile> sources;
  std::size_t from = 0;
  while (sources.size() < 8) {
    std::size_t at = all.find(separator, from);
    std::string name = "s" + std::to_string(sources.size()) + ".crs";
    if (at == std::string::npos) {
      sources.push_back({name, all.substr(from)});
      break;
    }
    sources.push_back({name, all.substr(from, at - from)});
    from = at + separator.size();
  }
  coursec::Compilation result = coursec::compile(sources);
  if (result.ok() == result.cpp.empty() && !result.program.files.empty()) __builtin_trap();
  (void)result.error_text();
  return 0;
}
