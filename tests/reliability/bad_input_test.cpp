// Bad input whose result no other test pins down: items naming the alternate frame files, which
// the course never opens, zero bytes in an author's frame source, and a program's reach into the
// machine it runs on.
#include <dirent.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame_fixture.h"

namespace {

using namespace course;

class AlternateFrameItemTest : public FrameTest {};

// An item "l<frame>" would name a frame of the alternate pair; it is read as any other name, so
// an undeclared one is reported and the statement goes on with the frame text buffer as it was.
TEST_F(AlternateFrameItemTest, IsAnUndeclaredNameAndLeavesTheBufferAsItWas) {
  use_frames({{5, "FIVE"}});
  declare_strings("20,S");
  load_frame(rt, 5);
  setargs(rt, "S,l5");
  GETTXT(rt);
  EXPECT_EQ(text("S"), "FIVE");
  setargs(rt, "1,0,7,0,H,1,l5");
  SHOWTX(rt);
  EXPECT_EQ(row_text(1, 0, 3), "    ");
  EXPECT_EQ(output_lf(), " ERROR, l5 VARIABLE NOT FOUND\n ERROR, l5 VARIABLE NOT FOUND\n");
}

// The course shows and stores a frame's text up to a zero byte, so a zero byte in a frame source
// would silently cut the frame: it is an error at its line, as in content sources.
TEST(FrameSourceZeroByte, IsAnErrorAtItsLine) {
  std::istringstream in(std::string("%end `\n%frame 1\nfirst line\n\0second line\n", 40));
  authoring::FrameSet set;
  authoring::SourceErrors errors;
  authoring::parse_frame_source("zero.frames", in, set, errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(authoring::describe(errors.front()).rfind("zero.frames:4:", 0), 0u)
      << authoring::describe(errors.front());
}

// What of the process could a program shrink or unmap? The machine is plain memory of the host's
// process: making one and running a program on it opens no descriptor and maps no shared memory,
// so there is no block a program could truncate (and no SIGBUS to take the host down).
std::size_t open_descriptors() {
  std::size_t count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count;
}
std::size_t shared_mappings() {
  std::ifstream maps("/proc/self/maps");
  std::size_t count = 0;
  for (std::string line; std::getline(maps, line);) {
    std::istringstream fields(line);
    std::string range, permissions;
    fields >> range >> permissions;
    if (permissions.size() == 4 && permissions[3] == 's') ++count;
  }
  return count;
}

int draws_on_the_screen(pc::Machine& machine, const std::vector<std::string>&) {
  machine.video().set_mode(4);
  machine.video().set_mode(3);
  machine.console().print("a program");
  return 0;
}

TEST(OneProcessMachine, HoldsNoSharedMemoryAndNoDescriptor) {
  const std::size_t descriptors = open_descriptors(), mappings = shared_mappings();
  {
    std::unique_ptr<pc::Machine> machine = pc::Machine::create(true, 0);
    EXPECT_EQ(machine->run_task({"DRAW", draws_on_the_screen}, {"DRAW"}), 0);
    EXPECT_EQ(open_descriptors(), descriptors);
    EXPECT_EQ(shared_mappings(), mappings);
  }
  EXPECT_EQ(open_descriptors(), descriptors);
}

}  // namespace
