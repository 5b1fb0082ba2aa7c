// Keyboard and input statement tests: statements run on the private machine's real console, with
// keys typed on its keyboard before the statement reads them, or by a host at the statement's
// waits.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "runtime_fixture.h"

// An extended key: 0, then its scan code.
inline std::string extended(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

constexpr int kF1 = 59, kF3 = 61, kF4 = 62, kF10 = 68;
constexpr int kLeft = 75, kRight = 77, kHome = 71, kPageUp = 73;
constexpr unsigned kBeepHz = 4000, kBeepMs = 250;

class InputTest : public RuntimeTest {
 protected:
  int run(int (*statement)(course::Runtime&), const char* args) {
    course::setargs(rt, args);
    return statement(rt);
  }
  void bind(int n) { course::KEYTRAP(rt, n); }

  uint32_t tones() { return machine->tones(); }
  bool keys_left() { return machine->console().key_waiting(); }
  int64_t now_ms() { return machine->clock().ms(); }
};

// The machine's host while it lives: at each wait for a key it types the next key of its script.
// A wait for a key once the script is used up ends the machine (pc::MachineHalted), as nothing
// else can ever type. It keeps the last tone the program asked for.
class KeyHost : public pc::MachineHost {
 public:
  struct Tone {
    unsigned hz = 0, ms = 0;
  };

  explicit KeyHost(pc::Machine& machine, std::vector<std::string> keys = {})
      : machine_(machine), keys_(std::move(keys)) {
    machine_.set_host(this);
  }
  ~KeyHost() override { machine_.set_host(nullptr); }
  KeyHost(const KeyHost&) = delete;
  KeyHost& operator=(const KeyHost&) = delete;

  std::size_t typed() const { return next_; }
  Tone last_tone() const { return tone_; }

  void waiting(pc::WaitKind kind) override {
    const bool for_key = kind == pc::WaitKind::Key || kind == pc::WaitKind::KeyOrTime;
    if (for_key && next_ < keys_.size()) {
      machine_.keyboard().type(keys_[next_++]);
    } else if (kind == pc::WaitKind::Key) {
      throw pc::MachineHalted{};
    }
  }
  void display_changed() override {}
  void tone(unsigned hz, unsigned ms) override { tone_ = {hz, ms}; }

 private:
  pc::Machine& machine_;
  std::vector<std::string> keys_;
  std::size_t next_ = 0;
  Tone tone_;
};
