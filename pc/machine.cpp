// The machine: its screen state, the host it tells of waits and changes, the speaker, halting and
// resident memory. How the program sleeps is chosen by the build: sleep_threads.cpp natively,
// sleep_browser.cpp in the page.
#include <cstring>

#include "pc/pc.h"
#include "pc/shell.h"

namespace pc {
namespace {

constexpr std::size_t kUpperFontBytes = 1024;

}  // namespace

// make_unique value-initializes the block, so it starts as zeros: an empty arena and vector 1Fh at
// 0:0, meaning no table.
Machine::Machine() : block_(std::make_unique<MachineBlock>()) {}

std::unique_ptr<Machine> Machine::create(bool virtual_clock, int64_t start) {
  std::unique_ptr<Machine> machine(new Machine());
  machine->video_ = std::make_unique<Video>(*machine);
  machine->keyboard_ = std::make_unique<Keyboard>(*machine);
  machine->console_ = std::make_unique<Console>(*machine);
  machine->clock_ = std::make_unique<Clock>(*machine);
  machine->clock_->virtual_ = virtual_clock;
  machine->clock_->epoch_ = start;
  machine->video_->set_mode(3);
  // The programs of DOS itself.
  for (Task task : {Task{"COMMAND", &shell::command_task}, Task{"MORE", &shell::more_task},
                    Task{"FIND", &shell::find_task}, Task{"SORT", &shell::sort_task}})
    machine->tasks_.add(std::move(task));
  return machine;
}

Machine::~Machine() {
  // Done by hand because members are destroyed in reverse order of declaration, which would take
  // the clock away before the console.
  console_.reset();  // flushes redirected output
}

void Machine::copy_block(MachineBlock& out) {
  std::lock_guard lock(display_mutex_);
  out = *block_;
}

void Machine::display_changed() {
  // fetch_add returns the old count, so 1 is added to store the same new number in the block.
  block_->redraw = redraw_.fetch_add(1, std::memory_order_release) + 1;
  if (host_) host_->display_changed();
}

// The display's fingerprint (FNV-1a over the memory and the BIOS's registers).
uint32_t Machine::screen_fingerprint() const {
  // The redraw count and the arena are left out, so the same picture reached by a different number
  // of changes gives the same value.
  const MachineBlock& b = *block_;
  uint32_t hash = 2166136261u;
  auto add = [&hash](uint8_t byte) { hash = (hash ^ byte) * 16777619u; };
  for (uint8_t byte : b.display) add(byte);
  for (uint8_t byte : {b.mode, b.palette, b.cursor_row, b.cursor_col, b.cursor_start, b.cursor_end})
    add(byte);
  return hash;
}

// The halt is checked twice: once before the host is told, and again because the host may have
// ended the machine while it was answering.
void Machine::wait_begin(WaitKind kind) {
  check_halted();
  if (kind == WaitKind::Key && inputs_.recording())
    inputs_.mark(InputKind::KeyWait, screen_fingerprint());
  // A replay runs through its waits untold: the host sees the first live one.
  if (host_ && !inputs_.replaying()) {
    bool timed = kind == WaitKind::Time || kind == WaitKind::KeyOrTime;
    auto begun = std::chrono::steady_clock::now();
    host_->waiting(kind);
    // The host's time in the call is handed to the clock as held: an answer that takes 2 seconds
    // passes on 2000000 microseconds.
    if (timed)
      clock_->hold(std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::steady_clock::now() - begun)
                       .count());
  }
  check_halted();
}

void Machine::tell(NoticeKind kind, std::string text) {
  if (listening() && !inputs_.replaying()) host_->notice(Notice{kind, std::move(text)});
}

void Machine::tell_figure(std::string text, std::vector<CellArea> areas) {
  if (listening()) host_->notice(Notice{NoticeKind::Figure, std::move(text), {}, std::move(areas)});
}

void Machine::tell_text(std::string text, const TextPlace& place) {
  if (listening()) host_->notice(Notice{NoticeKind::GraphicsText, std::move(text), place});
}

void Machine::trace(const std::string& line) {
  if (host_) host_->trace(line);
}

void Machine::request_tone(unsigned hz, unsigned ms) {
  ++tones_;
  if (host_ && !inputs_.replaying()) host_->tone(hz, ms);
}

