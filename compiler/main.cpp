// coursec: the course content compiler.
//   coursec -o PROGRAM SOURCE...      compile and link a course program file (sources in order)
//   coursec --check SOURCE...         report errors as FILE:LINE:COLUMN: message, exit 1 on any
//   --frames=FILE (repeatable)        the program's frame sources: frame numbers are checked
//   -Werror                           warnings count as errors
//   coursec --emit-cpp=FILE [--entry=NAME] SOURCE...
//                                     the generated C++ (FILE "-": standard output): with
//                                     --entry, the program as the task function NAME; without,
//                                     the module a course program file carries
//   coursec --new NAME                a new course in the folder NAME, with its build lines
//   coursec --help | --version
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/compile.h"
#include "compiler/new_course.h"
#include "compiler/toolchain.h"
#include "tools/authoring/output_file.h"

namespace {

constexpr int kUsageError = 2;

constexpr const char* kShortUsage =
    "usage: coursec [-o PROGRAM] [--check] [--emit-cpp=FILE [--entry=NAME]] SOURCE...\n";

constexpr const char* kHelp =
    "usage: coursec -o PROGRAM SOURCE...\n"
    "       coursec --check SOURCE...\n"
    "       coursec --emit-cpp=FILE [--entry=NAME] SOURCE...\n"
    "Compiles the course sources, in the order given, into one course program.\n"
    "  -o PROGRAM       compile and link the course program file PROGRAM\n"
    "  --check          report every error as FILE:LINE:COLUMN: message and write nothing\n"
    "  --emit-cpp=FILE  write the generated C++ to FILE (\"-\": standard output)\n"
    "  --entry=NAME     with --emit-cpp alone: the program as the task function NAME\n"
    "  --new NAME       write the folder NAME with a new course (NAME.crs, NAME.frames,\n"
    "                   NAME.config) and a Makefile that builds, runs and watches it\n"
    "  --frames=FILE    a frame source of the program (repeatable): a frame number that\n"
    "                   none of them defines is an error\n"
    "  -Werror          warnings (a variable declared twice, a label no jump reaches)\n"
    "                   count as errors\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "Exit status: 0 done, 1 an error in a source or the build, 2 a wrong command line.\n";

// A wrong command line: the reason (if any), the short usage and where the help is.
int usage(const std::string& reason = "") {
  if (!reason.empty()) std::cerr << "coursec: " << reason << "\n";
  std::cerr << kShortUsage << "Try 'coursec --help'.\n";
  return kUsageError;
}

bool is_c_identifier(const std::string& name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

bool read_file(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  text = content.str();
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  std::string output, emit, entry;
  bool check = false, has_entry = false;
  std::vector<std::string> paths, frame_paths;
  coursec::CheckOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help") {
      std::cout << kHelp << std::flush;
      return 0;
    } else if (arg == "--version") {
      std::cout << "coursec " COURSE_VERSION "\n" << std::flush;
      return 0;
    } else if (arg == "--new") {
      if (i + 1 == argc) return usage("--new needs a NAME");
      std::string done, error = coursec::new_course(argv[++i], coursec::own_folder(), done);
      if (error.starts_with("a course's name")) return usage(error);
      if (!error.empty()) {
        std::cerr << "coursec: " << error << "\n";
        return 1;
      }
      std::cout << "coursec: " << done << std::flush;
      return 0;
    } else if (arg == "-o") {
      if (i + 1 == argc) return usage("-o needs a PROGRAM");
      output = argv[++i];
    } else if (arg == "--check") {
      check = true;
    } else if (arg.starts_with("--emit-cpp=")) {
      if (arg.size() == 11) return usage("--emit-cpp needs a FILE");
      emit = arg.substr(11);
    } else if (arg.starts_with("--frames=")) {
      if (arg.size() == 9) return usage("--frames needs a FILE");
      frame_paths.push_back(arg.substr(9));
    } else if (arg == "-Werror") {
      options.warnings_are_errors = true;
    } else if (arg.starts_with("--entry=")) {
      entry = arg.substr(8);
      has_entry = true;
    } else if (arg == "--") {
      paths.insert(paths.end(), argv + i + 1, argv + argc);
      break;
    } else if (arg.starts_with("-") && arg != "-") {
      return usage("unknown option " + arg);
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.empty()) return usage("no SOURCE");
  if (output.empty() && emit.empty() && !check)
    return usage("nothing to do: give -o, --check or --emit-cpp");
  // A course program file carries the module form, so a task entry goes only with --emit-cpp.
  if (has_entry && !is_c_identifier(entry)) {
    return usage("--entry needs a C identifier");
  }
  if (has_entry && (emit.empty() || !output.empty())) {
    return usage(
        "--entry goes with --emit-cpp alone (a course program file carries the module form)");
  }

  std::vector<coursec::SourceFile> sources;
  for (const auto& path : paths) {
    coursec::SourceFile source{path, {}};
    if (!read_file(path, source.text)) {
      std::cerr << path << ": cannot read: " << std::strerror(errno) << "\n";
      return 1;
    }
    sources.push_back(std::move(source));
  }
  for (const auto& path : frame_paths) {
    coursec::SourceFile source{path, {}};
    if (!read_file(path, source.text)) {
      std::cerr << path << ": cannot read: " << std::strerror(errno) << "\n";
      return 1;
    }
    options.frame_sources.push_back(std::move(source));
  }
  coursec::Compilation result = coursec::compile(sources, entry, options);
  std::cerr << result.error_text() << std::flush;
  if (!result.ok()) return 1;
  if (emit == "-") {
    std::cout << result.cpp << std::flush;
  } else if (std::string error;
             !emit.empty() && !authoring::write_output_file(emit, result.cpp, error)) {
    std::cerr << "coursec: cannot write " << error << "\n";
    return 1;
  }
  if (!output.empty()) {
    coursec::BuildOutcome outcome = coursec::build_program(result.cpp, output);
    if (!outcome.ok()) {
      std::cerr << "coursec: " << outcome.error << "\n";
      if (outcome.signal) {
        // Ends as the signal would have ended it, now that nothing is left behind.
        std::signal(outcome.signal, SIG_DFL);
        std::raise(outcome.signal);
        return 128 + outcome.signal;
      }
      return 1;
    }
  }
  return 0;
}
