// A run of the built course in a scratch copy of the course folder, headless, on the virtual
// clock, driven by a key script, with a snapshot at every wait; and test programs of this folder
// built with coursec.
#pragma once

#include <string>
#include <vector>

#include "e2e_support.h"

namespace e2e {

// Compiles `source`, a content program of this folder, into `folder` as the program `base`, with
// the configuration `config` and empty frame files; returns coursec's exit status (its messages
// are the folder's output()).
inline int build_program(const Scratch& folder, const std::string& base, const std::string& source,
                         const std::string& config) {
  const int status = folder.run({COURSEC_PATH, "-o", base, fs::path(E2E_SOURCE_DIR) / source});
  write(folder / (base + ".CFG"), config);
  write(folder / (base + ".FRM"), "");
  write(folder / (base + ".IND"), "");
  return status;
}

class CourseRun {
 public:
  CourseRun() {
    for (const auto& entry : fs::directory_iterator(COURSE_DIR))
      fs::copy(entry.path(), scratch_ / entry.path().filename().string());
  }

  const Scratch& folder() const { return scratch_; }

  // A folder for drive B holding the given files.
  std::string drive_b(const std::vector<std::string>& files) {
    fs::create_directory(scratch_ / "B");
    for (const std::string& name : files) write(scratch_ / "B" / name, "module");
    return "--drive=B:" + (scratch_ / "B").string();
  }

  // Runs `command` (a program of the course, a batch file or a course program file made by
  // coursec, and its arguments) under pchost with `keys`;
  // returns pchost's exit status and keeps the snapshots.
  int run(const std::string& keys, const std::vector<std::string>& command,
          const std::vector<std::string>& options = {}) {
    write(scratch_ / "keys", keys);
    fs::remove_all(scratch_ / "snaps");
    fs::create_directory(scratch_ / "snaps");
    std::vector<std::string> argv = {
        PCHOST_PATH,   "--frontend=none",   "--clock=virtual:1987-03-03T09:00:00",
        "--keys=keys", "--snapshots=snaps", "--dump=last.txt"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("--");
    argv.insert(argv.end(), command.begin(), command.end());
    int status = scratch_.run(argv);
    screens_ = snapshots(scratch_ / "snaps");
    return status;
  }
  int tutor(const std::string& keys, const std::vector<std::string>& options = {}) {
    return run(keys, {"tutor", "TUTOR"}, options);
  }

  const std::vector<Screen>& screens() const { return screens_; }
  Screen last() const { return screen_of(read(scratch_ / "last.txt")); }

  // The index of the first snapshot from `from` on that shows `text`, or -1.
  int find(const std::string& text, int from = 0) const {
    for (int i = std::max(from, 0); i < static_cast<int>(screens_.size()); ++i)
      if (screens_[i].contains(text)) return i;
    return -1;
  }
  // The snapshot at the first one showing `text` from `from` on (a failing test names it).
  const Screen& at(const std::string& text, int from = 0) const {
    static const Screen none{{"<no screen shows the text>"}};
    int i = find(text, from);
    return i < 0 ? none : screens_[i];
  }

 private:
  Scratch scratch_;
  std::vector<Screen> screens_;
};

}  // namespace e2e
