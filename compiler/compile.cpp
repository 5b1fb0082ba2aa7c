#include "compiler/compile.h"

#include "compiler/analysis.h"
#include "compiler/generator.h"
#include "compiler/parser.h"

namespace coursec {

Compilation compile(const std::vector<SourceFile>& sources, const std::string& task_entry) {
  Compilation result;
  for (const auto& source : sources) result.program.files.push_back(source.name);
  if (sources.empty()) return result;
  for (std::size_t i = 0; i < sources.size(); ++i)
    parse_source(result.program, static_cast<int>(i), sources[i].text, result.errors);
  analyse(result.program, result.errors);
  if (result.ok()) result.cpp = generate_cpp(result.program, task_entry);
  return result;
}

}  // namespace coursec
