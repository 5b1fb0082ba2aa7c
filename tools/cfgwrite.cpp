// cfgwrite: the 51-byte configuration file of a course program from its readable settings.
//   cfgwrite -o FILE.CFG SOURCE
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "tools/authoring/config_source.h"
#include "tools/authoring/output_file.h"

int main(int argc, char** argv) {
  std::string output, source;
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "-o") == 0 && k + 1 < argc) {
      output = argv[++k];
    } else {
      source = argv[k];
    }
  }
  if (output.empty() || source.empty()) {
    std::fprintf(stderr, "usage: cfgwrite -o FILE.CFG SOURCE\n");
    return 2;
  }
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cfgwrite: cannot read %s\n", source.c_str());
    return 1;
  }
  course::CourseConfig config = authoring::default_config();
  authoring::SourceErrors errors;
  authoring::parse_config_source(source, in, config, errors);
  for (const auto& error : errors) std::fprintf(stderr, "%s\n", describe(error).c_str());
  if (!errors.empty()) return 1;
  const std::string record = authoring::config_record(config);
  std::string error;
  if (!authoring::write_file_atomically(output, record, error)) {
    std::fprintf(stderr, "cfgwrite: cannot write %s\n", error.c_str());
    return 1;
  }
  return 0;
}
