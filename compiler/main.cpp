// coursec: the course content compiler.
//   coursec -o PROGRAM SOURCE...      compile and link a course program (sources in order)
//   coursec --check SOURCE...         report errors as FILE:LINE: message, exit 1 on any
//   coursec --emit-cpp=FILE SOURCE... the generated C++ (FILE "-": standard output)
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/compile.h"
#include "compiler/toolchain.h"

namespace {

constexpr int kUsageError = 2;

int usage() {
  std::cerr << "usage: coursec -o PROGRAM SOURCE...\n"
               "       coursec --check SOURCE...\n"
               "       coursec --emit-cpp=FILE SOURCE...\n";
  return kUsageError;
}

bool read_file(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  text = content.str();
  return !in.bad();
}

bool write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::string output, emit;
  bool check = false;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (arg == "--check") {
      check = true;
    } else if (arg.starts_with("--emit-cpp=") && arg.size() > 11) {
      emit = arg.substr(11);
    } else if (arg == "--") {
      paths.insert(paths.end(), argv + i + 1, argv + argc);
      break;
    } else if (arg.starts_with("-") && arg != "-") {
      return usage();
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.empty() || (output.empty() && emit.empty() && !check)) return usage();

  std::vector<coursec::SourceFile> sources;
  for (const auto& path : paths) {
    coursec::SourceFile source{path, {}};
    if (!read_file(path, source.text)) {
      std::cerr << path << ": cannot read: " << std::strerror(errno) << "\n";
      return 1;
    }
    sources.push_back(std::move(source));
  }
  coursec::Compilation result = coursec::compile(sources);
  if (!result.ok()) {
    std::cerr << result.error_text();
    return 1;
  }
  if (emit == "-") {
    std::cout << result.cpp << std::flush;
  } else if (!emit.empty() && !write_file(emit, result.cpp)) {
    std::cerr << "coursec: cannot write " << emit << "\n";
    return 1;
  }
  if (!output.empty()) {
    std::string error;
    if (!coursec::build_program(result.cpp, output, error)) {
      std::cerr << "coursec: " << error << "\n";
      return 1;
    }
  }
  return 0;
}
