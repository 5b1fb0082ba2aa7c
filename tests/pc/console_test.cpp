// The console of a private machine: teletype output, redirected output in blocks, the keyboard
// and redirected input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pc/pc.h"

namespace {

constexpr int64_t kStart = 541779309;  // 1987-03-03 14:15:09

// Reads the file from its start and leaves the position at its end. The console writes through
// this file's descriptor, which shares the offset, so the next block must land after the bytes
// already there.
std::string file_text(FILE* file) {
  std::string text;
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  std::fseek(file, 0, SEEK_END);
  return text;
}

// Takes a host path, not a DOS name. A file that cannot be opened reads as "<missing>", so a
// comparison fails with a readable text and an absent file is told apart from an empty one.
std::string read_path(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return "<missing>";
  std::string text = file_text(file);
  std::fclose(file);
  return text;
}

// Gives each test its own machine on the virtual clock and its own scratch folder. The folder is
// on drive C only once temp_path has been called, so a test that opens files by DOS name must get
// the name there.
class ConsoleTest : public ::testing::Test {
 protected:
  std::unique_ptr<pc::Machine> machine = pc::Machine::create(true, kStart);
  // Bound to the machine declared just above; members are initialized in the order of their
  // declaration, so this line must stay below that one.
  pc::Console& console = machine->console();

