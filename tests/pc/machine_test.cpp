// The machine: its keyboard, what it tells its host, tasks, halting and the resident arena.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "pc/pc.h"

namespace {

// These tests drive a pc::Machine through its keyboard, clock, screen, tasks and resident arena,
// then read the outcome from return values, from the live machine block, or from a host object
// that recorded the calls made to it. The fixture's machine runs on a virtual clock, so its waits
// take no real time, while the halt test builds machines on a real clock because a second thread
// has to be asleep. Hosts are attached by pointer with set_host. Arena addresses are linear, so
// subtracting this base (segment times 16) gives an index into block.arena.
constexpr uint32_t kArenaBase = uint32_t{pc::kArenaSegment} * 16;

class MachineTest : public ::testing::Test {
 protected:
  std::unique_ptr<pc::Machine> machine = pc::Machine::create(true, 0);
  // A reference into the machine's own memory: it has to be declared after machine, and it shows
  // later changes without being fetched again.
  const pc::MachineBlock& block = machine->block();

  void SetUp() override { ASSERT_NE(machine, nullptr); }
  // Splits a linear address into a segment (address / 16) and an offset of 0 to 15, so 0xB8000
  // becomes 0xB800:0.
  void point_vector_at(uint32_t address) {
    machine->set_vector_1f(static_cast<uint16_t>(address >> 4), address & 15);
  }
};

// A host that records what the machine tells it and answers key waits from a script.
class RecordingHost : public pc::MachineHost {
 public:
  RecordingHost(pc::Machine& machine, std::vector<std::string> keys)
      : machine_(machine), keys_(std::move(keys)) {}
  // Each wait is logged before it is answered, so a wait that ends in the throw is still recorded.
  // Time waits return at once with nothing typed, which lets a deadline run out.
  void waiting(pc::WaitKind kind) override {
    waits.push_back(kind);
    if (kind != pc::WaitKind::Key) return;
    if (next_ == keys_.size()) throw pc::MachineHalted{};  // the keys ran out: the host ends it
    machine_.keyboard().type(keys_[next_++]);
  }
  void display_changed() override { ++changes; }
  void tone(unsigned hz, unsigned ms) override { tones.emplace_back(hz, ms); }
  void notice(const pc::Notice& notice) override { notices.push_back(notice.text); }

  std::vector<pc::WaitKind> waits;
  std::vector<std::string> notices;
  int changes = 0;
  std::vector<std::pair<unsigned, unsigned>> tones;

 private:
  pc::Machine& machine_;
  std::vector<std::string> keys_;
  std::size_t next_ = 0;
};

TEST_F(MachineTest, KeyBytesArriveUntouchedAndAnEmptyKeyboardWithoutAHostEnds) {
  // Built from a character list because the zero byte would end a string literal; the cast is
  // needed since 0xE0 does not fit a signed char inside braces.
  const std::string keys = {'\r', 3, 0, 59, static_cast<char>(0xE0)};  // ENTER, ^C, F1, 224
  machine->keyboard().type(keys);
  std::string got;
  while (machine->keyboard().key_waiting())
    got += static_cast<char>(machine->keyboard().read_byte());
  EXPECT_EQ(got, keys);
  EXPECT_EQ(machine->keyboard().read_byte(), -1) << "nobody can ever type";
  EXPECT_EQ(machine->keyboard().take_byte(), -1);

  // The reads above left the keyboard empty, so the count starts from nothing: of 5000 keys, 904
  // are lost.
  machine->keyboard().type(std::string(5000, 'k'));
  int held = 0;
  while (machine->keyboard().take_byte() >= 0) ++held;
  EXPECT_EQ(held, 4096) << "a full keyboard drops keys";
}

TEST_F(MachineTest, NoticesReachOnlyAHostThatListens) {
  // With no host attached the call simply has to return; the recorded list at the end shows that
  // neither this notice nor the second was kept for later delivery.
  machine->tell(pc::NoticeKind::Echo, "no host");
  RecordingHost host(*machine, {});
  machine->set_host(&host);
  EXPECT_FALSE(machine->listening());
  machine->tell(pc::NoticeKind::Echo, "not listening");
  machine->set_listening(true);
  EXPECT_TRUE(machine->listening());
  machine->tell(pc::NoticeKind::Field, "answer: a letter A to E");
  EXPECT_EQ(host.notices, std::vector<std::string>{"answer: a letter A to E"});
}

TEST_F(MachineTest, TheHostAnswersWaitsAndHearsChangesAndTones) {
  RecordingHost host(*machine, {"a"});
  machine->set_host(&host);
  // The keyboard is empty, so the read calls the host's waiting(Key), which types the scripted 'a'
  // during that call, and the read then finds it.
  EXPECT_EQ(machine->keyboard().read_byte(), 'a');
  machine->clock().sleep_ms(10);
  // The clock stands at 10, so the deadline is 15. The host types nothing for this kind of wait,
  // and false reports that time ran out without a key.
  EXPECT_FALSE(machine->keyboard().wait_until(machine->clock().ms() + 5));
  machine->video().put_cell('Z', 7, 1);
  machine->video().teletype('\a');  // the bell asks for a tone without holding
  EXPECT_EQ(host.waits, (std::vector<pc::WaitKind>{pc::WaitKind::Key, pc::WaitKind::Time,
                                                   pc::WaitKind::KeyOrTime}));
  // Only put_cell counts as a display change; the bell leaves the screen as it was.
  EXPECT_EQ(host.changes, 1);
  ASSERT_EQ(host.tones.size(), 1u);
  EXPECT_GT(host.tones[0].first, 0u);
  EXPECT_EQ(machine->clock().ms(), 15) << "the virtual clock moves by the waits alone";

  pc::MachineBlock copy{};
  machine->copy_block(copy);
  EXPECT_EQ(copy.display[0], 'Z');
  EXPECT_EQ(copy.redraw, machine->redraw_count());
  // The host is a local that dies before the fixture's machine, so it is detached first.
  machine->set_host(nullptr);
}

// A host that answers nothing and lets the test know when the program begins a wait.
class WaitSignallingHost : public pc::MachineHost {
 public:
  // Runs on the program's thread and releases the test's thread. A promise can be fulfilled only
  // once, so each host object serves a single wait.
  void waiting(pc::WaitKind) override { began_.set_value(); }
  void display_changed() override {}
  void tone(unsigned, unsigned) override {}
  std::future<void> began() { return began_.get_future(); }

