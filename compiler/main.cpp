// coursec: the course content compiler.
//   coursec -o PROGRAM SOURCE...      compile and link a course program file (sources in order)
//   coursec --check SOURCE...         report errors and warnings, exit 1 on any error
//   --frames=FILE (repeatable)        the program's frame sources: frame numbers are checked
//   -Werror, -Werror=CATEGORY         warnings (of one category) count as errors
//   -Wno-CATEGORY                     warnings of the category are left out
//   -ferror-limit=N                   at most N errors shown (default 20, 0: all)
//   --diagnostics-format=text|json|sarif, --color=auto|always|never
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
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compile.h"
#include "compiler/new_course.h"
#include "compiler/toolchain.h"
#include "libs/output_file/output_file.h"
#include "libs/posix_files/posix_files.h"

namespace {

// The value matches the exit status that kHelpEnd gives for a wrong command line, so change both
// together.
constexpr int kUsageError = 2;

constexpr const char* kShortUsage =
    "usage: coursec [-o PROGRAM] [--check] [--emit-cpp=FILE [--entry=NAME]] SOURCE...\n";

// The text stops without a newline after "Warning categories:" because main prints each category
// behind it with a leading space, and kHelpEnd then begins with the missing newline.
constexpr const char* kHelp =
    "usage: coursec -o PROGRAM SOURCE...\n"
    "       coursec --check SOURCE...\n"
    "       coursec --emit-cpp=FILE [--entry=NAME] SOURCE...\n"
    "Compiles the course sources, in the order given, into one course program.\n"
    "An error is a source no program can be made of. A warning names its category, as\n"
    "[-Wundeclared] does: the program is built and does what the runtime's rule says.\n"
    "  -o PROGRAM       compile and link the course program file PROGRAM\n"
    "  --check          report every error and warning and write nothing\n"
    "  --emit-cpp=FILE  write the generated C++ to FILE (\"-\": standard output)\n"
    "  --entry=NAME     with --emit-cpp alone: the program as the task function NAME\n"
    "  --new NAME       write the folder NAME with a new course (NAME.crs, NAME.frames,\n"
    "                   NAME.config) and a Makefile that builds, runs and watches it\n"
    "  --frames=FILE    a frame source of the program (repeatable): a frame number that\n"
    "                   none of them defines is a warning\n"
    "  -Werror          every warning counts as an error\n"
    "  -Werror=CATEGORY the warnings of CATEGORY count as errors\n"
    "  -Wno-CATEGORY    the warnings of CATEGORY are not reported\n"
    "  -ferror-limit=N  stop the report after N errors (default 20; 0: no limit)\n"
    "  --diagnostics-format=FORMAT\n"
    "                   text (default), json (one object a line) or sarif (SARIF 2.1.0)\n"
    "  --color=WHEN     colour the text report: auto (default: on a terminal, unless\n"
    "                   NO_COLOR is set), always or never\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "Warning categories:";

constexpr const char* kHelpEnd =
    "\nExit status: 0 done, 1 an error in a source or the build, 2 a wrong command line.\n";

// A wrong command line: the reason (if any), the short usage and where the help is.
int usage(const std::string& reason = "") {
  if (!reason.empty()) std::cerr << "coursec: " << reason << "\n";
  std::cerr << kShortUsage << "Try 'coursec --help'.\n";
  // Returning the status lets a caller in main report and leave in one statement, as in return
  // usage("no SOURCE").
  return kUsageError;
}

// A -W option's category, or a usage error when the table has no such warning category.
bool known_category(const std::string& option, const std::string& category, int& status) {
  // status is written only when the category is unknown; main then returns it as the exit status.
  if (coursec::is_warning_category(category)) return true;
  std::vector<std::string> categories = coursec::warning_categories();
  // The views point into the strings of categories, so that vector has to live until closest_name
  // has returned.
  std::vector<std::string_view> names(categories.begin(), categories.end());
  std::string near = coursec::closest_name(category, names);
  status = usage("unknown warning category in " + option +
                 (near.empty() ? std::string() : " (did you mean " + near + "?)"));
  return false;
}

// Takes letters, digits and underscores with no digit in front, so task_1 passes while 1task and
// an empty name do not. The casts to unsigned char are needed because isalnum and isdigit are
// undefined for negative char values, which UTF-8 bytes can be.
bool is_c_identifier(const std::string& name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

bool read_file(const std::string& path, std::string& text) {
  // Binary mode hands the bytes on unchanged. When the open fails, text is left as it was and the
  // caller words its message from errno, so no other library call should come between the two.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  // An empty file sets the fail bit of content, which nothing tests, so it counts as read and
  // gives an empty text.
  content << in.rdbuf();
  text = content.str();
  return !in.bad();
}

}  // namespace

// Works in stages: scan the arguments, check how they combine, read the files, compile, report,
// and write last. Wrong arguments leave with 2 before a source is opened. --help, --version and
// --new act as soon as the scan meets them, so a bad option in front of them still wins and what
// follows them is not looked at.
int main(int argc, char** argv) {
  std::string output, emit, entry, format = "text", color = "auto";
  bool check = false, has_entry = false;
  int error_limit = 20;
  std::vector<std::string> paths, frame_paths;
  coursec::CheckOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help") {
      std::cout << kHelp;
      for (const std::string& category : coursec::warning_categories())
        std::cout << " " << category;
      std::cout << kHelpEnd << std::flush;
      return 0;
    } else if (arg == "--version") {
      // COURSE_VERSION has to be a string literal macro, since it is joined to its neighbours by
      // literal concatenation.
      std::cout << "coursec " COURSE_VERSION "\n" << std::flush;
      return 0;
    } else if (arg == "--new") {
      if (i + 1 == argc) return usage("--new needs a NAME");
      // The folder from own_folder becomes the BIN of the new Makefile, so the course is built
      // with the tools found there. The ++i takes NAME out of the scan.
      std::string done, error = coursec::new_course(argv[++i], posix_files::own_folder(), done);
      // This prefix is the start of the message new_course returns for a bad name, and it decides
      // between status 2 and status 1. Rewording that message means changing this test too.
      if (error.starts_with("a course's name")) return usage(error);
      if (!error.empty()) {
        std::cerr << "coursec: " << error << "\n";
        return 1;
      }
      std::cout << "coursec: " << done << std::flush;
      return 0;
    } else if (arg == "-o") {
      if (i + 1 == argc) return usage("-o needs a PROGRAM");
      // The next argument is taken whatever it looks like, even with a leading dash, and a later
      // -o replaces an earlier one.
      output = argv[++i];
    } else if (arg == "--check") {
      // The flag lets the run pass the "nothing to do" test. With --check alone, output and emit
      // stay empty, which is what skips both writing steps at the end.
      check = true;
    } else if (arg.starts_with("--emit-cpp=")) {
      // 11 is the length of "--emit-cpp=", so an equal size means nothing follows the equals sign.
      // The numbers in the other option tests are prefix lengths in the same way.
      if (arg.size() == 11) return usage("--emit-cpp needs a FILE");
      emit = arg.substr(11);
    } else if (arg.starts_with("--frames=")) {
      if (arg.size() == 9) return usage("--frames needs a FILE");
      frame_paths.push_back(arg.substr(9));
    } else if (arg == "-Werror") {
      options.warnings.all_errors = true;
    } else if (arg.starts_with("-Werror=")) {
      int status = 0;
      if (!known_category(arg, arg.substr(8), status)) return status;
      options.warnings.errors.insert(arg.substr(8));
    } else if (arg.starts_with("-Wno-")) {
      int status = 0;
      if (!known_category(arg, arg.substr(5), status)) return status;
      options.warnings.silenced.insert(arg.substr(5));
    } else if (arg.starts_with("-ferror-limit=")) {
      const std::string value = arg.substr(14);
      char* end = nullptr;
      // strtol sets errno on overflow but does not clear it on success, so an old value would make
      // a good number look bad.
      errno = 0;
      long n = std::strtol(value.c_str(), &end, 10);
      // An empty value needs its own test, because end then points at the terminating zero just as
      // it does after a good number. For "5x" end stops at the x and the value is refused. The
      // upper bound also keeps the cast to int below from losing anything.
      if (value.empty() || *end || errno || n < 0 || n > 1000000)
        return usage("-ferror-limit needs a number from 0");
      error_limit = static_cast<int>(n);
    } else if (arg.starts_with("--diagnostics-format=")) {
      format = arg.substr(21);
      if (format != "text" && format != "json" && format != "sarif")
        return usage("--diagnostics-format is text, json or sarif");
    } else if (arg.starts_with("--color=")) {
      color = arg.substr(8);
      if (color != "auto" && color != "always" && color != "never")
        return usage("--color is auto, always or never");
    } else if (arg.starts_with("--entry=")) {
      entry = arg.substr(8);
      // Kept apart from entry so that a bare "--entry=" reaches the identifier test and is
      // refused, instead of passing for no entry at all.
      has_entry = true;
    } else if (arg == "--") {
      // What follows "--" is taken as source paths without further tests, which allows a file name
      // that begins with a dash.
      paths.insert(paths.end(), argv + i + 1, argv + argc);
      break;
    } else if (arg.starts_with("-") && arg != "-") {
      // A lone "-" does not come here; it goes to the branch below as a path. A -W option that
      // matched none of the forms above, such as -Wall, does end here.
      return usage("unknown option " + arg);
    } else {
      paths.push_back(arg);
    }
  }
  // These tests wait until the scan is over, because options may come in any order and after the
  // sources.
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

  // The order of the command line is kept, since the program line must be the first line of the
  // first source.
  std::vector<coursec::SourceFile> sources;
  for (const auto& path : paths) {
    coursec::SourceFile source{path, {}};
    // The first file that cannot be read ends the run with 1 before anything is compiled, so there
    // is no report on part of a program.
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
    // Frame sources travel in the options, apart from the course sources, and are used to check
    // frame numbers.
    options.frame_sources.push_back(std::move(source));
  }
  coursec::Compilation result = coursec::compile(sources, entry, options);
  // Reports go to standard error in each format, which leaves standard output to the generated C++
  // of --emit-cpp=-. They are printed before the ok test, so warnings show for a good program too.
  // The colour and the error limit apply to the text form alone.
  if (format == "json") {
    std::cerr << result.errors.format_json(result.names) << std::flush;
  } else if (format == "sarif") {
    std::cerr << result.errors.format_sarif(result.names, COURSE_VERSION) << std::flush;
  } else {
    const char* no_color = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    coursec::ReportOptions report;
    // "always" overrides the environment. "auto" needs standard error to be a terminal, NO_COLOR
    // unset or empty, and TERM other than "dumb"; an unset TERM does not turn colour off.
    report.color = color == "always" ||
                   (color == "auto" && ::isatty(STDERR_FILENO) && !(no_color && *no_color) &&
                    !(term && std::string_view(term) == "dumb"));
    report.error_limit = error_limit;
    std::cerr << result.error_text(report);
    if (!result.errors.empty()) std::cerr << result.errors.summary() << "\n";
    std::cerr << std::flush;
  }
  // Both outputs come after this point, so a failed compile leaves existing files as they were.
  if (!result.ok()) return 1;
  // An empty emit stops at the first half of the second condition, so nothing is written when only
  // -o was given.
  if (emit == "-") {
    std::cout << result.cpp << std::flush;
  } else if (std::string error;
             !emit.empty() && !authoring::write_output_file(emit, result.cpp, error)) {
    std::cerr << "coursec: cannot write " << error << "\n";
    return 1;
  }
  // With both options the C++ file is already written here, and it stays if the build then fails.
  if (!output.empty()) {
    coursec::BuildOutcome outcome = coursec::build_program(result.cpp, output);
    if (!outcome.ok()) {
      std::cerr << "coursec: " << outcome.error << "\n";
      if (outcome.signal) {
        // Ends as the signal would have ended it, now that nothing is left behind.
        std::signal(outcome.signal, SIG_DFL);
        // The default action has to be restored first, or a handler or an ignored signal would let
        // the process live on and hide from the caller how the build ended.
        std::raise(outcome.signal);
        // Reached only if raise did not end the process, for example because the signal is
        // blocked. The value follows the shell convention: signal 2 gives 130.
        return 128 + outcome.signal;
      }
      return 1;
    }
  }
  return 0;
}
