/*
 * Loads a key script whole and hands it out key by key; `next_` is where the following key starts.
 */
#include "host/key_script.h"

#include <sys/stat.h>

#include "host/options.h"

namespace host {

namespace {

// /dev/null, by any name: the usual way to say "no keys".
bool is_null_device(const std::string& path) {
  struct stat named {
  }, null{};
  // Device numbers are compared, not paths, so a link to the null device counts too.
  return stat(path.c_str(), &named) == 0 && S_ISCHR(named.st_mode) &&
         stat("/dev/null", &null) == 0 && named.st_rdev == null.st_rdev;
}

}  // namespace

bool KeyScript::load(const std::string& path, std::string& error) {
  if (is_null_device(path)) {
    bytes_.clear();
    next_ = 0;
    return true;
  }
  std::string bytes;
  // Read into a local, so a failure leaves the script already held untouched.
  if (!read_regular_file(path, kKeyScriptLimit, bytes, error)) return false;
  bytes_ = std::move(bytes);
  next_ = 0;
  return true;
}

std::string KeyScript::next() {
  if (empty()) return {};
  // Bytes 0, 72, 13 give two keys, of two bytes and one; a 0 that ends the script is a key alone.
  std::size_t length = bytes_[next_] == '\0' && next_ + 1 < bytes_.size() ? 2 : 1;
  std::string key = bytes_.substr(next_, length);
  next_ += length;
  return key;
}

}  // namespace host
