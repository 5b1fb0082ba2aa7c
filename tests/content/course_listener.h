// A course program run in the test's own process on a listening machine, typed into from a key
// script, with what was told and the screen kept at every key wait.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "course_frames.h"
#include "pc/pc.h"
#include "pixshow/pixshow.h"
#include "tests/runtime/listening_host.h"

int tutor_task(pc::Machine& machine, const std::vector<std::string>& args);
int intro_task(pc::Machine& machine, const std::vector<std::string>& args);

namespace course_listener {

namespace fs = std::filesystem;

// One key wait: what was told since the wait before, and the screen as it stands.
struct Pause {
  std::vector<std::string> figures;
  std::vector<uint8_t> display;
  int64_t ms;  // the virtual clock

  // A dot of the 320 by 200 mode.
  int dot(int y, int x) const {
    return (display[(y & 1) * 8192 + (y >> 1) * 80 + x / 4] >> (6 - 2 * (x % 4))) & 3;
  }
  // The number after `words` in the last description told before this pause, or nullopt.
  std::optional<int> said(const std::string& words) const {
    if (figures.empty()) return std::nullopt;
    return course_data::number_after(figures.back(), words);
  }
};

// Types one key at each key wait (a byte, or 0 and a scan code) and keeps every pause; ends the
// machine when the keys run out.
class ScriptedListener : public ListeningHost {
 public:
  ScriptedListener(pc::Machine& machine, std::vector<std::string> keys, bool listening)
      : ListeningHost(machine, listening), machine_(machine), keys_(std::move(keys)) {}
  void waiting(pc::WaitKind kind) override {
    if (kind != pc::WaitKind::Key) return;
    const uint8_t* display = machine_.block().display;
    pauses.push_back({std::vector<std::string>(figures.begin() + told_, figures.end()),
                      std::vector<uint8_t>(display, display + pc::kDisplayBytes),
                      machine_.clock().ms()});
    told_ = figures.size();
    if (next_ == keys_.size()) throw pc::MachineHalted{};
    machine_.keyboard().type(keys_[next_++]);
  }

  std::vector<Pause> pauses;

 private:
  pc::Machine& machine_;
  std::vector<std::string> keys_;
  std::size_t next_ = 0, told_ = 0;
};

inline const std::string kEnter = "\r";
inline const std::string kRight = std::string{'\0', 77}, kLeft = std::string{'\0', 75};

// The keys of `parts` one by one (0 and a scan code as one key), then `enters` ENTERs.
inline std::vector<std::string> keys(std::initializer_list<std::string> parts, int enters = 0) {
  std::vector<std::string> all;
  for (const std::string& part : parts)
    for (std::size_t i = 0; i < part.size(); ++i)
      all.push_back(part[i] == '\0' ? part.substr(i++, 2) : part.substr(i, 1));
  all.insert(all.end(), enters, kEnter);
  return all;
}

// A course program on a machine of its own, in a scratch copy of the course folder.
class CourseRun : public ::testing::Test {
 protected:
  fs::path previous_ = fs::current_path(), folder_;

  CourseRun() {
    char pattern[] = "/tmp/course-listener-XXXXXX";
    folder_ = ::mkdtemp(pattern);
    for (const auto& entry : fs::directory_iterator(COURSE_DIR))
      fs::copy(entry.path(), folder_ / entry.path().filename());
    fs::current_path(folder_);
  }
  ~CourseRun() override {
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }

  // Runs `program` (tutor or intro, with its base name) until the keys run out.
  std::vector<Pause> run(pc::TaskEntry program, const std::vector<std::string>& script,
                         bool listening = true) {
    auto machine = pc::Machine::create(true, 541779309);
    machine->tasks().add({"PIXSHOW", &pixshow_main});
    ScriptedListener host(*machine, script, listening);
    try {
      const char* base = program == &intro_task ? "INTRO" : "TUTOR";
      machine->run_task({base, program}, {base, base});
    } catch (const pc::MachineHalted&) {
    }
    return host.pauses;
  }
};

}  // namespace course_listener
