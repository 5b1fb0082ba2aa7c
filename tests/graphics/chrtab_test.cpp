// chrtab: the upper character table kept resident behind vector 1Fh.
#include "chrtab/chrtab.h"

#include <sys/stat.h>

#include "graphics_fixture.h"

namespace {

class ChrtabTest : public GraphicsTest {
 protected:
  int chrtab() { return machine->run_task({"chrtab", &chrtab_main}, {"chrtab"}); }
  // Real-mode address arithmetic: segment times 16 plus offset, so 1234h:0010h gives 12350h. The
  // tests read 0 as no table installed.
  uint32_t vector() {
    return machine->block().vector1f_segment * 16u + machine->block().vector1f_offset;
  }
  // An address with no resident block of 1024 bytes gives an empty result, so a comparison fails
  // instead of reading through null.
  Bytes table_behind_vector() {
    const uint8_t* table = machine->resident(vector(), 1024);
    return table ? Bytes(table, table + 1024) : Bytes{};
  }
};

TEST_F(ChrtabTest, InstallsTheFileBehindTheVector) {
  const Bytes file = noise(1024, 1);
  write_file("EXTASCII.TAB", file);
  EXPECT_EQ(chrtab(), 0);
  EXPECT_NE(vector(), 0u);
  EXPECT_EQ(table_behind_vector(), file);
  ASSERT_NE(machine->upper_font(), nullptr);
  EXPECT_EQ(Bytes(machine->upper_font(), machine->upper_font() + 1024), file);
  EXPECT_EQ(output(), "");
}

TEST_F(ChrtabTest, GraphicsCharactersUseTheInstalledShapes) {
  Bytes file(1024, 0);
  const uint8_t shape[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
  // The table starts at character 128 with eight bytes a shape, so character 200 begins at byte
  // 576.
  std::memcpy(&file[(200 - 128) * 8], shape, 8);
  write_file("extascii.tab", file);
  ASSERT_EQ(chrtab(), 0);
  mode(4);
  machine->video().move_cursor(1, 2);
  machine->video().put_cell(200, 3, 1);
  for (int line = 0; line < 8; ++line)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(dot(8 + line, 16 + x), (shape[line] >> (7 - x)) & 1 ? 3 : 0) << line << "," << x;
}

TEST_F(ChrtabTest, SecondRunInstallsAFreshTable) {
  const Bytes first = noise(1024, 1), second = noise(1024, 2);
  write_file("EXTASCII.TAB", first);
  ASSERT_EQ(chrtab(), 0);
  const uint32_t first_vector = vector();
  write_file("EXTASCII.TAB", second);
  ASSERT_EQ(chrtab(), 0);
  EXPECT_NE(vector(), first_vector);
  EXPECT_EQ(table_behind_vector(), second);
  const uint8_t* old = machine->resident(first_vector, 1024);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(Bytes(old, old + 1024), first);  // still resident, no longer used
}

TEST_F(ChrtabTest, ShortFileLeavesTheMissingShapesBlank) {
  write_file("EXTASCII.TAB", Bytes(100, 0xFF));
  ASSERT_EQ(chrtab(), 0);
  Bytes expected(1024, 0);
  // 100 bytes fill twelve whole shapes and the top four rows of the thirteenth, character 140;
  // everything after that must be zero.
  std::fill(expected.begin(), expected.begin() + 100, 0xFF);
  EXPECT_EQ(table_behind_vector(), expected);
}

// Without the file, and with a FIFO in its place (nothing writes to it: reading would wait for
// ever), chrtab answers at once that it cannot open the table.
TEST_F(ChrtabTest, WithoutTheFileItReportsAndEndsWith255) {
  // The missing file has to come first, because the FIFO made in the second pass stays in the
  // folder.
  for (bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "no file");
    if (fifo) {
      ASSERT_EQ(::mkfifo((dir_ / "EXTASCII.TAB").c_str(), 0600), 0);
    }
    // Output gathers over both passes, so only the text added by this run is compared.
    const std::size_t before = output().size();
    EXPECT_EQ(chrtab(), 255);
    EXPECT_EQ(output().substr(before), "\r\nUnable to open EXTASCII.TAB");
    EXPECT_EQ(vector(), 0u);
  }
}

TEST_F(ChrtabTest, FullArenaIsAnErrorAndKeepsTheVector) {
  write_file("EXTASCII.TAB", noise(1024, 4));
  int status = 0, runs = 0;
  uint32_t last = 0;
  // Each successful run leaves one more table resident until memory runs out. The limit of 100
  // ends the loop if that never happens, and `last` keeps the vector of the latest success, which
  // the failed run must not change.
  while ((status = chrtab()) == 0 && runs < 100) {
    last = vector();
    ++runs;
  }
  EXPECT_NE(status, 0);
  EXPECT_GT(runs, 0);
  EXPECT_LE(runs, 64);
  EXPECT_EQ(vector(), last);
  EXPECT_NE(output().find("\nNo memory"), std::string::npos);
}

}  // namespace
