// Key services: key bytes, the trapped-key table, discarding typed-ahead keys, tones, the key
// log and its replay.
#include <string>

#include "input_fixture.h"

using namespace course;

namespace {

// Tests the key services beneath the input statements, from single key bytes up to a recorded run
// played back. Keys arrive through read_key one byte at a time, and trap_key turns the first byte
// into a trap code or a plain key. The run mode decides what each read does besides: 'L' copies
// the byte to the output and 'D' clicks. Those two come together in the replay, where the output
// of a logged run is fed back as redirected input and must give the same variables.
class KeysTest : public InputTest {
 protected:
  void SetUp() override { declare_numbers("-32768,32767,X,N,K"); }
};

TEST_F(KeysTest, ExtendedKeyArrivesAsZeroThenScanCode) {
  type("a" + extended(kRight));
  EXPECT_EQ(read_key(rt), 'a');
  EXPECT_EQ(read_key(rt), 0);
  EXPECT_EQ(read_key(rt), kRight);
  EXPECT_FALSE(key_waiting(rt));
}

TEST_F(KeysTest, TrapTableGivesSlotCodesAndPassesOtherKeys) {
  bind(10);
  bind(4);
  // The trap code is the negated slot index plus one, so index 11 gives -12.
  rt.traps.slot[11] = kPageUp;  // the configured key 12
  rt.traps.slot[10] = kHome;    // the configured key 11
  struct Case {
    std::string key;
    int expected;
  } cases[] = {
      {"A", 'A'},           {extended(kF10), -10},    {extended(kF4), -4},
      {extended(kF3), kF3}, {extended(kHome), -11},   {extended(kPageUp), -12},
      {"\x1b", 27},         {extended(kLeft), kLeft},
  };
  for (const Case& c : cases) {
    type(c.key);
    // When the first byte is 0, trap_key reads the scan code itself, so nothing is left waiting.
    // An extended key in no slot comes back as its bare scan code.
    EXPECT_EQ(trap_key(rt, read_key(rt)), c.expected) << "key " << static_cast<int>(c.key.back());
    EXPECT_FALSE(key_waiting(rt));
  }
}

TEST_F(KeysTest, FirstMatchingSlotWins) {
  bind(1);
  // F1 is now in two slots; the lower one answers with -1, not -11.
  rt.traps.slot[10] = kF1;
  type(extended(kF1));
  EXPECT_EQ(trap_key(rt, read_key(rt)), -1);
}

TEST_F(KeysTest, FlushDiscardsOrdinaryAndWholeExtendedKeys) {
  // F10 sits in the middle because a flush that dropped only its 0 would leave scan code 68, which
  // reads as the letter D.
  type("ab" + extended(kF10) + "c");
  flush_keys(rt);
  EXPECT_FALSE(key_waiting(rt));
  type("z");
  EXPECT_EQ(read_key(rt), 'z');
}

TEST_F(KeysTest, KeyWaitThatNothingCanAnswerEndsTheProgramOrTheMachine) {
  // No host: nobody can ever type, so the program ends.
  try {
    read_key(rt);
    FAIL() << "read_key returned with nothing to read";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 255);
  }
  // A host that ends the machine in the wait: the end unwinds past the program.
  KeyHost host(*machine, {"a"});
  EXPECT_EQ(read_key(rt), 'a');
  // The host's script held one key, so this second wait makes it throw, and the exception must
  // pass through read_key unchanged.
  EXPECT_THROW(read_key(rt), pc::MachineHalted);
}

TEST_F(KeysTest, PrologueDiscardsTypeAheadOnlyWhenConfigured) {
  type("q");
  input_prologue(rt);
  EXPECT_TRUE(key_waiting(rt));
  rt.config.type_ahead = 'N';
  // The same q is still waiting from the first call, and only the changed setting makes the
  // prologue drop it.
  input_prologue(rt);
  EXPECT_FALSE(key_waiting(rt));
}

TEST_F(KeysTest, ErrorBeepIsShortHighToneThatHoldsTheProgram) {
  KeyHost host(*machine);
  uint32_t before = tones();
  int64_t start = now_ms();
  error_beep(rt);
  EXPECT_EQ(tones(), before + 1);
  EXPECT_EQ(host.last_tone().hz, kBeepHz);
  EXPECT_EQ(host.last_tone().ms, kBeepMs);
  // The clock moves on by the full 250 ms, so the beep returns only when the tone is over.
  EXPECT_EQ(now_ms() - start, kBeepMs);
}

