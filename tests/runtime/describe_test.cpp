// describe: the figure's description told to a listening host, with the course's variables put
// in, and nothing at all changed for a student who does not listen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_fixture.h"
#include "listening_host.h"

namespace {

using Figures = std::vector<std::string>;

class DescribeTest : public FrameTest {
 protected:
  ListeningHost host{*machine, true};

  void SetUp() override {
    declare_numbers("-99,999,X1,MLT,ITEM,N[3]");
    declare_strings("20,S1");
    run("3,X1");
    run("-5,MLT");
    run("2,ITEM");
    run("7,N[2]");
    course::setargs(rt, "S1,\"3/4\"");
    course::SETSTR(rt);
  }
  void run(const char* setnum) {
    course::setargs(rt, setnum);
    course::SETNUM(rt);
  }
  Figures told(const char* item) {
    host.figures.clear();
    course::describe(rt, item);
    return host.figures;
  }
};

struct Told {
  const char* frame;  // the text of description frame 600
  const char* heard;  // the one Figure notice ("" for none)
};

class Substitution : public DescribeTest, public ::testing::WithParamInterface<Told> {};

TEST_P(Substitution, TellsTheFrameWithItsValues) {
  use_frames({{600, GetParam().frame}});
  const std::string heard = GetParam().heard;
  EXPECT_EQ(told("600"), heard.empty() ? Figures{} : Figures{heard}) << GetParam().frame;
  EXPECT_EQ(output(), "") << "nothing is ever reported on the screen";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Substitution,
    ::testing::Values(Told{"X is {X1} and x is {S1}.", "X is 3 and x is 3/4."},
                      Told{"{X1,MLT,+} {X1,MLT,*} {X1,4,-} {12,X1,/}", "-2 -15 -1 4"},
                      Told{"N[2] = {N[2]}, N[ITEM] = {N[ITEM]}", "N[2] = 7, N[ITEM] = 7"},
                      Told{"two\r\nlines,  and\r\n\r\n   ^highlighted^ words ",
                           "two lines, and highlighted words"},
                      Told{"\xFD and \x1E", "\xC2\xB2 and \xE2\x96\xB2"},  // code page 437 as UTF-8
                      // What names nothing stays as written.
                      Told{"{NOPE} and {N[5]}", "{NOPE} and {N[5]}"},
                      Told{"{S1,1,+} {X1,MLT,&} {X1,MLT} {X1 } {}",
                           "{S1,1,+} {X1,MLT,&} {X1,MLT} {X1 } {}"},
                      Told{"open {X1 and {X1}", "open {X1 and 3"}, Told{"", ""},
                      Told{" \r\n ", ""}));

TEST_F(DescribeTest, FieldItemsAndVariableFrameNumbersNameTheFrame) {
  use_frames({{600, "@@@field one@@field two {X1}@"}, {601, "frame 601"}, {3, "frame 3"}});
  EXPECT_EQ(told("[ITEM]600"), Figures{"field two 3"});
  EXPECT_EQ(told("[1]600"), Figures{"field one"});
  EXPECT_EQ(told("[0]600"), Figures{}) << "an empty field tells nothing";
  EXPECT_EQ(told("X1"), Figures{"frame 3"});
  EXPECT_EQ(told("601"), Figures{"frame 601"});
  EXPECT_EQ(output(), "");
}

// The cells a description names are told with it, out of its text; a malformed or out-of-screen
// area stays in the text as written.
TEST_F(DescribeTest, AreasAreToldBesideTheText) {
  struct AreaHost : ListeningHost {
    using ListeningHost::ListeningHost;
    void notice(const pc::Notice& n) override {
      if (n.kind == pc::NoticeKind::Figure) told.push_back(n);
    }
    std::vector<pc::Notice> told;
  };
  AreaHost areas(*machine, true);
  use_frames({{600, "{AREA:9,20,17,52}{AREA:20,0,20,79}The figure: x = {X1}."},
              {601, "{AREA:30,0,31,5}{AREA:1,2}{AREA:3,9,2,9}{AREA:1,2,3,x}kept"}});
  course::describe(rt, "600");
  ASSERT_EQ(areas.told.size(), 1u);
  EXPECT_EQ(areas.told[0].text, "The figure: x = 3.");
  EXPECT_EQ(areas.told[0].areas, (std::vector<pc::CellArea>{{9, 20, 17, 52}, {20, 0, 20, 79}}));
  course::describe(rt, "601");
  ASSERT_EQ(areas.told.size(), 2u);
  EXPECT_EQ(areas.told[1].text, "{AREA:30,0,31,5}{AREA:1,2}{AREA:3,9,2,9}{AREA:1,2,3,x}kept");
  EXPECT_TRUE(areas.told[1].areas.empty());
}

TEST_F(DescribeTest, MissingFramesAndVariablesTellNothingAndReportNothing) {
  use_frames({{600, "@@@field@"}, {601, "kept"}});
  course::load_frame(rt, 601);
  EXPECT_EQ(told("602"), Figures{});
  EXPECT_EQ(told("NOPE"), Figures{});
  EXPECT_EQ(told("[NOPE]NOPE"), Figures{});
  EXPECT_EQ(told("[9]600"), Figures{});
  EXPECT_EQ(told(nullptr), Figures{});
  EXPECT_EQ(output(), "");
  EXPECT_EQ(buffer(), "kept");
}

// What a student sees: a frame shown, a description, the next frame shown from what is left in
// the buffer after a missing one. Run twice, listening and not, on the same screen.
struct Seen {
  std::vector<uint8_t> display;
  std::string output, buffer;
};

class ListeningOrNot : public FrameTest {
 protected:
  Seen run_screen(bool listening, Figures& figures) {
    ListeningHost host(*machine, listening);
    const std::size_t earlier = output().size();
    rt.video.clear_screen();
    for (const char* step : {"2,3,7,0,H,1,601", "5,3,7,0,H,1,[1]600"}) {
      course::setargs(rt, step);
      course::SHOWTX(rt);
      course::describe(rt, "[1]600");
      course::describe(rt, "[ITEM]600");
    }
    course::load_frame(rt, 601);
    course::describe(rt, "600");
    course::setargs(rt, "8,3,7,0,H,1,602");  // not found: SHOWTX shows what the buffer holds
    course::SHOWTX(rt);
    figures = host.figures;
    const uint8_t* display = machine->block().display;
    return {std::vector<uint8_t>(display, display + pc::kDisplayBytes), output().substr(earlier),
            buffer()};
  }
};

TEST_F(ListeningOrNot, ScreensOutputAndBufferAreTheSame) {
  declare_numbers("-99,999,ITEM");
  use_frames({{600, "@@@the figure@"}, {601, "QUESTION"}});
  Figures quiet, heard;
  const Seen without = run_screen(false, quiet);
  const Seen with = run_screen(true, heard);
  EXPECT_EQ(quiet, Figures{});
  EXPECT_EQ(heard, (Figures{"the figure", "the figure", "@@@the figure@"}));
  EXPECT_EQ(with.display, without.display);
  EXPECT_EQ(with.output, without.output);
  EXPECT_EQ(with.buffer, without.buffer);
  EXPECT_EQ(row_text(8, 3, 10), "QUESTION") << "the buffer still held frame 601";
}

}  // namespace
