// coursels, the language server of the course language: the Language Server Protocol's
// requests and notifications in, its answers and diagnostics out, as JSON values. The transport
// (Content-Length framed messages on standard input and output) is the program's own.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace coursels {

class Server {
 public:
  using Send = std::function<void(const nlohmann::json&)>;
  explicit Server(Send send);
  ~Server();

  // One message from the client: a request is answered through `send`, and a change to a
  // document sends the diagnostics of its program.
  void handle(const nlohmann::json& message);

  // After the exit notification: whether the client may stop waiting, and the exit status
  // (0 when shutdown came first).
  bool finished() const;
  int exit_status() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Reads one framed message from `in` into `body`; false at the end of the input or on a broken
// header.
bool read_message(std::FILE* in, std::string& body);
void write_message(std::FILE* out, const std::string& body);

}  // namespace coursels
