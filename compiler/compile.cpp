/*
 * Turns source texts into C++ in one pass: each source is parsed into one shared program, frame
 * sources give the set of known frame numbers, then the whole program is checked and generated.
 * Every stage reports into the same diagnostics, so one run can show errors from all of them.
 */
#include "compiler/compile.h"

#include <sstream>

#include "compiler/analysis.h"
#include "compiler/generator.h"
#include "compiler/parser.h"
#include "libs/frame_source/frame_source.h"

namespace coursec {

Compilation compile(const std::vector<SourceFile>& sources, const std::string& task_entry,
                    const CheckOptions& options) {
  Compilation result;
  result.errors.set_policy(options.warnings);
  for (const auto& source : sources) {
    result.program.files.push_back(source.name);
    result.names.push_back(source.name);
    result.texts.push_back(source.text);
  }
  for (const auto& source : options.frame_sources) {
    result.names.push_back(source.name);
    result.texts.push_back(source.text);
  }
  // Ends with no errors and an empty `cpp`; frame sources go unread.
  if (sources.empty()) return result;
  for (std::size_t i = 0; i < sources.size(); ++i)
    parse_source(result.program, static_cast<int>(i), sources[i].text, result.errors);

  std::set<int> frames;
  if (!options.frame_sources.empty()) {
    authoring::FrameSet set;
    authoring::SourceErrors frame_errors;
    for (const auto& source : options.frame_sources) {
      std::istringstream in(source.text);
      authoring::parse_frame_source(source.name, in, set, frame_errors);
    }
    for (const auto& error : frame_errors) {
      // Frame sources follow the program's in `names`, so with two program files the search starts
      // at 2. An unmatched name ends on the last entry.
      int file = static_cast<int>(sources.size());
      while (static_cast<std::size_t>(file) + 1 < result.names.size() &&
             result.names[file] != error.file)
        ++file;
      result.errors.report(DiagnosticId::FrameSource, {file, error.line, error.column},
                           error.message, error.hint, error.length);
    }
    for (const auto& [number, text] : set.frames) frames.insert(number);
  }
  // Null turns the frame number check off, whereas an empty set would reject every written number.
  analyse(result.program, result.errors, options.frame_sources.empty() ? nullptr : &frames);
  if (result.ok()) result.cpp = generate_cpp(result.program, task_entry);
  return result;
}

}  // namespace coursec
