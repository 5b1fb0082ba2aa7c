// Frame files: the index, frame texts, fields of frames and GETTXT.
#include <cstring>
#include <string>

#include "frame_fixture.h"

using course::frame_field;
using course::GETTXT;
using course::load_frame;
using course::setargs;

namespace {

using FramesTest = FrameTest;

// Checks how a frame number becomes text in the shared frame buffer, and how fields and GETTXT
// then read that buffer. Each test writes a text file and an index through the fixture, loads by
// number, and compares the returned length, the buffer and the accumulated console output. A
// failed load leaves the buffer as it was, so tests put a known text there first and look for it
// afterwards. The constant below places HELLO at byte 1234, past filler, so it is found only if
// the offset was read correctly.
const std::string kText1234 = std::string(1234, 'x') + "HELLO~";

// The offset is read like a C number: leading blanks, a tab or a plus sign are accepted and
// reading stops at the first other character, so "1234 99" gives 1234. A negative value or a field
// without digits means not found, and is not taken as offset 0, which would load the filler.
TEST_F(FramesTest, IndexOffsetForms) {
  struct Case {
    std::string field;  // the 7 offset characters of frame 0's record
    const char* text;   // nullptr: not found
  } cases[] = {
      {"   1234", "HELLO"}, {"0001234", "HELLO"}, {"\t  1234", "HELLO"}, {"+001234", "HELLO"},
      {"1234 99", "HELLO"}, {"     -1", nullptr}, {"-1     ", nullptr},  {"-000005", nullptr},
      {"abcdefg", nullptr}, {"       ", nullptr}, {"   -   ", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    use_files(kText1234, c.field + "\r\n");
    // A marker text: it must survive a failed load and be replaced by a successful one.
    std::strcpy(rt.frames.buffer, "BEFORE");
    int result = load_frame(rt, 0);
    if (c.text) {
      EXPECT_EQ(result, 5);
      EXPECT_EQ(buffer(), c.text);
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(buffer(), "BEFORE");
      EXPECT_NE(output_lf().find("\nERROR, FRAME 0 NOT FOUND"), std::string::npos);
    }
  }
}

TEST_F(FramesTest, NumbersWithoutAUsableRecordAreNotFound) {
  // Frame 1 has a record of only four bytes; frame 5 lies past the end of the index.
  use_files("ZERO~", authoring::index_record(0) + "   0");
  EXPECT_EQ(load_frame(rt, 0), 4);
  // With 9-byte records, frame 5 would start at byte 45 of a much shorter index, and the position
  // of frame 2000000000 does not fit in 32 bits.
  for (int32_t n : {1, 5, -1, 2000000000}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(load_frame(rt, n), -1);
    EXPECT_EQ(buffer(), "ZERO");
  }
  EXPECT_EQ(output_lf(),
            "\nERROR, FRAME 1 NOT FOUND\nERROR, FRAME 5 NOT FOUND\nERROR, FRAME -1 NOT FOUND"
            "\nERROR, FRAME 2000000000 NOT FOUND");
}

TEST_F(FramesTest, FrameTexts) {
  // Frame 2 is present but empty and gives length 0, while the absent frame 1 gives -1. The 2500
  // characters of frame 7 are cut to 1920.
  use_frames({{0, "FIRST"}, {2, ""}, {3, "ONE\r\nTWO"}, {7, std::string(2500, 'q')}});
  EXPECT_EQ(load_frame(rt, 0), 5);
  EXPECT_EQ(buffer(), "FIRST");
  EXPECT_EQ(load_frame(rt, 2), 0);
  EXPECT_EQ(buffer(), "");
  load_frame(rt, 3);
  EXPECT_EQ(buffer(), "ONE\r\nTWO");
  EXPECT_EQ(load_frame(rt, 1), -1);  // written as -1 by the frame compiler
  EXPECT_EQ(load_frame(rt, 7), 1920);
  EXPECT_EQ(buffer(), std::string(1920, 'q'));
}

TEST_F(FramesTest, TextFileEndingBeforeTheEndCharacterEndsTheText) {
  // Offset 4 is the D after the first end character, and DEF has no end character of its own.
  // Offset 900 is past the end of the text, which counts as an empty text and not as a missing
  // frame.
  use_files("ABC~DEF",
            authoring::index_record(0) + authoring::index_record(4) + authoring::index_record(900));
  load_frame(rt, 1);
  EXPECT_EQ(buffer(), "DEF");
  EXPECT_EQ(load_frame(rt, 2), 0);
  EXPECT_EQ(buffer(), "");
}

TEST_F(FramesTest, OpeningReportsTheMissingFile) {
  write_file("COURSE.FRM", "~");
  EXPECT_FALSE(course::open_frames(rt));
  EXPECT_EQ(output_lf(), "\nUnable to open COURSE.IND");
  // The text file did exist, but without its index no text file is kept open.
  EXPECT_EQ(rt.frames.text, nullptr);
  // Neither file exists under this name, and only the text file is reported because it is tried
  // first.
  rt.config.base_name = "OTHER";
  EXPECT_FALSE(course::open_frames(rt));
  EXPECT_EQ(output_lf(), "\nUnable to open COURSE.IND\nUnable to open OTHER.FRM");
  EXPECT_EQ(load_frame(rt, 0), -1);  // no files: nothing is read
}

// An item is [field]frame, where either part may be a number or a variable. Fields count from 0
// and lie between pairs of @, so in frame 6 field 0 is "one", field 1 is the empty "@@" and field
// 2 is "three", ended by the end of the text. A field that does not exist gives an empty string.
TEST_F(FramesTest, Fields) {
  declare_numbers("-99,999,F,N");
  course::store_number(rt, course::lookup(rt, "F"), 1);
  course::store_number(rt, course::lookup(rt, "N"), 4);
  struct Case {
    const char* item;
    const char* field;
  } cases[] = {
      {"[1]4", "B"},       {"[0]4", "A"},   {"[3]4", ""},        {"[2]4", "C"}, {"[-1]4", ""},
      {"[F]6", ""},        {"[0]6", "one"}, {"[2]6", "three"},   {"[0]5", ""},  {"[F]N", "B"},
      {"[0000]0004", "A"}, {"[1]N", "B"},   {"[0]0000004", "A"},  // the frame part is cut to 6
                                                                  // characters: frame 0
  };
  use_frames({{0, "@A@"}, {4, "@A@\r\n@B@\r\n@C@"}, {5, "no fields"}, {6, "x@one@y@@z@three"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // The result is an offset into the frame buffer, so its range is checked before it is used to
    // form a pointer.
    int at = frame_field(rt, c.item);
    ASSERT_GE(at, 0);
    ASSERT_LT(at, course::kFrameTextSize);
    EXPECT_EQ(std::string(rt.frames.buffer + at), c.field);
  }
}

TEST_F(FramesTest, MalformedFieldItemsStayInsideTheBuffers) {
  use_frames({{0, "@A@"}, {4, "@A@@B@"}});
  for (const char* item : {"[1", "[", "[1234567890]4", "[0]", "[1]4444444444444444"}) {
    SCOPED_TRACE(item);
    int at = frame_field(rt, item);
    ASSERT_GE(at, 0);
    ASSERT_LT(at, course::kFrameTextSize);
  }
  EXPECT_EQ(std::string(rt.frames.buffer + frame_field(rt, "[1")), "");
  EXPECT_EQ(std::string(rt.frames.buffer + frame_field(rt, "[0]")), "A");  // empty part: frame 0
}

class GettxtTest : public FrameTest {
 protected:
  // Returns S whatever the target in the arguments, so a test must declare S first.
  std::string run(const char* args) {
    setargs(rt, args);
    GETTXT(rt);
    return text("S");
  }
};

TEST_F(GettxtTest, CopiesFrameTextWithoutLineBreaks) {
  declare_strings("20,S");
  declare_numbers("-99,999,X1,SW6");
  use_frames({{5, "ABC\r\nDEF"},
              {6, std::string(30, 'k')},
              {7, "a\r\nb\r\nc\r\n" + std::string(30, 'z')},
              {8, "@10@\r\n@20@\r\n@30@"}});
  course::store_number(rt, course::lookup(rt, "X1"), 2);
  course::store_number(rt, course::lookup(rt, "SW6"), 8);
  EXPECT_EQ(run("S,5"), "ABCDEF");
  EXPECT_EQ(run("S,6"), std::string(20, 'k'));
  // Line breaks do not use up room in S: a, b and c take three of its 20 characters, leaving 17
  // for z.
  EXPECT_EQ(run("S,7"), "abc" + std::string(17, 'z'));
  EXPECT_EQ(run("S,[X1]8"), "30");
  EXPECT_EQ(run("S,[0]SW6"), "10");
  EXPECT_EQ(run("S,[3]8"), "");
  EXPECT_EQ(run("S,SW6"), "@10@@20@@30@");
}

TEST_F(GettxtTest, NotFoundCopiesWhatTheBufferHolds) {
  declare_strings("20,S");
  use_frames({{1, "KEEP"}});
  EXPECT_EQ(run("S,1"), "KEEP");
  // Loading frame 9 fails and leaves KEEP from the call before in the buffer, and GETTXT copies it
  // all the same.
  EXPECT_EQ(run("S,9"), "KEEP");
  EXPECT_NE(output_lf().find("\nERROR, FRAME 9 NOT FOUND"), std::string::npos);
}

TEST_F(GettxtTest, StoresOnlyIntoStringVariables) {
  declare_numbers("-99,999,N");
  declare_strings("3,S");
  use_frames({{1, "LONGTEXT"}});
  course::store_number(rt, course::lookup(rt, "N"), 7);
  // N is numeric, so it must keep its 7.
  setargs(rt, "N,1");
  GETTXT(rt);
  EXPECT_EQ(number("N"), 7);
  EXPECT_EQ(run("S,1"), "LON");
  EXPECT_EQ(run("S,00000000000000000001"), "LON");  // item cut to 14 characters: frame 0
  EXPECT_NE(output_lf().find("\nERROR, FRAME 0 NOT FOUND"), std::string::npos);
}

}  // namespace
