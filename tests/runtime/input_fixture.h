// Keyboard and input statement tests: statements run on the private machine's real console, with
// keys typed on its keyboard before the statement reads them.
#pragma once

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "runtime_fixture.h"

// An extended key: 0, then its scan code.
inline std::string extended(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

constexpr int kF1 = 59, kF3 = 61, kF4 = 62, kF10 = 68;
constexpr int kLeft = 75, kRight = 77, kHome = 71, kPageUp = 73;
constexpr unsigned kBeepHz = 4000, kBeepMs = 250;

class InputTest : public RuntimeTest {
 protected:
  // A statement that waits for a key that never comes is a broken test: end it loudly.
  InputTest() { alarm(60); }
  ~InputTest() override { alarm(0); }

  int run(int (*statement)(), const char* args) {
    course::setargs(args);
    return statement();
  }
  void bind(int n) { course::KEYTRAP(n); }

  uint32_t tones() { return machine->block().tone_seq.load(); }
  bool keys_left() { return machine->console().key_waiting(); }
  int64_t now_ms() { return machine->clock().ms(); }
};

// Stands in for the machine's host: answers every wait of the program, and at each wait for a key
// types the next key of its script (nothing once the script is used up).
class KeyHost {
 public:
  KeyHost(pc::Machine& machine, std::vector<std::string> keys)
      : machine_(machine), keys_(std::move(keys)) {
    uint32_t answered = machine_.block().wait_seq.load();
    machine_.block().host_flags.fetch_or(pc::kHostWantsWaits);
    thread_ = std::thread([this, answered] { serve(answered); });
  }
  ~KeyHost() {
    stop_ = true;
    thread_.join();
    machine_.block().host_flags.fetch_and(~pc::kHostWantsWaits);
  }
  std::size_t typed() const { return next_; }

 private:
  void serve(uint32_t answered) {
    pc::MachineBlock& b = machine_.block();
    while (!stop_) {
      uint32_t seq = b.wait_seq.load();
      if (seq == answered) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the kind follows the count
      auto kind = static_cast<pc::WaitKind>(b.wait_kind.load());
      if ((kind == pc::WaitKind::Key || kind == pc::WaitKind::KeyOrTime) && next_ < keys_.size()) {
        const std::string& key = keys_[next_++];
        ssize_t written = ::write(machine_.console_master_fd(), key.data(), key.size());
        (void)written;
      }
      answered = seq;
      b.wait_ack.store(seq);
      syscall(SYS_futex, reinterpret_cast<uint32_t*>(&b.wait_ack), FUTEX_WAKE, INT_MAX, nullptr,
              nullptr, 0);
    }
  }

  pc::Machine& machine_;
  std::vector<std::string> keys_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};
