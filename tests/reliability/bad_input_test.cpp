// Bad input whose result no other test pins down: items naming the alternate frame files, which
// the course never opens, and zero bytes in an author's frame source.
#include <sstream>

#include "frame_fixture.h"

namespace {

using namespace course;

class AlternateFrameItemTest : public FrameTest {};

// An item "l<frame>" would name a frame of the alternate pair; it is read as any other name, so
// an undeclared one is reported and the statement goes on with the frame text buffer as it was.
TEST_F(AlternateFrameItemTest, IsAnUndeclaredNameAndLeavesTheBufferAsItWas) {
  use_frames({{5, "FIVE"}});
  declare_strings("20,S");
  load_frame(5);
  setargs("S,l5");
  GETTXT();
  EXPECT_EQ(text("S"), "FIVE");
  setargs("1,0,7,0,H,1,l5");
  SHOWTX();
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

}  // namespace