 private:
  std::promise<void> began_;
};

// The halt comes once the program has begun its wait, for a key or for time, on a real clock
// (a wait of 100 s that the halt alone can end).
TEST(MachineHalt, WakesAProgramSleepingOnAnotherThread) {
  // The unary plus turns both lambdas into plain function pointers, giving the list one element
  // type.
  for (auto wait : {+[](pc::Machine& m) { m.keyboard().wait_until(m.clock().ms() + 100000); },
                    +[](pc::Machine& m) { m.clock().sleep_ms(100000); }}) {
    auto machine = pc::Machine::create(false, 0);
    WaitSignallingHost host;
    machine->set_host(&host);
    std::future<void> began = host.began();
    std::atomic<bool> halted{false};
    const auto start = std::chrono::steady_clock::now();
    std::thread program([&] {
      // An exception that left the thread function would terminate the whole test process, so the
      // halt is caught here and passed on as a flag.
      try {
        wait(*machine);
      } catch (const pc::MachineHalted&) {
        halted = true;
      }
    });
    // Without this the halt could land before the program sleeps, and waking a sleeper would go
    // untested.
    began.wait();
    machine->halt();
    program.join();
    EXPECT_TRUE(halted);
    // Half of the 100 s wait: a sleep that ran its full length would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(50));
    // The halted state lasts: a later call, even from another thread, throws as well.
    EXPECT_THROW(machine->video().move_cursor(0, 0), pc::MachineHalted);
    machine->set_host(nullptr);
  }
}

// The name counts as an argument, so two real arguments make three and take the throwing path. The
// status 0x1234 is cut to 0x34, which is 52.
int print_args_and_exit(pc::Machine& machine, const std::vector<std::string>& args) {
  for (const std::string& arg : args) machine.console().print("[%s]", arg.c_str());
  if (args.size() > 2) throw pc::TaskExit{0x1234};
  return 7;
}

// A task that runs another inside it and carries on with its own state.
int outer_task(pc::Machine& machine, const std::vector<std::string>&) {
  std::string mine = "outer state";
  // Three arguments make the inner task leave by TaskExit; that must end only the inner task, with
  // this function and its local string carrying on.
  int inner = machine.run_task({"INNER", &print_args_and_exit}, {"INNER", "a", "b"});
  machine.console().print("(%d:%s)", inner, mine.c_str());
  auto address = machine.keep_resident(16);
  return address ? 3 : 99;
}

TEST_F(MachineTest, TasksEndAtTheirBoundaryAndNest) {
  FILE* out = std::tmpfile();
  machine->console().redirect_output(fileno(out));
  EXPECT_EQ(machine->run_task({"P", &print_args_and_exit}, {"P", "x"}), 7);
  EXPECT_EQ(machine->run_task({"OUTER", &outer_task}, {"OUTER"}), 3);
  EXPECT_EQ(block.arena_used, 16u) << "resident memory stays after the task";
  // The console writes through the descriptor of this same file, so the position has to go back to
  // the start before reading.
  std::rewind(out);
  char text[128] = {};
  std::size_t size = std::fread(text, 1, sizeof text - 1, out);
  EXPECT_EQ(std::string(text, size), "[P][x][INNER][a][b](52:outer state)")
      << "output flushed at each end; an exit status keeps its low 8 bits";
  // Redirection ends before fclose closes the descriptor the console was given.
  machine->console().redirect_output(-1);
  std::fclose(out);

  RecordingHost host(*machine, {});
  machine->set_host(&host);
  // With an empty script the key wait throws MachineHalted from inside the host. Unlike TaskExit,
  // run_task must let it through to the caller.
  auto reads_a_key = [](pc::Machine& m, const std::vector<std::string>&) {
    return m.keyboard().read_byte();
  };
  EXPECT_THROW(machine->run_task({"K", reads_a_key}, {"K"}), pc::MachineHalted)
      << "a halt unwinds every task";
  machine->set_host(nullptr);
}

TEST(TaskTable, FindsANameInAnyCaseWithOrWithoutItsExtension) {
  pc::TaskTable tasks;
  tasks.add({"PIXSHOW", &print_args_and_exit});
  tasks.add({"tutor", &print_args_and_exit});
  for (const char* name :
       {"PIXSHOW", "pixshow", "PixShow.exe", "PIXSHOW.COM", "TUTOR", "tutor.EXE"})
    EXPECT_NE(tasks.find(name), nullptr) << name;
  // A short name, an extension other than EXE or COM, a bare dot, an empty name and a drive prefix
  // must all miss.
  for (const char* name : {"PIXSHO", "PIXSHOW.BAT", "PIXSHOW.", "", "B:PIXSHOW"})
    EXPECT_EQ(tasks.find(name), nullptr) << name;
  tasks.add({"Tutor", &outer_task});
  EXPECT_EQ(tasks.find("tutor")->entry, &outer_task) << "a task of the same name replaces it";
}

TEST_F(MachineTest, ResidentBlocksAreParagraphsUntilTheArenaIsFull) {
  // One byte takes a whole 16-byte paragraph, which is why the second block starts at base + 16;
  // 1024 is already a multiple of 16 and stays as it is.
  auto first = machine->keep_resident(1);
  auto second = machine->keep_resident(1024);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, kArenaBase);
  EXPECT_EQ(*second, kArenaBase + 16);
  EXPECT_EQ(block.arena_used, 16u + 1024u);

