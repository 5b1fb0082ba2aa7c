// The machine block, its console pseudo-terminal, the host protocol and resident memory.
#include <fcntl.h>
#include <linux/futex.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "pc/pc.h"

namespace pc {
namespace {

constexpr std::size_t kUpperFontBytes = 1024;

void futex_wait(std::atomic<uint32_t>& word, uint32_t expected, int timeout_ms) {
  timespec timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT, expected, &timeout, nullptr,
          0);
}

void futex_wake_all(std::atomic<uint32_t>& word) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

// A descriptor number from the environment, or -1.
int env_fd(const char* name) {
  const char* text = std::getenv(name);
  if (!text || !*text) return -1;
  char* end = nullptr;
  errno = 0;
  long fd = std::strtol(text, &end, 10);
  if (errno || *end || fd < 0 || fd > INT_MAX) return -1;
  if (fcntl(static_cast<int>(fd), F_GETFD) < 0) return -1;
  return static_cast<int>(fd);
}

MachineBlock* map_block(int fd) {
  void* memory = mmap(nullptr, sizeof(MachineBlock), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return memory == MAP_FAILED ? nullptr : static_cast<MachineBlock*>(memory);
}

bool has_host_hung_up(int console_fd) {
  if (console_fd < 0) return false;
  pollfd p{console_fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLHUP);
}

}  // namespace

void answer_wait(MachineBlock& block, uint32_t seq) {
  block.wait_ack.store(seq);
  futex_wake_all(block.wait_ack);
}

std::unique_ptr<Machine> Machine::create(bool virtual_clock, int64_t start) {
  std::unique_ptr<Machine> machine(new Machine());
  machine->owner_ = true;
  int fd = memfd_create("pc-machine", 0);  // inherited by the programs the host starts
  if (fd < 0) return nullptr;
  machine->block_fd_ = fd;
  if (fchmod(fd, 0600) != 0 || ftruncate(fd, sizeof(MachineBlock)) != 0) return nullptr;
  MachineBlock* block = map_block(fd);
  if (!block) return nullptr;
  machine->block_ = new (block) MachineBlock{};
  block->magic = kMachineMagic;
  block->version = kMachineVersion;
  if (virtual_clock) {
    block->host_flags.store(kHostVirtualClock);
    block->virtual_epoch = start;
  }

  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return nullptr;
  machine->master_fd_ = master;
  if (grantpt(master) != 0 || unlockpt(master) != 0) return nullptr;
  char name[128];
  if (ptsname_r(master, name, sizeof name) != 0) return nullptr;
  machine->console_path_ = name;
  int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) return nullptr;
  machine->slave_fd_ = slave;
  termios mode{};
  if (tcgetattr(slave, &mode) != 0) return nullptr;
  cfmakeraw(&mode);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  if (tcsetattr(slave, TCSANOW, &mode) != 0) return nullptr;

  machine->wake_fd_ = eventfd(0, EFD_NONBLOCK);  // inherited, like the block
  if (machine->wake_fd_ < 0) return nullptr;

  machine->video_ = std::make_unique<Video>(*machine);
  machine->console_ = std::make_unique<Console>(*machine);
  machine->clock_ = std::make_unique<Clock>(*machine);
  machine->video_->set_mode(3);
  return machine;
}

std::unique_ptr<Machine> Machine::attach() {
  int fd = env_fd(kEnvMachine);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (fstat(fd, &info) != 0 || static_cast<std::size_t>(info.st_size) < sizeof(MachineBlock))
    return nullptr;
  MachineBlock* block = map_block(fd);
  if (!block) return nullptr;
  if (block->magic != kMachineMagic || block->version != kMachineVersion) {
    munmap(block, sizeof(MachineBlock));
    return nullptr;
  }
  std::unique_ptr<Machine> machine(new Machine());
  machine->block_ = block;
  machine->block_fd_ = fd;
  machine->wake_fd_ = env_fd(kEnvWake);
  if (const char* console = std::getenv(kEnvConsole); console && *console) {
    machine->console_path_ = console;
    machine->slave_fd_ = open(console, O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  machine->video_ = std::make_unique<Video>(*machine);
  machine->console_ = std::make_unique<Console>(*machine);
  machine->clock_ = std::make_unique<Clock>(*machine);
  return machine;
}

std::unique_ptr<Machine> Machine::attach_or_start_host(int argc, char** argv) {
  if (auto machine = attach()) return machine;
  const char* program = argc > 0 && argv[0] ? argv[0] : "program";
  if (std::getenv(kEnvMachine)) {
    std::fprintf(stderr, "%s: the machine named by %s cannot be used\n", program, kEnvMachine);
    std::exit(125);
  }
  std::vector<char*> args;
  std::string host = "pchost", separator = "--";
  args.push_back(host.data());
  args.push_back(separator.data());
  for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);

  char self[4096];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length > 0) {
    std::string beside(self, static_cast<std::size_t>(length));
    beside = beside.substr(0, beside.rfind('/') + 1) + "pchost";
    execv(beside.c_str(), args.data());
  }
  execvp("pchost", args.data());
  std::fprintf(stderr, "%s: cannot start pchost: %s\n", program, std::strerror(errno));
  std::exit(125);
}

