// pchost in WebAssembly under node, on the real file system: the same command line and files as
// the native pchost with --frontend=none, so that the tests can run a key script both ways and
// compare the snapshots.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/options.h"
#include "host/program_start.h"
#include "web/host/web_host.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  host::Options options;
  std::string error = host::parse_options(args, options);
  if (error.empty() && !options.png_file.empty()) error = "--png: no PNG files in this build";
  if (error.empty() && options.frontend != host::FrontendKind::None &&
      options.frontend != host::FrontendKind::Auto)
    error = "--frontend: only none in this build";
  if (error.empty() && options.resume != host::Resume::Default &&
      options.resume != host::Resume::No)
    error = "--resume: the page keeps its own place; not in this build";
  if (error.empty()) {
    host::web::WebHost host(options, false);
    if (host.prepare(error)) std::exit(host.run());  // exit(): main may have been suspended
  }
  std::fprintf(stderr, "pchost: %s\nTry 'pchost --help'.\n", error.c_str());
  std::exit(host::kExitHostFailed);
}
