// framec: the frame files of a course program from its readable frame sources.
//   framec -o BASE SOURCE...   writes BASE.FRM and BASE.IND
//   framec --help | --version
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "libs/frame_source/frame_source.h"
#include "tools/authoring/frame_files.h"
#include "tools/authoring/usage.h"

namespace {

// Compiles one or more frame sources into a single pair of frame files. main reads each source
// whole and parses them in turn into one shared FrameSet, gathering errors on the side, then
// prints warnings and errors together in reading order. Only a run without errors goes on to build
// the pair in memory and write it, so a faulty source leaves the files on disk as they were.
constexpr const char* kSynopsis = "usage: framec -o BASE SOURCE...";
constexpr const char* kHelp =
    "usage: framec -o BASE SOURCE...\n"
    "Builds the frame files BASE.FRM and BASE.IND from frame sources, in the order given.\n"
    "  -o BASE      the frame files to write (BASE.FRM and BASE.IND)\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n"
    "Exit status: 0 done, 1 an error in a source or a file, 2 a wrong command line.\n";

}  // namespace

int main(int argc, char** argv) {
  std::string base;
  std::vector<std::string> sources;
  if (const std::optional<int> status =
          tools::output_and_sources(argc, argv, "framec", kSynopsis, kHelp, "BASE", base, sources))
    return *status;
  if (sources.empty()) return tools::usage_error("framec", kSynopsis, "no SOURCE");
  authoring::FrameSet set;
  authoring::SourceErrors errors;
  // Whole texts by file name, kept past parsing because a report is made from the text of the file
  // it concerns.
  std::map<std::string, std::string> texts;
  for (const std::string& name : sources) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    if (!in || !(text << in.rdbuf())) {
      std::fprintf(stderr, "framec: cannot read %s\n", name.c_str());
      return 1;
    }
    texts[name] = text.str();
    std::istringstream source(texts[name]);
    authoring::parse_frame_source(name, source, set, errors);
  }
  authoring::SourceErrors all = set.warnings;
  all.insert(all.end(), errors.begin(), errors.end());
  // Follows the order of the command line, not of the names: with b.frames a.frames, everything
  // about b comes first. Warnings were put in ahead of errors, and the stable sort keeps them so
  // where file, line and column are the same.
  std::stable_sort(all.begin(), all.end(), [&](const auto& a, const auto& b) {
    const auto order = [&](const std::string& file) {
      return std::find(sources.begin(), sources.end(), file) - sources.begin();
    };
    return std::tuple(order(a.file), a.line, a.column) <
           std::tuple(order(b.file), b.line, b.column);
  });
  for (const auto& error : all)
    std::fputs(authoring::report(error, texts[error.file]).c_str(), stderr);
  if (!all.empty())
    std::fprintf(stderr, "%zu error%s, %zu warning%s\n", errors.size(),
                 errors.size() == 1 ? "" : "s", set.warnings.size(),
                 set.warnings.size() == 1 ? "" : "s");
  // Warnings alone do not stop the build: they are printed and the exit status can still be 0.
  if (!errors.empty()) return 1;
  authoring::FrameFiles files;
  if (!authoring::build_frame_files(set.frames, set.endCharacter, files)) {
    std::fprintf(stderr, "framec: the frame texts are too long for the index\n");
    return 1;
  }
  std::string error;
  if (!authoring::write_frame_files(base, files, error)) {
    std::fprintf(stderr, "framec: cannot write %s\n", error.c_str());
    return 1;
  }
  return 0;
}
