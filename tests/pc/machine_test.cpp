// The machine block, its console, the host protocol and the resident arena.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "pc/pc.h"

namespace {

constexpr uint32_t kArenaBase = uint32_t{pc::kArenaSegment} * 16;

class MachineTest : public ::testing::Test {
 protected:
  std::unique_ptr<pc::Machine> machine = pc::Machine::create(true, 0);
  pc::MachineBlock& block = machine->block();

  void SetUp() override { ASSERT_NE(machine, nullptr); }
  void point_vector_at(uint32_t address) {
    machine->set_vector_1f(static_cast<uint16_t>(address >> 4), address & 15);
  }
};

TEST_F(MachineTest, BlockIsPrivateAndInherited) {
  struct stat info {};
  ASSERT_EQ(fstat(machine->block_fd(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_GE(static_cast<std::size_t>(info.st_size), sizeof(pc::MachineBlock));
  EXPECT_EQ(block.magic, pc::kMachineMagic);
  EXPECT_EQ(block.version, pc::kMachineVersion);
  EXPECT_EQ(fcntl(machine->block_fd(), F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(fcntl(machine->wake_fd(), F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_NE(fcntl(machine->console_master_fd(), F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(block.virtual_epoch, 0);
  EXPECT_TRUE(block.host_flags.load() & pc::kHostVirtualClock);
}

TEST_F(MachineTest, ConsoleIsRawWithoutEcho) {
  termios mode{};
  ASSERT_EQ(tcgetattr(machine->console_slave_fd(), &mode), 0);
  EXPECT_EQ(mode.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(mode.c_iflag & (ICRNL | IXON), 0u);
  EXPECT_EQ(mode.c_oflag & OPOST, 0u);
  EXPECT_FALSE(machine->console_path().empty());

  const char keys[] = {'\r', 3, 0, 59};  // ENTER, ctrl-C, F1 as 0 and its scan code
  ASSERT_EQ(write(machine->console_master_fd(), keys, sizeof keys), ssize_t(sizeof keys));
  char got[sizeof keys] = {};
  std::size_t have = 0;
  while (have < sizeof keys) {
    ssize_t n = read(machine->console_slave_fd(), got + have, sizeof keys - have);
    ASSERT_GT(n, 0);
    have += static_cast<std::size_t>(n);
  }
  EXPECT_EQ(std::memcmp(got, keys, sizeof keys), 0);
}

TEST_F(MachineTest, ChildEnvironmentAttachesToTheSameBlock) {
  auto entries = machine->child_environment();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], "PC_MACHINE=" + std::to_string(machine->block_fd()));
  EXPECT_EQ(entries[1], "PC_CONSOLE=" + machine->console_path());
  EXPECT_EQ(entries[2], "PC_WAKE=" + std::to_string(machine->wake_fd()));

  for (const std::string& entry : entries) {
    std::size_t equals = entry.find('=');
    setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
  }
  auto attached = pc::Machine::attach();
  ASSERT_NE(attached, nullptr);
  attached->video().move_cursor(0, 0);
  attached->video().put_cell('Z', 0x1F, 1);
  EXPECT_EQ(block.display[0], 'Z');
  EXPECT_EQ(block.display[1], 0x1F);
  EXPECT_GE(attached->console_slave_fd(), 0);
  EXPECT_EQ(attached->wake_fd(), machine->wake_fd());
  attached.reset();
  EXPECT_EQ(fcntl(machine->block_fd(), F_GETFD), 0) << "the attached view leaves the fd open";

  for (const char* name : {pc::kEnvMachine, pc::kEnvConsole, pc::kEnvWake}) unsetenv(name);
  EXPECT_EQ(pc::Machine::attach(), nullptr);
}

TEST(MachineAttach, RefusesWhatIsNotAMachine) {
  for (const char* value : {"", "x", "-1", "99999", "2"}) {  // 2 is stderr: not a block
    SCOPED_TRACE(value);
    setenv(pc::kEnvMachine, value, 1);
    EXPECT_EQ(pc::Machine::attach(), nullptr);
  }
  unsetenv(pc::kEnvMachine);
}

TEST(MachineAttach, ABrokenMachineIsAnErrorNotANewHost) {
  char name[] = "tutor";
  char* argv[] = {name, nullptr};
  EXPECT_EXIT(
      {
        setenv(pc::kEnvMachine, "not-a-descriptor", 1);
        pc::Machine::attach_or_start_host(1, argv);
      },
      testing::ExitedWithCode(125), "tutor: the machine named by PC_MACHINE cannot be used");
}

TEST_F(MachineTest, WaitReturnsAtOnceWithoutAHostThatAsked) {
  machine->wait_begin(pc::WaitKind::Key);
  EXPECT_EQ(block.wait_seq.load(), 0u);
}

TEST_F(MachineTest, WaitIsHeldUntilTheHostAnswers) {
  block.host_flags.fetch_or(pc::kHostWantsWaits);
  uint32_t seen_kind = 0, seen_seq = 0;
  std::thread host([&] {
    pollfd wake{machine->wake_fd(), POLLIN, 0};
    ASSERT_EQ(poll(&wake, 1, -1), 1);
    uint64_t count = 0;
    ASSERT_EQ(read(machine->wake_fd(), &count, sizeof count), ssize_t(sizeof count));
    seen_seq = block.wait_seq.load();
    seen_kind = block.wait_kind.load();
    pc::answer_wait(block, seen_seq);
  });
  machine->wait_begin(pc::WaitKind::KeyOrTime);
  host.join();
  EXPECT_EQ(seen_seq, 1u);
  EXPECT_EQ(seen_kind, static_cast<uint32_t>(pc::WaitKind::KeyOrTime));
  EXPECT_EQ(block.wait_ack.load(), 1u);
}

TEST_F(MachineTest, BellAsksTheHostForAToneWithoutHolding) {
  machine->video().teletype('\a');
  EXPECT_EQ(block.tone_seq.load(), 1u);
  EXPECT_GT(block.tone_hz.load(), 0u);
  uint64_t count = 0;
  EXPECT_EQ(read(machine->wake_fd(), &count, sizeof count), ssize_t(sizeof count));
  EXPECT_EQ(count, 1u);
}

TEST_F(MachineTest, ResidentBlocksAreParagraphsUntilTheArenaIsFull) {
  auto first = machine->keep_resident(1);
  auto second = machine->keep_resident(1024);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, kArenaBase);
  EXPECT_EQ(*second, kArenaBase + 16);
  EXPECT_EQ(block.arena_used, 16u + 1024u);

  EXPECT_FALSE(machine->keep_resident(pc::kArenaBytes));
  EXPECT_FALSE(machine->keep_resident(SIZE_MAX));
  EXPECT_EQ(block.arena_used, 16u + 1024u) << "a refused block takes nothing";
  auto rest = machine->keep_resident(pc::kArenaBytes - block.arena_used);
  ASSERT_TRUE(rest);
  EXPECT_EQ(block.arena_used, pc::kArenaBytes);
  EXPECT_FALSE(machine->keep_resident(1));
}

TEST_F(MachineTest, LinearAddressesStayInsideTheArena) {
  struct Case {
    uint32_t address;
    std::size_t size;
    bool inside;
  };
  for (Case c : {Case{kArenaBase, pc::kArenaBytes, true}, Case{kArenaBase - 1, 1, false},
                 Case{kArenaBase + pc::kArenaBytes - 1, 1, true},
                 Case{kArenaBase + pc::kArenaBytes - 1, 2, false},
                 Case{kArenaBase + pc::kArenaBytes, 0, true}, Case{0, 0, false},
                 Case{kArenaBase + 8, SIZE_MAX, false}}) {
    SCOPED_TRACE(testing::Message() << c.address << "+" << c.size);
    uint8_t* bytes = machine->linear(c.address, c.size);
    EXPECT_EQ(bytes != nullptr, c.inside);
    if (bytes) {
      EXPECT_EQ(bytes, block.arena + (c.address - kArenaBase));
    }
  }
}

TEST_F(MachineTest, UpperFontNeedsAFullTableInTheArena) {
  EXPECT_EQ(machine->upper_font(), nullptr);
  struct Case {
    uint32_t address;
    bool usable;
  };
  for (Case c : {Case{kArenaBase, true}, Case{kArenaBase + pc::kArenaBytes - 1024, true},
                 Case{kArenaBase + pc::kArenaBytes - 1023, false}, Case{kArenaBase - 16, false},
                 Case{0xB8000, false}}) {
    SCOPED_TRACE(c.address);
    point_vector_at(c.address);
    const uint8_t* table = machine->upper_font();
    EXPECT_EQ(table != nullptr, c.usable);
    if (table) {
      EXPECT_EQ(table, block.arena + (c.address - kArenaBase));
    }
  }
  // Segment and offset may split the same address differently.
  machine->set_vector_1f(pc::kArenaSegment - 1, 32);
  EXPECT_EQ(machine->upper_font(), block.arena + 16);
  machine->set_vector_1f(0, 0);
  EXPECT_EQ(machine->upper_font(), nullptr);
}

}  // namespace