  void type(const std::string& bytes) { machine->keyboard().type(bytes); }
  // Each screen cell is two bytes, the character and then its attribute, with 80 cells to a row.
  // row(1, 4) therefore reads the bytes at 160, 162, 164 and 166.
  std::string row(int r, int length) {
    std::string s;
    for (int c = 0; c < length; ++c)
      s += static_cast<char>(machine->block().display[(r * 80 + c) * 2]);
    return s;
  }
  // A DOS name on drive C, a private folder of the test; path_of gives its host path.
  std::string folder = make_folder();
  // Makes no file, only a name. It keeps the first eight letters and digits, so that the name fits
  // DOS: "machine gone" becomes "machineg". Mapping drive C again on a later call changes nothing,
  // since the folder is the same.
  std::string temp_path(const char* name) {
    machine->drives().map('C', folder);
    std::string dos_name;
    for (const char* c = name; *c != '\0' && dos_name.size() < 8; ++c)
      if (std::isalnum(static_cast<unsigned char>(*c))) dos_name += *c;
    return dos_name;
  }
  std::string path_of(const std::string& name) const { return folder + "/" + name; }
  // mkdtemp writes the unique ending over the six X's in place, so it needs the string's own
  // buffer. The result is copied into the returned string before pattern goes away.
  static std::string make_folder() {
    std::string pattern = ::testing::TempDir() + "console_XXXXXX";
    return mkdtemp(pattern.data());
  }
  ~ConsoleTest() override { std::filesystem::remove_all(folder); }
};

// CR LF takes the cursor to the start of row 1, where "C=5" fills three cells and leaves it in
// column 3. display[1] is the attribute byte of the screen's first cell.
TEST_F(ConsoleTest, OutputOnTheConsoleGoesThroughTeletype) {
  ASSERT_TRUE(console.output_is_console());
  console.print("AB\r\n%s=%d", "C", 5);
  EXPECT_EQ(row(0, 3), "AB ");
  EXPECT_EQ(row(1, 4), "C=5 ");
  EXPECT_EQ(machine->block().display[1], 0x07);
  EXPECT_EQ(machine->block().cursor_row, 1);
  EXPECT_EQ(machine->block().cursor_col, 3);
}

// Follows the bytes through the block: they reach the file when 1024 have gathered or when flush
// is called, and the CR added before each LF counts towards the 1024.
TEST_F(ConsoleTest, RedirectedOutputIsWrittenInBlocksWithCrLf) {
  FILE* out = std::tmpfile();
  console.redirect_output(fileno(out));
  EXPECT_FALSE(console.output_is_console());
  console.write("one\ntwo", 7);
  EXPECT_EQ(file_text(out), "") << "nothing before a block is full";
  console.flush();
  EXPECT_EQ(file_text(out), "one\r\ntwo");

  // 1023 bytes and a line feed: the CR completes the block, the LF starts the next one.
  std::string long_line(1023, 'x');
  long_line += '\n';
  console.write(long_line.data(), long_line.size());
  // The 8 bytes are "one\r\ntwo" from the flush above, and the 1024 are one full block. The LF is
  // still held, so the file has 1032 bytes until the next flush.
  EXPECT_EQ(file_text(out).size(), 8u + 1024u);
  console.flush();
  EXPECT_EQ(file_text(out), "one\r\ntwo" + std::string(1023, 'x') + "\r\n");

  // A descriptor of -1 gives the screen back. This comes before the file is closed, so that the
  // "Z" does not go to a closed descriptor.
  console.redirect_output(-1);
  EXPECT_TRUE(console.output_is_console());
  console.write("Z", 1);
  EXPECT_EQ(row(0, 1), "Z");
  std::fclose(out);
}

TEST_F(ConsoleTest, PrintLongerThanAnyFixedBuffer) {
  FILE* out = std::tmpfile();
  console.redirect_output(fileno(out));
  std::string text(3000, 'q');
  // The result is 3002 bytes, more than two blocks of 1024: the last 954 reach the file only with
  // the flush, which must come before the file is read.
  console.print("<%s>", text.c_str());
  console.flush();
  EXPECT_EQ(file_text(out), "<" + text + ">");
  std::fclose(out);
}

// What is left in the block is written at every end of a program: its return, its way out, the
// host ending the machine, and the machine going away.
TEST_F(ConsoleTest, RedirectedOutputIsFlushedAtEveryEnd) {
  // A null task marks the case where no program runs and the machine itself is destroyed.
  struct Case {
    const char* name;
    pc::TaskEntry task;
  };
  const Case cases[] = {
      {"return",
       [](pc::Machine& m, const std::vector<std::string>&) {
         m.console().print("left\n");
         return 3;
       }},
      {"exit",
       [](pc::Machine& m, const std::vector<std::string>&) -> int {
         m.console().print("left\n");
         throw pc::TaskExit{3};
       }},
      {"halt",
       [](pc::Machine& m, const std::vector<std::string>&) -> int {
         m.console().print("left\n");
         // halt() alone does not leave the task; check_halted() throws MachineHalted. If it did
         // not, the 0 returned below would fail the comparison with 3.
         m.halt();
         m.check_halted();
         return 0;
       }},
      {"machine gone", nullptr},
  };
  for (const Case& c : cases) {
    std::string path = temp_path(c.name);
    // A machine of its own for each case, since the last one destroys it. It needs its own mapping
    // of drive C, because temp_path maps only the fixture's machine.
    auto own = pc::Machine::create(true, kStart);
    own->drives().map('C', folder);
    ASSERT_TRUE(own->console().reopen_output(path, false));
    if (c.task) {
      try {
        EXPECT_EQ(own->run_task({"P", c.task}, {"P"}), 3) << c.name;
      } catch (const pc::MachineHalted&) {
      }
    } else {
      own->console().print("left\n");
      own.reset();
    }
    // In the first three cases the machine is still alive here, so the bytes must have been
    // written as run_task ended and not by the machine's destruction.
    EXPECT_EQ(read_path(path_of(path)), "left\r\n") << c.name;
    std::remove(path_of(path).c_str());
  }
}

// A command's redirections last while it runs: the handles saved before are put back after.
TEST_F(ConsoleTest, SavedHandlesComeBackWithTheirUnwrittenOutputWritten) {
  std::string outer = temp_path("outer"), inner = temp_path("inner");
  ASSERT_TRUE(console.reopen_output(outer, false));
  console.print("a");
  pc::Console::Handles saved = console.save();
  ASSERT_TRUE(console.reopen_output(inner, false));
  console.print("b");
  ASSERT_TRUE(console.reopen_output(inner, true)) << ">> adds to the file";
  console.print("c");
  // The "c" still in the block belongs to inner and is written there before the handles change.
  // The "d" then follows the "a" in outer, which gives "bc" and "ad".
  console.restore(saved);
  console.print("d");
  console.flush();
  EXPECT_EQ(read_path(path_of(outer)), "ad");
  EXPECT_EQ(read_path(path_of(inner)), "bc");
  EXPECT_FALSE(console.reopen_output("\\", false)) << "a folder is no file";
  ASSERT_TRUE(console.reopen_output("CON", false));
  EXPECT_TRUE(console.output_is_console());
  std::remove(path_of(outer).c_str());
  std::remove(path_of(inner).c_str());
}

TEST_F(ConsoleTest, EveryKeyByteArrivesUntouched) {
  ASSERT_TRUE(console.input_is_console());
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  type(all);
  // Bytes from 128 up must come back as positive numbers, since -1 stands for the end of
  // redirected input. Stopping at the first mismatch keeps a lost byte from leaving the loop
  // waiting for a key that never comes.
  for (int b = 0; b < 256; ++b) ASSERT_EQ(console.read_byte(), b);
  EXPECT_FALSE(console.key_waiting());
}

TEST_F(ConsoleTest, KeyWaitingAsksTheKeyboardEvenWhenInputIsRedirected) {
  EXPECT_FALSE(console.key_waiting());
  type(std::string("\0\x3b", 2));  // F1
  EXPECT_TRUE(console.key_waiting());
  EXPECT_EQ(console.read_byte(), 0);
  EXPECT_TRUE(console.key_waiting());
  EXPECT_EQ(console.read_byte(), 0x3b);
  EXPECT_FALSE(console.key_waiting());

  FILE* keys = std::tmpfile();
  std::fputs("AB", keys);
  // The console reads the descriptor and not the stdio stream, so the bytes must leave the
  // stream's buffer and the offset must go back to 0 first.
  std::fflush(keys);
  std::rewind(keys);
  console.redirect_input(fileno(keys));
  EXPECT_FALSE(console.input_is_console());
  EXPECT_FALSE(console.key_waiting()) << "a replayed key is never waiting";
  type("k");
  EXPECT_TRUE(console.key_waiting());
  // The bytes come from the file although "k" is waiting at the keyboard; "k" stays there until
  // the input is the console again.
  EXPECT_EQ(console.read_byte(), 'A');
  EXPECT_EQ(console.read_byte(), 'B');
  EXPECT_EQ(console.read_byte(), -1);
  EXPECT_EQ(console.read_byte(), -1);
  console.redirect_input(-1);
  EXPECT_EQ(console.read_byte(), 'k');
  std::fclose(keys);
}

// A host that types nothing itself and lets the test know each wait the program begins.
class QuietHost : public pc::MachineHost {
 public:
  // Runs on the thread that waits for the key, while await_waits runs on the typist's, so the list
  // is shared under the mutex.
  void waiting(pc::WaitKind kind) override {
    std::lock_guard<std::mutex> lock(mutex_);
    waits_.push_back(kind);
    changed_.notify_all();
  }
  void display_changed() override {}
  void tone(unsigned, unsigned) override {}
  // Waits until the program has begun `count` waits.
  void await_waits(std::size_t count) {
    // The condition looks at the total so far, so a wait that began before this call still counts
    // and its notification cannot be missed.
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return waits_.size() >= count; });
  }
  std::vector<pc::WaitKind> waits() {
    std::lock_guard<std::mutex> lock(mutex_);
    return waits_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<pc::WaitKind> waits_;
};

