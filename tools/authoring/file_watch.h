// Sleeping until files change: inotify on their folders where the system has it, else a look at
// their modification times twice a second. Nothing here spins.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace authoring {

class FileWatch {
 public:
  explicit FileWatch(const std::vector<std::string>& paths);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  static constexpr int kChanged = -1;
  // Sleeps until one of the files is written, replaced, made or removed (then returns kChanged,
  // once the files have been quiet for a tenth of a second, so that one save is one change), or
  // until one of `also` is readable (then returns its place in `also`).
  int wait(const std::vector<int>& also = {});

 private:
  struct Watched {
    std::filesystem::path path;
    std::filesystem::file_time_type time;
    std::uintmax_t size;
  };
  std::vector<Watched> files_;
  int inotify_ = -1;
  bool pending_ = false;  // a change not yet told when one of `also` ended the last wait
  bool changed_by_event();
  bool changed_on_disk();
};

}  // namespace authoring
