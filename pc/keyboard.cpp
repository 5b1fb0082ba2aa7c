// The keyboard: the queue of keys the host types and the program reads.
#include "pc/pc.h"

namespace pc {
namespace {

constexpr std::size_t kKeyboardBytes = 4096;

}  // namespace

Keyboard::Keyboard(Machine& machine) : machine_(machine) {}

void Keyboard::type(const std::string& bytes) {
  if (bytes.empty()) return;
  {
    std::lock_guard lock(machine_.mutex_);
    for (char byte : bytes) {
      if (queue_.size() >= kKeyboardBytes) break;
      // The unsigned cast keeps bytes above 127 positive, so -1 stays free to mean that no key was
      // there.
      queue_.push_back(static_cast<uint8_t>(byte));
    }
  }
  machine_.wake_sleeper();
}

bool Keyboard::typed_pending() {
  std::lock_guard lock(machine_.mutex_);
  return !queue_.empty();
}

bool Keyboard::key_waiting() {
  return machine_.inputs().read(InputKind::KeyWaiting, [this] { return typed_pending() ? 1 : 0; });
}

// While replaying, the byte comes from the journal and the queue is left untouched. An empty queue
// is recorded too, as -1.
int Keyboard::take_byte() {
  return static_cast<int>(machine_.inputs().read(InputKind::KeyByte, [this]() -> int64_t {
    std::lock_guard lock(machine_.mutex_);
    if (queue_.empty()) return -1;
    int byte = queue_.front();
    queue_.pop_front();
    return byte;
  }));
}

int Keyboard::peek_byte() {
  return static_cast<int>(machine_.inputs().read(InputKind::KeyPeek, [this]() -> int64_t {
    std::lock_guard lock(machine_.mutex_);
    return queue_.empty() ? -1 : queue_.front();
  }));
}

// The number and order of journal readings here matter: adding or moving a key_waiting call would
// make existing journals diverge. With a host the second check is skipped and adds no entry.
int Keyboard::read_byte() {
  if (!key_waiting()) {
    machine_.wait_begin(WaitKind::Key);
    if (!machine_.has_host() && !key_waiting()) return -1;  // nobody can ever type it
    machine_.sleep_until(-1, true);
  }
  return take_byte();
}

bool Keyboard::wait_until(int64_t deadline_ms) {
  Clock& clock = machine_.clock();
  if (key_waiting()) return true;
  if (clock.ms() >= deadline_ms) return false;
  machine_.wait_begin(WaitKind::KeyOrTime);
  // The host may type a key during wait_begin, so the queue is looked at again before the virtual
  // clock jumps straight to the deadline.
  if (clock.is_virtual()) {
    if (key_waiting()) return true;
    clock.advance_to(deadline_ms);
    return false;
  }
  // Converted after wait_begin, so that time the host held the wait is included.
  machine_.sleep_until(clock.host_deadline_ms(deadline_ms), true);
  return key_waiting();
}

}  // namespace pc
