// What speech says of a screen: sentences joined across rows, drawing left out, emphasis, only
// what changed, the input line last, the program's notices in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/speech/speech.h"

namespace {

using host::speech::Cell;
using host::speech::TextScreen;
using host::speech::UtteranceBuilder;

// The two attributes differ only in bit 0x08, the intensity bit of a PC text cell. That bit is
// what the builder has to turn into emphasis.
constexpr uint8_t kNormal = 0x07, kBright = 0x0F;

// A text screen from rows of UTF-8 text; characters under a '^' of `marks` (same row) are bright.
TextScreen screen(const std::vector<std::u32string>& rows,
                  const std::vector<std::string>& marks = {}, int cursor_row = 24,
                  bool shown = false) {
  // The screen is 25 rows of 80 cells whatever the test passes. Short or absent rows are filled
  // with normal blanks, and text past column 80 or row 25 is dropped.
  TextScreen s;
  for (std::size_t r = 0; r < 25; ++r) {
    std::vector<Cell> cells(80, Cell{U' ', kNormal});
    if (r < rows.size())
      for (std::size_t c = 0; c < rows[r].size() && c < 80; ++c) {
        // Marks may have fewer rows or be shorter than the text; the two bounds checks come before
        // the indexing, and a cell without a mark is normal.
        bool bright = r < marks.size() && c < marks[r].size() && marks[r][c] == '^';
        cells[c] = Cell{rows[r][c], bright ? kBright : kNormal};
      }
    s.rows.push_back(cells);
  }
  s.cursor_row = cursor_row;
  s.cursor_shown = shown;
  return s;
}

// The builder is taken by reference because it remembers what it has said: each call moves that
// memory on, so two calls with the same screen give different answers.
std::string said(UtteranceBuilder& builder, const TextScreen& s) {
  return builder.utterance_at_wait(s).text();
}

// A row without closing punctuation runs on into the next, unless an item such as "(B)" or a
// heading such as "READING" sets them apart. Wide gaps within a row become commas: "1   Practice
// Test   24 questions" is said as "1, Practice Test, 24 questions."
TEST(UtteranceBuilder, JoinsTheRowsOfASentenceAndKeepsItemsAndHeadingsApart) {
  const struct {
    std::vector<std::u32string> rows;
    std::string expected;
  } cases[] = {
      {{U"  1.  Choose the word that is most nearly opposite in meaning",
        U"      to the word in capital letters."},
       "1. Choose the word that is most nearly opposite in meaning to the word in capital "
       "letters."},
      {{U"      (A) expand", U"      (B) diminish"}, "(A) expand. (B) diminish."},
      {{U"  Choice (E),", U"  14, is Ann's age now."}, "Choice (E), 14, is Ann's age now."},
      {{U"  READING", U"  Questions 21 and 22 are based on it."},
       "READING. Questions 21 and 22 are based on it."},
      {{U"  ENTER AN INTEGER VALUE FOR", U"  X BETWEEN 1 AND 9."},
       "ENTER AN INTEGER VALUE FOR X BETWEEN 1 AND 9."},
      {{U"  one sentence ends.", U"", U"  another begins"}, "one sentence ends. another begins."},
      {{U"  1   Practice Test   24 questions"}, "1, Practice Test, 24 questions."},
      {{U"  the play's _____ dialogue"}, "the play's blank dialogue."},
      // Text beside a figure's values, and a table's headings: read down their own columns.
      {{U"  Multiply each side by 2:      x = 6", U"  legs of 6 and 8 give a        y = 8",
        U"  hypotenuse of 10.             h = 10"},
       "Multiply each side by 2: legs of 6 and 8 give a hypotenuse of 10. x equals 6 y equals 8 h "
       "equals 10."},
      {{U"  PERFECT   PERFECT   POWER", U"  SQUARE    CUBE      OF 2", U"  1         0         1"},
       "PERFECT SQUARE. PERFECT CUBE. POWER OF 2. 1, 0, 1."},
  };
  for (const auto& c : cases) {
    // Each case needs its own builder, since a used one would say only what differs from the case
    // before.
    UtteranceBuilder builder;
    EXPECT_EQ(said(builder, screen(c.rows)), c.expected) << c.expected;
  }
}

// Frames, rules and shapes give no words, but a bar between two texts still parts them: "| Correct
// | Total |" becomes "Correct, Total." Bright words come out between asterisks.
TEST(UtteranceBuilder, LeavesBoxAndRuleCharactersOutAndEmphasisesHighlightedWords) {
  UtteranceBuilder builder;
  std::string text =
      said(builder, screen({U"╔══════════════╗", U"║ Press ENTER. ║", U"╚══════════════╝",
                            U"------------------", U"| Correct | Total |", U"▲ ► ☺ ■ █ ░"},
                           {"", "         ^^^^^^"}));
  EXPECT_EQ(text, "Press *ENTER.* Correct, Total.");
}

TEST(UtteranceBuilder, SaysWhatChangedThenTheInputLineThenTheNoticesInOrder) {
  UtteranceBuilder builder;
  // Row 3 is the input line: the cursor is shown there in the calls below, and it starts empty.
  std::vector<std::u32string> rows = {U"Question one.", U"", U"Type your answer.", U""};
  EXPECT_EQ(said(builder, screen(rows, {}, 3, true)), "Question one. Type your answer.");
  EXPECT_EQ(said(builder, screen(rows, {}, 3, true)), "") << "nothing changed";

  // Rows 2 and 3 change while row 0 stays, so "Question one." is not said again. Row 2 is said
  // whole, not just its new word.
  rows[2] = U"Type your answer now.";
  rows[3] = U"A";
  // A notice waits in the builder until the next utterance_at_wait, so it has to be given before
  // that call.
  builder.notice({pc::NoticeKind::Field, "answer: one character, then ENTER"});
  EXPECT_EQ(said(builder, screen(rows, {}, 3, true)),
            "Type your answer now. A. answer: one character, then ENTER.")
      << "the input line (the cursor's row) after the rest, then the notices";

  // A key echoed on the input line is said once, by its notice.
  rows[3] = U"A ";
  // Four notices are queued before one wait and must come out in the order given. An echoed blank
  // is said by name, as "space", and an erased character as "erased A".
  builder.notice({pc::NoticeKind::Echo, " "});
  builder.notice({pc::NoticeKind::Erase, "A"});
  builder.notice({pc::NoticeKind::Refused, "not accepted"});
  // The line break inside the description becomes a single space, so it is said as one sentence.
  builder.notice({pc::NoticeKind::Figure, "A bar graph\r\nof four bars"});
  EXPECT_EQ(said(builder, screen(rows, {}, 3, true)),
            "space. erased A. not accepted. A bar graph of four bars.");
}

TEST(UtteranceBuilder, RepeatsTheWholeScreenWithItsFieldAndReadsTheCursorsLine) {
  UtteranceBuilder builder;
  std::vector<std::u32string> rows = {U"Question one.", U"Press ENTER."};
  builder.notice({pc::NoticeKind::Field, "a number from 1 to 5, then ENTER"});
  // The text is not checked here; the call makes the builder take in the screen and the field, so
  // that whole_screen has to repeat things already said.
  builder.utterance_at_wait(screen(rows, {}, 1, true));
  EXPECT_EQ(builder.whole_screen(screen(rows, {}, 1, true)).text(),
            "Question one. Press ENTER. a number from 1 to 5, then ENTER.");
  // The cursor is now on row 0 and hidden: current_line goes by the cursor's row even when the
  // cursor is not shown.
  EXPECT_EQ(builder.current_line(screen(rows, {}, 0, false)).text(), "Question one.");
}

// A question mark standing alone or among others is dropped, while the one that touches "x" is
// kept as punctuation.
TEST(UtteranceBuilder, DropsUnrecognisedGraphicsCellsButKeepsAQuestionMark) {
  TextScreen s = screen({U"  ?? ?  What is x?  ?"});
  s.graphics = true;
  // All attributes are set to zero, so the words must be found from the characters alone.
  for (auto& row : s.rows)
    for (Cell& cell : row) cell.attribute = 0;
  UtteranceBuilder builder;
  EXPECT_EQ(said(builder, s), "What is x?");
}

// A sign that blinks over timed waits, and the wait's notice that comes with each blink, are
// said once; after a key, the screen is read as it is.
TEST(UtteranceBuilder, SaysABlinkingSignAndItsWaitOnce) {
  UtteranceBuilder builder;
  // Both rows have the same width and differ only in the cell of the equals sign, so the sign's
  // going and coming is the sole change.
  const std::vector<std::u32string> on = {U"3 x 0 = 5 x 0"}, off = {U"3 x 0   5 x 0"};
  const std::string timed = "a key within 1 second";
  builder.notice({pc::NoticeKind::Field, timed});
  EXPECT_EQ(said(builder, screen(on)), "3 times 0 equals 5 times 0. a key within 1 second.");
  // Three blinks make six waits, each with its notice given anew, and all of them must be silent.
  for (int blink = 0; blink < 3; ++blink) {
    builder.notice({pc::NoticeKind::Field, timed});
    EXPECT_EQ(said(builder, screen(off)), "") << "blink " << blink;
    builder.notice({pc::NoticeKind::Field, timed});
    EXPECT_EQ(said(builder, screen(on)), "") << "blink " << blink;
  }
  // A notice with a different text is said although the sign on the screen is still passed over.
  builder.notice({pc::NoticeKind::Field, "a key"});
  EXPECT_EQ(said(builder, screen(on)), "a key.") << "another wait is said";
  // The key ends the memory of the blinking. The screen without its sign then counts as changed,
  // with a comma for the gap, and the timed wait is said a second time.
  builder.key_given();
  builder.notice({pc::NoticeKind::Field, timed});
  EXPECT_EQ(said(builder, screen(off)), "3 times 0, 5 times 0. a key within 1 second.")
      << "after a key, a blank is a change and the wait is said again";
}

TEST(UtteranceBuilder, KeepsTheFigureForItsScreen) {
  UtteranceBuilder builder;
  // Before any figure notice the builder answers with a fixed sentence, not with an empty
  // utterance.
  EXPECT_EQ(builder.figure().text(), "No figure.");
  builder.notice({pc::NoticeKind::Figure, "The bar of X ends at -1."});
  builder.utterance_at_wait(screen({U"9 + -10 < 10 + -10.", U"PRESS ENTER."}));
  EXPECT_EQ(builder.figure().text(), "The bar of X ends at negative 1.");
  builder.key_given();
  // The first row changes but "PRESS ENTER." stays, and that shared text is enough to keep the
  // figure after a key.
  builder.utterance_at_wait(screen({U"9 + -9 < 10 + -9.", U"PRESS ENTER."}));
  EXPECT_EQ(builder.whole_screen(screen({U"9 + -9 < 10 + -9.", U"PRESS ENTER."})).text(),
            "9 plus negative 9 is less than 10 plus negative 9. PRESS ENTER. The bar of X ends "
            "at negative 1.")
      << "the figure of a screen that kept some of its text";
  builder.key_given();
  // No text is shared with the screen before, so the figure is dropped.
  builder.utterance_at_wait(screen({U"Question 2."}));
  EXPECT_EQ(builder.figure().text(), "No figure.") << "a new screen has none";
}

// A description that names the cells it tells is said in their place, their text is not read,
// and it goes with them: when they show something else, the screen is read as it is.
TEST(UtteranceBuilder, SaysAPlacedFigureInItsPlaceInsteadOfItsCells) {
  UtteranceBuilder builder;
  const std::vector<std::u32string> figure = {U"Put the fact in the diagram.", U"  Mon  Tue  Wed",
                                              U"        H    J", U"G must come before H."};
  pc::Notice described{pc::NoticeKind::Figure, "H is on Tuesday and J on Wednesday."};
  // The area runs from row 1, column 0 to row 2, column 79, both ends included: the two rows of
  // the table. Their text is left unsaid, and the description comes between rows 0 and 3.
  described.areas = {pc::CellArea{1, 0, 2, 79}};
  builder.notice(described);
  EXPECT_EQ(said(builder, screen(figure)),
            "Put the fact in the diagram. H is on Tuesday and J on Wednesday. G must come "
            "before H.");
  EXPECT_EQ(builder.whole_screen(screen(figure)).text(),
            "Put the fact in the diagram. H is on Tuesday and J on Wednesday. G must come "
            "before H.");
  builder.key_given();
  // Rows 0 and 3 stay as they were and only the cells of the area change. That alone removes the
  // placed figure, whereas a figure without areas outlives a partly changed screen.
  const std::vector<std::u32string> choice = {U"Put the fact in the diagram.",
                                              U"  (C) L gives a talk on Thursday.", U"",
                                              U"G must come before H."};
  EXPECT_EQ(said(builder, screen(choice)), "(C) L gives a talk on Thursday.");
  EXPECT_EQ(builder.figure().text(), "No figure.");
}

TEST(Utterance, MarksEmphasisInTheLogAndInSsml) {
  // The flag of each part marks emphasis, and the parts are joined by single spaces. Only the SSML
  // form escapes "<" and "&"; the other two keep them as they are.
  host::speech::Utterance u{{{"Press", false}, {"ENTER", true}, {"a < b & c", false}}};
  EXPECT_EQ(u.text(), "Press *ENTER* a < b & c");
  EXPECT_EQ(u.plain(), "Press ENTER a < b & c") << "the live region's text has no marks";
  EXPECT_EQ(u.ssml(), "<speak> Press <emphasis>ENTER</emphasis> a &lt; b &amp; c</speak>");
}

// A control key's byte is its letter's code with only the low five bits kept: R is 0x52, so Ctrl-R
// is 0x12.
TEST(SpeechKeyBytes, AreTheirControlKeysAndSplitAsThePcTypesThem) {
  using host::speech::HostKey;
  EXPECT_EQ(host::speech::host_key("\x12"), HostKey::RepeatScreen);
  EXPECT_EQ(host::speech::host_key("\x0c"), HostKey::RepeatLast);
  EXPECT_EQ(host::speech::host_key("\x0b"), HostKey::ReadLine);
  EXPECT_EQ(host::speech::host_key("\x04"), HostKey::RepeatFigure);
  EXPECT_EQ(host::speech::host_key("\x06"), HostKey::Faster);
  EXPECT_EQ(host::speech::host_key("\x17"), HostKey::Slower);
  EXPECT_EQ(host::speech::host_key("\x16"), HostKey::Verbosity);
  EXPECT_EQ(host::speech::host_key("\x13"), HostKey::Stop);
  // A leading zero byte marks an extended key, so the 0x12 after it must not be taken for Ctrl-R.
  EXPECT_EQ(host::speech::host_key(std::string{'\0', '\x12'}), HostKey::None) << "an extended key";
  EXPECT_EQ(host::speech::host_key("r"), HostKey::None);
  std::vector<std::string> keys = {"a", std::string{'\0', 62}, "\x12", "\r"};
  // The length is given because the text holds a zero byte, where a plain C string would end after
  // "a". The zero and the 0x3e after it (62) stay together as one key, so five bytes give four
  // keys.
  EXPECT_EQ(host::speech::split_keys(std::string("a\0\x3e\x12\r", 5)), keys);
}

}  // namespace
