// Text a program draws as dots (GRTEXT, a raised digit) is told to a listener with its place,
// and speech reads it in its row among the screen's text while its dots still show.
#include "host/drawn_text.h"

#include <gtest/gtest.h>

#include "host/speech/speech.h"
#include "listening_host.h"
#include "runtime_fixture.h"

namespace {

// Stands in for the listening front-end and keeps two views of the same notices. told holds the
// graphics texts in the order they came, so a test can check what was announced, and texts is the
// list under test, which row() later compares with the screen. The inherited constructor takes the
// machine and whether anybody listens.
class DrawnTextHost : public ListeningHost {
 public:
  using ListeningHost::ListeningHost;
  void notice(const pc::Notice& notice) override {
    if (notice.kind == pc::NoticeKind::GraphicsText) told.push_back(notice);
    // The list gets every notice, not just the graphics texts that told keeps.
    texts.add(notice);
  }
  std::vector<pc::Notice> told;
  host::DrawnTexts texts;
};

class DrawnTextTest : public RuntimeTest {
 protected:
  // Runs one statement as the course would: the arguments must be set in the runtime first,
  // because the statement is called with nothing but the runtime.
  template <typename Statement>
  void run(Statement statement, const char* args) {
    course::setargs(rt, args);
    statement(rt);
  }

  // Mode 4 is a graphics mode of 25 rows of 8 dots, which the dot rows expected below rest on:
  // text row 18 starts at dot row 144.
  void SetUp() override {
    machine->video().set_mode(4);
    rt.display.kind = 'M';
  }
  // The row as speech reads it, runs of blanks as one, blanks at its ends left out.
  std::string row(DrawnTextHost& host, int r) {
    // A fresh copy on each call, so that shown() judges the texts by the dots as they are now.
    pc::MachineBlock screen;
    machine->copy_block(screen);
    host::speech::TextScreen text = host::speech::text_screen(screen, host.texts.shown(screen));
    std::string out;
    for (const host::speech::Cell& cell : text.rows.at(r))
      if (cell.character != U' ' || (!out.empty() && out.back() != ' '))
        pc::append_utf8(out, cell.character);
    // On a row with no text both searches give npos: this erases nothing from an empty string, and
    // the next line's npos + 1 wraps to 0, so the result is "".
    out.erase(0, out.find_first_not_of(' '));
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
  }
};

TEST_F(DrawnTextTest, GraphicsTextAndRaisedDigitsAreToldWithTheirPlace) {
  DrawnTextHost host(*machine, true);
  run(course::GRTEXT, "18,01,2,\"Your answer was:\"");
  run(course::GRDIGT, "2,12,24,U,3");
  run(course::GRDIGT, "\"x\",59,164,X,2");
  // ASSERT, not EXPECT: the lines below index told up to 2.
  ASSERT_EQ(host.told.size(), 3u);
  EXPECT_EQ(host.told[0].text, "Your answer was:");
  // Row 18 times 8 dots is 144; column 1 at a pitch of 4 dots is dot column 4.
  EXPECT_EQ(host.told[0].place.dot_row, 144);
  EXPECT_EQ(host.told[0].place.dot_column, 4);
  EXPECT_EQ(host.told[0].place.pitch, 4);
  EXPECT_EQ(host.told[0].place.mode, 4);
  EXPECT_EQ(host.told[0].place.colour, 2);
  EXPECT_EQ(host.told[1].text, "2");
  EXPECT_EQ(host.told[1].place.shift, pc::TextShift::Raised);
  EXPECT_EQ(host.told[1].place.cell_row(), 12);
  EXPECT_EQ(host.told[1].place.cell_column(), 24);
  EXPECT_TRUE(host.told[2].place.figure_label);
  // With X the numbers are dots already: 59 stays 59 and is not multiplied by 8.
  EXPECT_EQ(host.told[2].place.dot_row, 59);
}

TEST_F(DrawnTextTest, NothingIsToldWhileNobodyListens) {
  DrawnTextHost host(*machine, false);
  run(course::GRTEXT, "18,01,2,\"Your answer was:\"");
  run(course::GRDIGT, "2,12,24,U,3");
  EXPECT_TRUE(host.told.empty());
}

TEST_F(DrawnTextTest, SpeechReadsDrawnTextInItsRowUntilItsDotsAreGone) {
  DrawnTextHost host(*machine, true);
  run(course::GRTEXT, "18,01,2,\"Your answer was:\"");
  run(course::SHOWTX, "18,17,2,0,H,1,\"Y\"");
  EXPECT_EQ(row(host, 18), "Your answer was: Y");

  // The x stands in column 23 and the raised 2 in column 24 of the same row, so they read as one
  // word.
  run(course::SHOWTX, "12,23,1,0,H,1,\"x\"");
  run(course::GRDIGT, "2,12,24,U,3");
  EXPECT_EQ(row(host, 12), "x²");
  EXPECT_EQ(row(host, 11), "") << "the exponent's dots above the row are no character";
  run(course::GRDIGT, "2,12,24,U,0");  // drawn again in colour 0: taken away
  EXPECT_EQ(row(host, 12), "x");

  run(course::WINDOW, "18,0,20,38,0");  // the content blanks the lines it wrote
  EXPECT_EQ(row(host, 18), "");
  // Starts where the old text did and is shorter, so any remainder of the old one would show after
  // it.
  run(course::GRTEXT, "18,01,2,\"Right\"");
  EXPECT_EQ(row(host, 18), "Right") << "an erased text does not come back with a new one";

  machine->video().set_mode(6);
  EXPECT_EQ(row(host, 18), "") << "another mode shows none of it";
}

TEST_F(DrawnTextTest, AFigureLabelIsNoPartOfTheRowAndTheListHasABound) {
  DrawnTextHost host(*machine, true);
  // Dot row 96 is the top of text row 12 (12 times 8), so only its being a figure label keeps the
  // x out of that row.
  run(course::GRDIGT, "\"x\",96,100,X,2");
  EXPECT_EQ(row(host, 12).find('x'), std::string::npos);
  for (int i = 0; i < 2000; ++i) run(course::GRTEXT, "0,0,1,\"A\"");
  pc::MachineBlock screen;
  machine->copy_block(screen);
  // Two at most: the label x, whose dots still stand, and the last of the 2000 A's.
  EXPECT_LE(host.texts.shown(screen).size(), 2u) << "text drawn over itself replaces itself";
}

}  // namespace
