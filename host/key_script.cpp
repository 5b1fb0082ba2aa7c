#include "host/key_script.h"

#include <fstream>
#include <iterator>

namespace host {

bool KeyScript::load(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  next_ = 0;
  return !file.bad();
}

std::string KeyScript::next() {
  if (empty()) return {};
  std::size_t length = bytes_[next_] == '\0' && next_ + 1 < bytes_.size() ? 2 : 1;
  std::string key = bytes_.substr(next_, length);
  next_ += length;
  return key;
}

}  // namespace host
