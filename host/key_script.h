// The keys of --keys: one key each time the program waits for a key. A key is one byte, or the
// byte 0 and the byte after it (an extended key and its scan code).
#pragma once

#include <cstddef>
#include <string>

namespace host {

class KeyScript {
 public:
  KeyScript() = default;
  explicit KeyScript(std::string bytes) : bytes_(std::move(bytes)) {}
  // Reads the script from a regular file of at most kKeyScriptLimit bytes; false with the reason
  // in `error` otherwise.
  bool load(const std::string& path, std::string& error);

  bool empty() const { return next_ >= bytes_.size(); }
  // The next key's bytes (empty when the script is used up).
  std::string next();

 private:
  std::string bytes_;
  std::size_t next_ = 0;
};

}  // namespace host
