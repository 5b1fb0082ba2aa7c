// The text the page's aria-live region says after a wait: the rows that changed since it was last
// asked, in text and graphics modes.
#include "host/web/screen_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class ScreenTextTest : public ::testing::Test {
 protected:
  std::unique_ptr<pc::Machine> machine = pc::Machine::create(true, 0);
  pc::Video& video = machine->video();
  host::web::ScreenText text;

  void show(int row, int column, const std::string& characters) {
    for (char ch : characters) {
      video.move_cursor(row, column++);
      video.put_cell(static_cast<uint8_t>(ch), 7, 1);
    }
  }
  std::string changed() { return text.changed(machine->block()); }
};

TEST_F(ScreenTextTest, SaysTheRowsThatChangedOnceAndRowsWithoutWordsNever) {
  EXPECT_EQ(changed(), "");  // a blank screen says nothing
  show(2, 10, "MAIN MENU");
  show(3, 10, "\xCD\xCD\xCD\xCD---");  // a box's edge
  show(5, 4, "1   Practice Test");
  EXPECT_EQ(changed(), "MAIN MENU\n1 Practice Test");
  EXPECT_EQ(changed(), "") << "nothing changed since";
  show(5, 4, "2");
  video.blank_region(2, 0, 2, 79, 7);
  EXPECT_EQ(changed(), "2 Practice Test") << "a row blanked is not said";
}

TEST_F(ScreenTextTest, GraphicsModesSayTheCharactersRecognisedButNoDrawing) {
  video.set_mode(4);
  changed();
  video.move_cursor(20, 3);
  for (char ch : std::string("Again? x = 90")) video.teletype(static_cast<uint8_t>(ch));
  for (int x = 0; x < 320; x += 3) video.plot_dot(50, x, 1);  // a line through row 6's cells
  EXPECT_EQ(changed(), "Again? x = 90");
}

}  // namespace