void Machine::tone(unsigned hz, unsigned ms) {
  request_tone(hz, ms);
  sounding_.store(true, std::memory_order_release);
  // A halt during the sleep arrives as an exception, and the flag must be cleared before it goes
  // on.
  try {
    clock().sleep_ms(ms);
  } catch (...) {
    sounding_.store(false, std::memory_order_release);
    throw;
  }
  sounding_.store(false, std::memory_order_release);
}

void Machine::halt() {
  {
    // Setting the flag under the mutex that sleeps use keeps it from slipping in between a
    // sleeper's check and its wait, where the wake would be lost.
    std::lock_guard lock(mutex_);
    halted_.store(true);
  }
  wake_sleeper();
}

// The standard handles a task reopens are its own: its caller's come back when it ends.
int Machine::run_task(const Task& task, const std::vector<std::string>& args) {
  Console::Handles callers = console_->save();
  int status = 0;
  try {
    status = task.entry(*this, args);
  } catch (const TaskExit& exit) {
    status = exit.status;
  } catch (const MachineHalted&) {
    console_->restore(callers);
    throw;
  }
  console_->restore(callers);
  // Only the low byte is kept: 256 becomes 0 and -1 becomes 255.
  return status & 0xFF;
}

std::optional<Task> Machine::load_program(const std::string& host_path) const {
  if (!loader_) return std::nullopt;
  return loader_(host_path);
}

std::optional<uint32_t> Machine::keep_resident(std::size_t size) {
  std::lock_guard lock(display_mutex_);
  MachineBlock& b = *block_;
  // Both tests come before the arithmetic: a huge size could wrap in the rounding, and the
  // subtraction below would wrap if arena_used were past the end.
  if (size > kArenaBytes || b.arena_used > kArenaBytes) return std::nullopt;
  // Holds bytes, rounded up to whole 16-byte paragraphs: 20 becomes 32. Each block therefore
  // starts at offset 0 of some segment.
  std::size_t paragraphs = (size + 15) / 16 * 16;
  if (paragraphs > kArenaBytes - b.arena_used) return std::nullopt;
  uint32_t address = uint32_t{kArenaSegment} * 16 + b.arena_used;
  b.arena_used += static_cast<uint32_t>(paragraphs);
  return address;
}

namespace {

bool in_arena(uint32_t address, std::size_t size) {
  uint32_t base = uint32_t{kArenaSegment} * 16;
  // Compares by subtraction because address + size could wrap. A size of 0 is accepted even at the
  // very end of the arena.
  return address >= base && address - base <= kArenaBytes && size <= kArenaBytes - (address - base);
}

}  // namespace

bool Machine::write_resident(uint32_t address, const uint8_t* bytes, std::size_t size) {
  if (!in_arena(address, size)) return false;
  std::lock_guard lock(display_mutex_);
  // memcpy must not be given a null pointer even for 0 bytes, so an empty write skips it.
  if (size > 0) std::memcpy(block_->arena + (address - uint32_t{kArenaSegment} * 16), bytes, size);
  return true;
}

const uint8_t* Machine::resident(uint32_t address, std::size_t size) const {
  if (!in_arena(address, size)) return nullptr;
  return block_->arena + (address - uint32_t{kArenaSegment} * 16);
}

void Machine::set_vector_1f(uint16_t segment, uint16_t offset) {
  // Both halves change under one lock, so copy_block cannot pair a new segment with an old offset.
  std::lock_guard lock(display_mutex_);
  block_->vector1f_segment = segment;
  block_->vector1f_offset = offset;
}

const uint8_t* Machine::upper_font() { return pc::upper_font(*block_); }

const uint8_t* upper_font(const MachineBlock& block) {
  if (block.vector1f_segment == 0 && block.vector1f_offset == 0) return nullptr;
  uint32_t address = uint32_t{block.vector1f_segment} * 16 + block.vector1f_offset;
  uint32_t base = uint32_t{kArenaSegment} * 16;
  // The whole table must fit: the last offset accepted is 65536 - 1024 = 64512. A vector of
  // 2000:0100 gives address 0x20100 and so arena offset 0x100.
  if (address < base || address - base > kArenaBytes - kUpperFontBytes) return nullptr;
  return block.arena + (address - base);
}

}  // namespace pc