// The key is typed only once the program has found none and begun to wait for one.
TEST_F(ConsoleTest, ReadByteSleepsUntilAKeyComes) {
  QuietHost host;
  machine->set_host(&host);
  std::thread typist([&] {
    host.await_waits(1);
    type("x");
  });
  EXPECT_EQ(console.read_byte(), 'x');
  typist.join();
  EXPECT_EQ(host.waits(), std::vector<pc::WaitKind>{pc::WaitKind::Key});
  // The host is a local object and the machine outlives it, so the machine must let go of it
  // first.
  machine->set_host(nullptr);
}

TEST_F(ConsoleTest, ReopenInputKeepsTheOldSourceWhenItFails) {
  std::string path = temp_path("keys");
  FILE* f = std::fopen(path_of(path).c_str(), "wb");
  std::fputs("R", f);
  std::fclose(f);

  // Four ways to fail: a missing file, an unknown mode, a mode with "x" out of place, and "x" on a
  // file that exists. The file written above is needed for the last. After each the keyboard must
  // still be the source.
  struct Case {
    std::string path;
    const char* mode;
  };
  for (const Case& c : {Case{path + ".missing", "r"}, Case{path, "q"}, Case{path, "rb+x"},
                        Case{path, "x"} /* exists */}) {
    EXPECT_FALSE(console.reopen_input(c.path, c.mode)) << c.path << " " << c.mode;
    EXPECT_TRUE(console.input_is_console());
  }
  type("k");
  EXPECT_EQ(console.read_byte(), 'k');

  ASSERT_TRUE(console.reopen_input(path, "r"));
  EXPECT_FALSE(console.input_is_console());
  EXPECT_EQ(console.read_byte(), 'R');
  EXPECT_EQ(console.read_byte(), -1);
  EXPECT_FALSE(console.reopen_input(path + ".missing", "r"));
  EXPECT_EQ(console.read_byte(), -1) << "still the file, at its end";

  // "w" empties the file; nothing can be read from a stream opened only for writing.
  ASSERT_TRUE(console.reopen_input(path, "w"));
  EXPECT_EQ(console.read_byte(), -1);
  EXPECT_EQ(read_path(path_of(path)), "");
  ASSERT_TRUE(console.reopen_input("CON", "r"));
  EXPECT_TRUE(console.input_is_console()) << "CON is the keyboard again";
  std::remove(path_of(path).c_str());
}

