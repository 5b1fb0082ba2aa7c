#include "host/key_script.h"

#include "host/options.h"

namespace host {

bool KeyScript::load(const std::string& path, std::string& error) {
  std::string bytes;
  if (!read_regular_file(path, kKeyScriptLimit, bytes, error)) return false;
  bytes_ = std::move(bytes);
  next_ = 0;
  return true;
}

std::string KeyScript::next() {
  if (empty()) return {};
  std::size_t length = bytes_[next_] == '\0' && next_ + 1 < bytes_.size() ? 2 : 1;
  std::string key = bytes_.substr(next_, length);
  next_ += length;
  return key;
}

}  // namespace host