TEST_F(KeysTest, DemonstrationClickIsLowAndBriefAfterEveryKeyByte) {
  rt.config.run_mode = 'D';
  type(extended(kF3));
  KeyHost host(*machine);
  uint32_t before = tones();
  int64_t start = now_ms();
  // One extended key takes two reads, and the leading 0 clicks just like the scan code.
  read_key(rt);
  read_key(rt);
  EXPECT_EQ(tones(), before + 2);
  EXPECT_EQ(host.last_tone().hz, 148u);
  EXPECT_EQ(host.last_tone().ms, 34u);
  EXPECT_EQ(now_ms() - start, 2 * (34 + 5));
  EXPECT_LT(host.last_tone().hz, kBeepHz);
}

TEST_F(KeysTest, KeyLogRecordsEveryByteWithLineFeedAsCrLf) {
  rt.config.run_mode = 'L';
  type("7\n" + extended(kRight));
  // Four reads, for 7, the line feed, 0 and the scan code, give five bytes of output, since the
  // line feed becomes two.
  for (int i = 0; i < 4; ++i) read_key(rt);
  EXPECT_EQ(output(), std::string("7\r\n") + extended(kRight));
}

TEST_F(KeysTest, DiscardedTypeAheadIsNotLogged) {
  rt.config.run_mode = 'L';
  rt.config.type_ahead = 'N';
  type("Z" + extended(kF3));
  input_prologue(rt);
  EXPECT_FALSE(key_waiting(rt));
  EXPECT_EQ(output(), "");
}

TEST_F(KeysTest, RecordedRunReplaysFromStandardInput) {
  declare_strings("3,S");
  const char* statements[][2] = {
      {"WAITKY", "6,X,Y"}, {"INPNUM", "N,Y,7,0,5,0,3,N"}, {"INPKEY", "S,Y,7,0,U,N"}};
  auto run_all = [&] {
    EXPECT_EQ(run(WAITKY, statements[0][1]), 0);
    EXPECT_EQ(run(INPNUM, statements[1][1]), 0);
    EXPECT_EQ(run(INPKEY, statements[2][1]), 0);
  };

  rt.config.run_mode = 'L';
  // One run of keys serves all three statements: the arrow for WAITKY, 4, 2, Backspace, 3 and
  // ENTER for 43, then the answer. There is no line feed among them, so the log matches the typed
  // bytes exactly.
  type(extended(kRight) + "42\b3\r" + "yes\r");
  run_all();
  std::string recording = output();
  EXPECT_EQ(recording, extended(kRight) + "42\b3\r" + "yes\r");
  EXPECT_EQ(number("X"), kRight);
  EXPECT_EQ(number("N"), 43);
  EXPECT_EQ(text("S"), "YES");

  // Cleared so that the values checked below can only come from the replay.
  for (const char* name : {"X", "N"}) store_number(rt, lookup(rt, name), 0);
  string_text(rt, lookup(rt, "S"))[0] = '\0';
  FILE* keys = std::tmpfile();
  std::fwrite(recording.data(), 1, recording.size(), keys);
  // Rewinding also writes out the buffered bytes, which the console needs because it reads through
  // the file descriptor and not through this stream.
  std::rewind(keys);
  rt.config.run_mode = 'D';
  rt.config.demo_delay = 20;
  machine->console().redirect_input(fileno(keys));
  uint32_t before = tones();
  run_all();
  EXPECT_EQ(number("X"), kRight);
  EXPECT_EQ(number("N"), 43);
  EXPECT_EQ(text("S"), "YES");
  // No recorded key is refused, so no beep adds to the count: 2 + 5 + 4 = 11 bytes, 11 clicks.
  EXPECT_EQ(tones() - before, recording.size()) << "one click a replayed key byte";

  // The recording is used up: the keyboard answers.
  type("Q");
  EXPECT_EQ(read_key(rt), 'Q');
  EXPECT_TRUE(machine->console().input_is_console());
  std::fclose(keys);
}

TEST_F(KeysTest, FlushDuringPlaybackKeepsRecordedKeysAndDropsTypedOnes) {
  FILE* keys = std::tmpfile();
  std::fputs("rs", keys);
  std::rewind(keys);
  machine->console().redirect_input(fileno(keys));
  type("typed");
  flush_keys(rt);
  // Recorded keys do not count as waiting here, although r and s are still to be read.
  EXPECT_FALSE(key_waiting(rt));
  EXPECT_EQ(read_key(rt), 'r');
  EXPECT_EQ(read_key(rt), 's');
  std::fclose(keys);
}

}  // namespace