// No real time passes: a wait without a key moves the clock straight to its deadline. A deadline
// in the past does not turn it back, and a key already typed ends the wait with the clock still at
// 4000.
TEST_F(ConsoleTest, TimedKeyWaitOnTheVirtualClock) {
  pc::Clock& clock = machine->clock();
  ASSERT_TRUE(clock.is_virtual());
  EXPECT_FALSE(console.wait_key_until(4000));
  EXPECT_EQ(clock.ms(), 4000);
  EXPECT_FALSE(console.wait_key_until(1000)) << "a deadline already passed";
  EXPECT_EQ(clock.ms(), 4000);
  type("q");
  EXPECT_TRUE(console.wait_key_until(9000));
  EXPECT_EQ(clock.ms(), 4000);
  EXPECT_EQ(console.read_byte(), 'q');
}

TEST(ConsoleRealClock, TimedKeyWaitSleepsToTheDeadlineOrTheKey) {
  auto machine = pc::Machine::create(false, 0);
  pc::Clock& clock = machine->clock();
  ASSERT_FALSE(clock.is_virtual());
  int64_t deadline = clock.ms() + 30;
  EXPECT_FALSE(machine->console().wait_key_until(deadline));
  EXPECT_GE(clock.ms(), deadline);

  QuietHost host;
  machine->set_host(&host);
  std::thread typist([&] {
    host.await_waits(1);
    machine->keyboard().type("y");
  });
  EXPECT_TRUE(machine->console().wait_key_until(clock.ms() + 60000));
  typist.join();
  EXPECT_EQ(host.waits(), std::vector<pc::WaitKind>{pc::WaitKind::KeyOrTime});
  // The second wait began no earlier than the first deadline, so its own limit is at least
  // deadline + 60000. A clock below that shows that the wait did not run out.
  EXPECT_LT(clock.ms(), deadline + 60000) << "the key ended the wait";
  EXPECT_EQ(machine->console().read_byte(), 'y');
  machine->set_host(nullptr);
}

}  // namespace