Machine::~Machine() {
  // The console and clock may still use the block while they shut down.
  console_.reset();
  clock_.reset();
  video_.reset();
  if (block_) munmap(block_, sizeof(MachineBlock));
  if (slave_fd_ >= 0) close(slave_fd_);
  if (owner_) {
    for (int fd : {block_fd_, master_fd_, wake_fd_})
      if (fd >= 0) close(fd);
  }
}

std::vector<std::string> Machine::child_environment() const {
  std::vector<std::string> entries;
  entries.push_back(std::string(kEnvMachine) + "=" + std::to_string(block_fd_));
  if (!console_path_.empty()) entries.push_back(std::string(kEnvConsole) + "=" + console_path_);
  if (wake_fd_ >= 0) entries.push_back(std::string(kEnvWake) + "=" + std::to_string(wake_fd_));
  return entries;
}

void Machine::notify_host() {
  if (wake_fd_ < 0) return;
  uint64_t one = 1;
  ssize_t written = write(wake_fd_, &one, sizeof one);
  (void)written;  // a full counter still wakes the host
}

void Machine::wait_begin(WaitKind kind) {
  MachineBlock& b = *block_;
  if (!(b.host_flags.load() & kHostWantsWaits) || wake_fd_ < 0) return;
  b.wait_kind.store(static_cast<uint32_t>(kind));  // before the sequence the host reads first
  uint32_t seq = b.wait_seq.fetch_add(1) + 1;
  notify_host();
  for (;;) {
    uint32_t ack = b.wait_ack.load();
    if (static_cast<int32_t>(ack - seq) >= 0) return;
    // The timeout only lets a program notice a host that went away without answering.
    futex_wait(b.wait_ack, ack, 1000);
    if (has_host_hung_up(slave_fd_)) return;
  }
}

void Machine::request_tone(unsigned hz, unsigned ms) {
  block_->tone_hz.store(hz);
  block_->tone_ms.store(ms);
  block_->tone_seq.fetch_add(1);
  notify_host();
}

void Machine::tone(unsigned hz, unsigned ms) {
  request_tone(hz, ms);
  clock().sleep_ms(ms);
}

std::optional<uint32_t> Machine::keep_resident(std::size_t size) {
  MachineBlock& b = *block_;
  if (size > kArenaBytes || b.arena_used > kArenaBytes) return std::nullopt;
  std::size_t paragraphs = (size + 15) / 16 * 16;
  if (paragraphs > kArenaBytes - b.arena_used) return std::nullopt;
  uint32_t address = uint32_t{kArenaSegment} * 16 + b.arena_used;
  b.arena_used += static_cast<uint32_t>(paragraphs);
  return address;
}

uint8_t* Machine::linear(uint32_t address, std::size_t size) {
  uint32_t base = uint32_t{kArenaSegment} * 16;
  if (address < base || address - base > kArenaBytes || size > kArenaBytes - (address - base))
    return nullptr;
  return block_->arena + (address - base);
}

void Machine::set_vector_1f(uint16_t segment, uint16_t offset) {
  block_->vector1f_segment = segment;
  block_->vector1f_offset = offset;
}

const uint8_t* Machine::upper_font() { return pc::upper_font(*block_); }

const uint8_t* upper_font(const MachineBlock& block) {
  if (block.vector1f_segment == 0 && block.vector1f_offset == 0) return nullptr;
  uint32_t address = uint32_t{block.vector1f_segment} * 16 + block.vector1f_offset;
  uint32_t base = uint32_t{kArenaSegment} * 16;
  if (address < base || address - base > kArenaBytes - kUpperFontBytes) return nullptr;
  return block.arena + (address - base);
}

}  // namespace pc
