// The journal of the machine's inputs: a run recorded, then replayed on a fresh machine, reads the
// same keys, clock and date and ends at the same place without sleeping; where the replay meets
// another reading or another screen it goes on live and drops the rest; damaged bytes are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/pc.h"

namespace {

// What a small program reads: the date, the clock around a long sleep, a few keys with a look at
// the keyboard before each.
struct Readings {
  pc::DateTime date{};
  int64_t before = 0, after = 0;
  std::string keys;
};

Readings run(pc::Machine& machine, int keys, int64_t sleep_ms = 50) {
  Readings r;
  r.date = machine.clock().now();
  r.before = machine.clock().ms();
  machine.clock().sleep_ms(sleep_ms);
  r.after = machine.clock().ms();
  for (int i = 0; i < keys; ++i) {
    if (!machine.keyboard().key_waiting()) break;
    r.keys += static_cast<char>(machine.keyboard().take_byte());
  }
  return r;
}

TEST(InputJournal, AReplayReadsWhatTheRunRead) {
  for (bool virtual_clock : {true, false}) {
    SCOPED_TRACE(virtual_clock ? "virtual clock" : "real clock");
    auto recorded = pc::Machine::create(virtual_clock, 557481600);
    ASSERT_TRUE(recorded->inputs().start());
    recorded->keyboard().type("Yes");
    Readings first = run(*recorded, 3);
    EXPECT_EQ(first.keys, "Yes");
    EXPECT_GE(first.after - first.before, 50);
    const std::string journal = recorded->inputs().bytes();

    // An empty keyboard: the replay answers all the same, and sleeps not at all (an hour's
    // sleep would time the test out).
    auto replayed = pc::Machine::create(virtual_clock, 557481600);
    ASSERT_TRUE(replayed->inputs().start(journal));
    EXPECT_TRUE(replayed->inputs().replaying());
    Readings again = run(*replayed, 3, virtual_clock ? 50 : 3600000);
    EXPECT_EQ(again.keys, "Yes");
    EXPECT_EQ(pc::pack_date_time(again.date), pc::pack_date_time(first.date));
    EXPECT_EQ(again.before, first.before);
    EXPECT_EQ(again.after, first.after);
    EXPECT_FALSE(replayed->inputs().replaying());
    EXPECT_FALSE(replayed->inputs().diverged());
    // Live from here: the real clock goes on from the last reading, and the journal grows on.
    EXPECT_GE(replayed->clock().ms(), first.after);
    EXPECT_GT(replayed->inputs().size(), journal.size());
    EXPECT_FALSE(replayed->keyboard().key_waiting()) << "the replayed keys were never typed";
  }
}

TEST(InputJournal, AReplayThatMeetsAnotherReadingGoesOnLive) {
  auto recorded = pc::Machine::create(true, 557481600);
  ASSERT_TRUE(recorded->inputs().start());
  recorded->keyboard().type("AB");
  run(*recorded, 2);
  const std::string journal = recorded->inputs().bytes();

  auto replayed = pc::Machine::create(true, 557481600);
  ASSERT_TRUE(replayed->inputs().start(journal));
  replayed->clock().now();
  replayed->keyboard().type("Z");
  EXPECT_TRUE(replayed->keyboard().key_waiting()) << "a key where the journal has the clock";
  EXPECT_TRUE(replayed->inputs().diverged());
  EXPECT_FALSE(replayed->inputs().replaying());
  EXPECT_EQ(replayed->keyboard().take_byte(), 'Z');
}

TEST(InputJournal, AReplayThatMeetsAnotherScreenGoesOnLive) {
  auto recorded = pc::Machine::create(true, 557481600);
  ASSERT_TRUE(recorded->inputs().start());
  recorded->keyboard().type("A");
  recorded->video().teletype('1');
  recorded->keyboard().read_byte();
  recorded->video().teletype('2');
  recorded->keyboard().read_byte();  // no key: the machine has no host, so none can come
  const std::string journal = recorded->inputs().bytes();

  auto replayed = pc::Machine::create(true, 557481600);
  ASSERT_TRUE(replayed->inputs().start(journal));
  replayed->video().teletype('1');
  EXPECT_EQ(replayed->keyboard().read_byte(), 'A');
  EXPECT_FALSE(replayed->inputs().diverged());
  replayed->video().teletype('3');  // another screen at the next wait for a key
  EXPECT_EQ(replayed->keyboard().read_byte(), -1);
  EXPECT_TRUE(replayed->inputs().diverged());
}

TEST(InputJournal, RefusesBytesThatAreNoEntries) {
  auto recorded = pc::Machine::create(true, 557481600);
  ASSERT_TRUE(recorded->inputs().start());
  recorded->keyboard().type("A");
  run(*recorded, 1);
  const std::string journal = recorded->inputs().bytes();
  ASSERT_FALSE(journal.empty());
  const std::vector<std::string> bad = {
      journal.substr(0, journal.size() - 1) + "\x80",  // a value cut short
      std::string(1, '\0') + journal,                  // kind 0
      std::string(1, '\x09') + journal,                // no such kind
      "\x03" + std::string(12, '\xff'),                // a value past 64 bits
      std::string(pc::InputJournal::kMaxBytes + 1, '\x01'),
  };
  for (const std::string& bytes : bad) {
    auto machine = pc::Machine::create(true, 557481600);
    EXPECT_FALSE(machine->inputs().start(bytes));
    EXPECT_FALSE(machine->inputs().recording());
  }
}

TEST(InputJournal, AFullJournalKeepsWhatItHas) {
  auto machine = pc::Machine::create(true, 557481600);
  ASSERT_TRUE(machine->inputs().start());
  // One byte of kind and one of value an entry.
  for (std::size_t i = 0; i < pc::InputJournal::kMaxBytes / 2 + 10; ++i)
    machine->keyboard().key_waiting();
  EXPECT_TRUE(machine->inputs().full());
  EXPECT_LE(machine->inputs().size(), pc::InputJournal::kMaxBytes);
  std::vector<std::pair<pc::InputKind, int64_t>> entries;
  EXPECT_TRUE(pc::InputJournal::decode(machine->inputs().bytes(), entries));
  EXPECT_EQ(entries.size(), machine->inputs().entries());
}

TEST(InputJournal, DatesPackAndUnpack) {
  for (const pc::DateTime& t :
       {pc::DateTime{1987, 9, 1, 8, 0, 0, 0}, pc::DateTime{2099, 12, 31, 23, 59, 59, 99},
        pc::DateTime{1980, 1, 1, 0, 0, 0, 0}}) {
    pc::DateTime back = pc::unpack_date_time(pc::pack_date_time(t));
    EXPECT_EQ(std::vector<int>({back.year, back.month, back.day, back.hour, back.minute,
                                back.second, back.hundredths}),
              std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second, t.hundredths}));
  }
}

}  // namespace
