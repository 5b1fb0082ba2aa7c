// framec: the frame files of a course program from its readable frame sources.
//   framec -o BASE SOURCE...   writes BASE.FRM and BASE.IND
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tools/authoring/frame_files.h"
#include "tools/authoring/frame_source.h"

int main(int argc, char** argv) {
  std::string base;
  std::vector<std::string> sources;
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "-o") == 0 && k + 1 < argc) {
      base = argv[++k];
    } else {
      sources.push_back(argv[k]);
    }
  }
  if (base.empty() || sources.empty()) {
    std::fprintf(stderr, "usage: framec -o BASE SOURCE...\n");
    return 2;
  }
  authoring::FrameSet set;
  authoring::SourceErrors errors;
  for (const std::string& name : sources) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "framec: cannot read %s\n", name.c_str());
      return 1;
    }
    authoring::parse_frame_source(name, in, set, errors);
  }
  for (const std::string& warning : set.warnings) std::fprintf(stderr, "%s\n", warning.c_str());
  for (const auto& error : errors) std::fprintf(stderr, "%s\n", describe(error).c_str());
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
