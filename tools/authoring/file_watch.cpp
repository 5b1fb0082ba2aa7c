/*
 * Sleeps in poll until watched files change or a caller's descriptor has something to report. The
 * constructor records each file's time and size and sets an inotify watch on each folder; if that
 * fails, `wait` compares times and sizes at intervals instead. Either way a first change only
 * starts a quiet period, and the change is told once that passes without another. A change cut
 * short by a caller's descriptor is kept in `pending_` for the next call.
 */
#include "tools/authoring/file_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <set>

namespace authoring {

namespace {

constexpr int kQuietMs = 100;
constexpr int kLookMs = 500;  // without inotify
constexpr uint32_t kEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ATTRIB;

// A failed look gives a fixed value instead of throwing, here and in size_of. A missing file
// therefore equals itself from look to look, and differs once it appears.
std::filesystem::file_time_type time_of(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::last_write_time(path, ignored);
}

std::uintmax_t size_of(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::file_size(path, ignored);
}

}  // namespace

FileWatch::FileWatch(const std::vector<std::string>& paths) {
  std::set<std::filesystem::path> folders;
  for (const std::string& name : paths) {
    std::filesystem::path path = std::filesystem::absolute(name).lexically_normal();
    files_.push_back({path, time_of(path), size_of(path)});
    // The folder is watched, not the file: a file replaced by a rename is a new inode, and a watch
    // on the old one would not see it. The set keeps one entry for files that share a folder.
    folders.insert(path.parent_path());
  }
  // Non-blocking, so that the read loop in changed_by_event ends when no events are left.
  inotify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  for (const std::filesystem::path& folder : folders) {
    // One folder that cannot be watched gives up inotify for all, and `wait` falls back to looking
    // at the disk.
    if (inotify_ >= 0 && inotify_add_watch(inotify_, folder.c_str(), kEvents) < 0) {
      ::close(inotify_);
      inotify_ = -1;
    }
  }
}

FileWatch::~FileWatch() {
  if (inotify_ >= 0) ::close(inotify_);
}

// Drains the events waiting; whether one of them names a watched file.
bool FileWatch::changed_by_event() {
  alignas(inotify_event) char buffer[8192];
  bool changed = false;
  for (ssize_t got; (got = ::read(inotify_, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->len > 0)
        for (const Watched& file : files_)
          if (file.path.filename() == event->name) changed = true;
      at += sizeof(inotify_event) + event->len;
    }
  }
  return changed;
}

// Whether a file's time or size differs from the last look (which it then becomes).
bool FileWatch::changed_on_disk() {
  // No early return on a difference: every file's record must be brought up to date, or the next
  // look would report the same change again.
  bool changed = false;
  for (Watched& file : files_) {
    const auto time = time_of(file.path);
    const auto size = size_of(file.path);
    if (time != file.time || size != file.size) changed = true;
    file.time = time;
    file.size = size;
  }
  return changed;
}

int FileWatch::wait(const std::vector<int>& also) {
  std::vector<pollfd> fds;
  for (int fd : also) fds.push_back({fd, POLLIN, 0});
  if (inotify_ >= 0) fds.push_back({inotify_, POLLIN, 0});
  // A change seen before one of `also` woke the last wait is still to be told.
  bool changed = pending_;
  pending_ = false;
  for (;;) {
    // After a change, wait out the quiet time; otherwise sleep without limit on inotify, or until
    // the next look without it.
    const int timeout = changed ? kQuietMs : inotify_ >= 0 ? -1 : kLookMs;
    const int ready = ::poll(fds.data(), fds.size(), timeout);
    if (ready < 0 && errno != EINTR) return kChanged;
    // The caller's descriptors come first in `fds`, so index k there is also the place in `also`.
    for (std::size_t k = 0; k < also.size(); ++k) {
      if (fds[k].revents) {
        pending_ = changed;
        return static_cast<int>(k);
      }
    }
    // Writes at 0, 60 and 120 ms each restart the quiet time, so with inotify the change is told
    // at about 220 ms.
    const bool now = inotify_ >= 0 ? ready > 0 && changed_by_event() : changed_on_disk();
    if (ready == 0 && changed && !now) {
      changed_on_disk();
      return kChanged;
    }
    changed = changed || now;
  }
}

}  // namespace authoring
