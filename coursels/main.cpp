// coursels: the language server of the course language, on standard input and output.
//   coursels [--stdio]     serve one editor until it says exit
//   coursels --help | --version
#include <cstdio>
#include <cstring>
#include <iostream>

#include "coursels/server.h"

namespace {

// The usage text of --help goes to standard output with status 0. The shorter text for an unknown
// option goes to standard error with status 2.
constexpr const char* kHelp =
    "usage: coursels [--stdio]\n"
    "The language server of the course language (Language Server Protocol on standard input\n"
    "and output): coursec's diagnostics, hover, completion, definitions, references and\n"
    "document symbols for course sources (.crs) and frame sources (.frames). A document's\n"
    "program is every .crs and .frames file of its folder, the one with the program line first.\n"
    "  --stdio    talk on standard input and output (the default)\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  // Options act in the order given: --help --bad prints the help and returns 0, while --bad --help
  // returns 2.
  for (int k = 1; k < argc; ++k) {
    if (!std::strcmp(argv[k], "--help")) {
      std::cout << kHelp;
      return 0;
    }
    if (!std::strcmp(argv[k], "--version")) {
      std::cout << "coursels " << COURSE_VERSION << "\n";
      return 0;
    }
    if (std::strcmp(argv[k], "--stdio") != 0) {
      std::cerr << "coursels: unknown option " << argv[k]
                << "\nusage: coursels [--stdio]\nTry 'coursels --help'.\n";
      return 2;
    }
  }
  // Replies leave through this callback, so the server itself never touches the output stream.
  coursels::Server server(
      [](const nlohmann::json& message) { coursels::write_message(stdout, message.dump()); });
  std::string body;
  // Testing finished() first keeps the loop from blocking on another read once exit has arrived.
  while (!server.finished() && coursels::read_message(stdin, body)) {
    // With exceptions turned off, bad JSON comes back as a discarded value. Its id can't be known,
    // so the error carries a null id and serving goes on.
    nlohmann::json message = nlohmann::json::parse(body, nullptr, false);
    if (message.is_discarded()) {
      coursels::write_message(stdout,
                              nlohmann::json{{"jsonrpc", "2.0"},
                                             {"id", nullptr},
                                             {"error", {{"code", -32700}, {"message", "not JSON"}}}}
                                  .dump());
      continue;
    }
    server.handle(message);
  }
  // Input that ends before exit counts as a failure.
  return server.finished() ? server.exit_status() : 1;
}
