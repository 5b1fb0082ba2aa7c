// cfgwrite: the 51-byte configuration file of a course program from its readable settings.
//   cfgwrite -o FILE.CFG SOURCE
//   cfgwrite --help | --version
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "libs/output_file/output_file.h"
#include "tools/authoring/config_source.h"
#include "tools/authoring/usage.h"

namespace {

constexpr const char* kSynopsis = "usage: cfgwrite -o FILE.CFG SOURCE";
constexpr const char* kHelp =
    "usage: cfgwrite -o FILE.CFG SOURCE\n"
    "Writes the 51-byte configuration file FILE.CFG from the settings source SOURCE.\n"
    "  -o FILE.CFG  the configuration file to write\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n"
    "Exit status: 0 done, 1 an error in the source or a file, 2 a wrong command line.\n";

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  std::vector<std::string> sources;
  // A value means the command line is already answered, by help, version or an error message, and
  // only the exit status is left to pass on.
  if (const std::optional<int> status = tools::output_and_sources(
          argc, argv, "cfgwrite", kSynopsis, kHelp, "FILE.CFG", output, sources))
    return *status;
  // One source makes one record: a second would silently replace the first.
  if (sources.size() != 1)
    return tools::usage_error("cfgwrite", kSynopsis,
                              sources.empty() ? "no SOURCE" : "one SOURCE only");
  const std::string& source = sources.front();
  std::ifstream file(source, std::ios::binary);
  std::ostringstream text;
  // Inserting rdbuf sets the fail bit when no character is copied, so an empty source ends here as
  // well as one that cannot be opened.
  if (!file || !(text << file.rdbuf())) {
    std::fprintf(stderr, "cfgwrite: cannot read %s\n", source.c_str());
    return 1;
  }
  // The parser is handed a configuration already filled with the defaults, not an uninitialised
  // one.
  course::CourseConfig config = authoring::default_config();
  authoring::SourceErrors errors;
  // The parser reads from a stream of its own, while the full text stays at hand for the reports
  // below.
  std::istringstream in(text.str());
  authoring::parse_config_source(source, in, config, errors);
  for (const auto& error : errors) std::fputs(authoring::report(error, text.str()).c_str(), stderr);
  // The count follows the reports: "1 error, 0 warnings", or "2 errors, 0 warnings".
  if (!errors.empty())
    std::fprintf(stderr, "%zu error%s, 0 warnings\n", errors.size(), errors.size() == 1 ? "" : "s");
  if (!errors.empty()) return 1;
  // Reached only without errors, so a faulty source never touches an existing output file.
  const std::string record = authoring::config_record(config);
  std::string error;
  if (!authoring::write_output_file(output, record, error)) {
    std::fprintf(stderr, "cfgwrite: cannot write %s\n", error.c_str());
    return 1;
  }
  return 0;
}
