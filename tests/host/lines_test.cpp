// The plain-lines front-end's own parts: screen rows as plain lines, the rows that are new, and
// typed lines as the PC's keys.
#include <gtest/gtest.h>

#include <string>

#include "host/lines/line_keys.h"
#include "host/lines/plain_lines.h"

namespace {

std::string extended(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

TEST(PlainLine, DrawingCharactersBlanksAndRulesGo) {
  struct Case {
    const char* row;
    const char* line;
  };
  const Case cases[] = {
      {"", ""},
      {"          ", ""},
      {"  MAIN MENU  ", "MAIN MENU"},
      {"\u2554\u2550\u2550\u2557 framed \u2551", "framed"},
      {"1     Practice Test      24 questions", "1  Practice Test  24 questions"},
      {"one two", "one two"},
      {"\u2591\u2592\u2593\u2588 bar \u2580\u2584", "bar"},
      {"------------------------------", ""},
      {"  ====  ", ""},
      {"x --", "x --"},
      {"The ____ was late.", "The ____ was late."},
      {"x\u00b2 = 9  \u25b2 \u2265", "x\u00b2 = 9  \u25b2 \u2265"},  // not drawing characters
      {"\xff\xfe stray", "\xff\xfe stray"},                          // bytes that are no UTF-8
      {"\xe2\x95"
       "A b",
       "\xe2\x95"
       "A b"},  // a cut box character takes no letter with it
  };
  for (const Case& c : cases) EXPECT_EQ(host::plain_line(c.row), c.line) << c.row;
}

class NewLinesTest : public ::testing::Test {
 protected:
  std::unique_ptr<pc::Machine> machine = pc::Machine::create(true, 0);
  pc::Video& video = machine->video();
  host::NewLines lines;

  void show(int row, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      video.move_cursor(row, static_cast<int>(i));
      video.put_cell(static_cast<uint8_t>(text[i]), 7, 1);
    }
  }
  std::vector<std::string> take() { return lines.take(machine->block()); }
};

TEST_F(NewLinesTest, OnlyRowsThatChangedComeAgainTopToBottom) {
  video.set_mode(3);
  show(2, "\xC9\xCD\xCD\xBB");  // a box's top: nothing to read
  show(3, "Question one");
  show(20, "Your answer:");
  EXPECT_EQ(take(), (std::vector<std::string>{"Question one", "Your answer:"}));
  EXPECT_TRUE(take().empty()) << "the same screen again says nothing new";
  show(20, "Your answer: B");
  show(5, "Right.");
  EXPECT_EQ(take(), (std::vector<std::string>{"Right.", "Your answer: B"}));
  video.set_mode(3);  // cleared: the rows are blank, and the same text later is new again
  EXPECT_TRUE(take().empty());
  show(3, "Question one");
  EXPECT_EQ(take(), std::vector<std::string>{"Question one"});
}

TEST_F(NewLinesTest, GraphicsModesGiveTheCharactersRecognisedOnTheDots) {
  video.set_mode(4);
  const char text[] = "MODE 4";
  for (int i = 0; text[i]; ++i) {
    video.move_cursor(24, i);
    video.put_cell(static_cast<uint8_t>(text[i]), 3, 1);
  }
  for (int x = 0; x < 320; ++x) video.plot_dot(100, x, 2);  // a line through row 12: no text
  EXPECT_EQ(take(), std::vector<std::string>{"MODE 4"});
}

TEST(LineKeys, LinesAreTheirCharactersThenEnter) {
  struct Case {
    std::string line;
    std::string keys;
  };
  const Case cases[] = {
      {"", "\r"},
      {"2", "2\r"},
      {"b", "b\r"},
      {"12\r", "12\r"},  // a CR LF line end
      {"{F4}", extended(62)},
      {"{f10}", extended(68)},
      {"{F1}{F11}", extended(59) + "{F11}\r"},  // no such key: its text
      {"{UP}{Down}{left}{RIGHT}", extended(72) + extended(80) + extended(75) + extended(77)},
      {"{HOME}{END}{PGUP}{PGDN}{INS}{DEL}",
       extended(71) + extended(79) + extended(73) + extended(81) + extended(82) + extended(83)},
      {"Y{}", "Y"},
      {"{}", ""},
      {"{ENTER}", "\r"},
      {"{ESC}{TAB}{BS}", "\x1b\t\b"},
      {"12{BS}3", "12\b3\r"},
      {"{nothing", "{nothing\r"},
      {"a}b{", "a}b{\r"},
      {"\x1bOS", extended(62)},    // F4 as xterm sends it
      {"\x1b[21~", extended(68)},  // F10
      {"\x1b[A\x1b[B", extended(72) + extended(80)},
      {"\x1b[1;5A", "\x1b[1;5A\r"},  // a sequence it does not know: Escape, then the text
      {"\x1b", "\x1b"},
      {"\x1b[99999999999~", "\x1b[99999999999~\r"},
      {"\xc2\xb2", "\xfd\r"},  // "²" is the PC's 253
      {"\xe2\x82\xac", "\r"},  // "€" has no code page 437 byte
      {"\xe2\x82", "\r"},      // a cut sequence
      {"\xe9tre", "tre\r"},    // a Latin-1 byte: dropped, and the letters after it kept
      {"\xc1\x81", "\r"},      // an overlong 'A' is no 'A'
      {"\x7f", "\b\r"},
  };
  for (const Case& c : cases) {
    std::string hex;
    for (unsigned char ch : c.line) hex += std::to_string(ch) + " ";
    EXPECT_EQ(host::pc_keys_for_line(c.line), c.keys) << hex;
  }
}

}  // namespace