  EXPECT_FALSE(machine->keep_resident(pc::kArenaBytes));
  // Rounding this size up to a paragraph in plain size_t arithmetic would wrap to 0, so it must be
  // refused and not granted as an empty block.
  EXPECT_FALSE(machine->keep_resident(SIZE_MAX));
  EXPECT_EQ(block.arena_used, 16u + 1024u) << "a refused block takes nothing";
  auto rest = machine->keep_resident(pc::kArenaBytes - block.arena_used);
  ASSERT_TRUE(rest);
  EXPECT_EQ(block.arena_used, pc::kArenaBytes);
  EXPECT_FALSE(machine->keep_resident(1));
}

TEST_F(MachineTest, ResidentWritesStayInsideTheArena) {
  struct Case {
    uint32_t address;
    std::size_t size;
    bool inside;
  };
  // The edges: the last byte alone fits but two bytes from there do not, and an empty write is
  // accepted at the arena's very end but not at address 0. In the last case 8 + SIZE_MAX wraps to
  // 7, so a bare sum of offset and size would look small enough.
  for (Case c : {Case{kArenaBase, pc::kArenaBytes, true}, Case{kArenaBase - 1, 1, false},
                 Case{kArenaBase + pc::kArenaBytes - 1, 1, true},
                 Case{kArenaBase + pc::kArenaBytes - 1, 2, false},
                 Case{kArenaBase + pc::kArenaBytes, 0, true}, Case{0, 0, false},
                 Case{kArenaBase + 8, SIZE_MAX, false}}) {
    SCOPED_TRACE(testing::Message() << c.address << "+" << c.size);
    // Capped so that the SIZE_MAX case allocates no more than the arena's size; that write has to
    // be refused before its source is read.
    const std::vector<uint8_t> bytes(std::min<std::size_t>(c.size, pc::kArenaBytes), 0xA5);
    EXPECT_EQ(machine->write_resident(c.address, bytes.data(), c.size), c.inside);
    if (c.inside && c.size > 0) {
      EXPECT_EQ(block.arena[c.address - kArenaBase], 0xA5);
      EXPECT_EQ(block.arena[c.address - kArenaBase + c.size - 1], 0xA5);
    }
  }
}

TEST_F(MachineTest, UpperFontNeedsAFullTableInTheArena) {
  EXPECT_EQ(machine->upper_font(), nullptr);
  struct Case {
    uint32_t address;
    bool usable;
  };
  // A table is 128 characters of 8 bytes, 1024 in all: starting 1024 bytes before the end it just
  // fits, and one byte later it does not.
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
  // One segment lower is 16 bytes back and the offset adds 32, so the table begins 16 bytes into
  // the arena.
  EXPECT_EQ(machine->upper_font(), block.arena + 16);
  machine->set_vector_1f(0, 0);
  EXPECT_EQ(machine->upper_font(), nullptr);
}

}  // namespace
