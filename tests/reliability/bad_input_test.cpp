// Bad input whose result no other test pins down: items naming the alternate frame files, which
// the course never opens.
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

}  // namespace
