// The verbalizer's rules as a table: the screen's text on the left, the words the voice is given
// on the right.
#include <gtest/gtest.h>

#include "host/speech/speech.h"

namespace {

using host::speech::verbalize;

// Feeds screen text to verbalize and compares the whole spoken result with the expected words. The
// tests hand tables of Rule rows to expect_rules, grouped by kind of sign, and rows that must come
// out unchanged stand beside those that are rewritten, so a rule that reaches too far fails as
// surely as one that is missing. The last test calls verbalize directly with input that follows no
// grammar. Rows share no state, so they can be added or moved freely.
struct Rule {
  const char* text;
  const char* words;
};

// EXPECT_EQ lets the remaining rows run after a mismatch, and the row's text is printed to tell
// which one failed.
void expect_rules(std::initializer_list<Rule> rules) {
  for (const Rule& rule : rules) EXPECT_EQ(verbalize(rule.text), rule.words) << rule.text;
}

// The ASCII and the Unicode spellings must give the same words: `<=` and `≤` both read "is less
// than or equal to".
TEST(VerbalizerTest, RelationSigns) {
  expect_rules({
      {"X < Y", "X is less than Y"},
      {"9 + 10 < 10 + 10.", "9 plus 10 is less than 10 plus 10."},
      {"3 x -1 > 5 x -1.", "3 times negative 1 is greater than 5 times negative 1."},
      {"3 x 0 = 5 x 0", "3 times 0 equals 5 times 0"},
      {"then x =.", "then x equals."},
      {"x ≤ 4, x ≥ 4, x ≠ 4",
       "x is less than or equal to 4, x is greater than or equal to 4, "
       "x is not equal to 4"},
      {"x <= 4, x >= 4, x != 4, x <> 4",
       "x is less than or equal to 4, x is greater than or equal to 4, x is not equal to 4, "
       "x is not equal to 4"},
      {"<", "is less than"},  // a relation sign alone (a blinking sign)
      // Not relations: a key's name in brackets, an arrow, a rule.
      {"press <ENTER> to go <- back", "press <ENTER> to go <- back"},
      {"=====", "====="},
  });
}

// One hyphen has three outcomes: minus between operands, negative with no operand on its left, or
// unchanged. `3 - 4 - 5 TRIANGLE` and `5 - 3 - 1 = 1` have the same shape up to the last number,
// so what follows the chain has to decide.
TEST(VerbalizerTest, MinusAndNegative) {
  expect_rules({
      {"If 3x - 7 = 11, then x =", "If 3x minus 7 equals 11, then x equals"},
      {"9 + -10 < 10 + -10.", "9 plus negative 10 is less than 10 plus negative 10."},
      {"x = -2 < x = 4.", "x equals negative 2 is less than x equals 4."},
      {"from -15 at the bottom", "from negative 15 at the bottom"},
      {"-5", "negative 5"},
      {"x-1 and (30 - 6)", "x minus 1 and (30 minus 6)"},
      {"-x", "negative x"},
      // Ranges, names and dashes keep their hyphen.
      {"Questions 15-18 refer", "Questions 15-18 refer"},
      {"a 45-45-90 triangle", "a 45-45-90 triangle"},
      {"TEST -- NO. 4", "TEST -- NO. 4"},
      {"3 - 4 - 5 TRIANGLE", "3 - 4 - 5 TRIANGLE"},
      {"5 - 3 - 1 = 1", "5 minus 3 minus 1 equals 1"},
      {"the figure - a triangle", "the figure - a triangle"},
  });
}

// A slash depends on its operands: 4/3 is "4 thirds", 12/40 is "12 over 40", a bracket on the left
// gives "divided by", and a date stays.
TEST(VerbalizerTest, PowersFractionsAndTimes) {
  expect_rules({
      {"(A) n² + 1", "(A) n squared plus 1"},
      {"4² + x² = c²", "4 squared plus x squared equals c squared"},
      {"4³, 2⁶, 2¹⁰, 2ⁿ", "4 cubed, 2 to the power 6, 2 to the power 10, 2 to the power n"},
      {"x₁", "x sub 1"},
      {"P = 3/4 of 40", "P equals 3 fourths of 40"},
      {"(C) 4/3, 1/2, 2/3", "(C) 4 thirds, 1 half, 2 thirds"},
      {"x/y and 12/40, DC/AD = 10/8", "x over y and 12 over 40, DC over AD equals 10 eighths"},
      {"(30 - 6) / 2", "(30 minus 6) divided by 2"},
      {"and/or on 3/3/87", "and/or on 3/3/87"},
      {"(E) n x n x n", "(E) n times n times n"},
      {"3 x 4, 3*4, 3 × 4, 8 ÷ 2", "3 times 4, 3 times 4, 3 times 4, 8 divided by 2"},
      {"x = 5 ± 2", "x equals 5 plus or minus 2"},
      // x the unknown stays x.
      {"x = 130 y = 50 x + y = 180.", "x equals 130 y equals 50 x plus y equals 180."},
      {"the legs x and y", "the legs x and y"},
  });
}

// The dollar word moves behind the whole amount but before the full stop, so `$2,500.` ends in
// "dollars."
TEST(VerbalizerTest, BlanksRatiosDegreesRootsAndMoney) {
  expect_rules({
      {"(A) witty .. predictable", "(A) witty blank predictable"},
      {"the play's ______ dialogue", "the play's blank dialogue"},
      {"Wait...", "Wait..."},
      {"BIRD : NEST ::", "BIRD is to NEST as"},
      {"A : B :: C : D", "A is to B as C is to D"},
      {"(A) bee : hive.", "(A) bee is to hive."},
      {"ENLARGE: (A) expand", "ENLARGE: (A) expand"},  // a colon after a word is punctuation
      {"an angle of 40°", "an angle of 40 degrees"},
      {"c = √52", "c equals the square root of 52"},
      {"A coat priced at $80 is", "A coat priced at 80 dollars is"},
      {"(B) $2,500.", "(B) 2,500 dollars."},
      {"π r²", "pi r squared"},
  });
}

TEST(VerbalizerTest, WordsStayAsTheyAre) {
  expect_rules({
      {"", ""},
      {"Type in your answer and press ENTER.", "Type in your answer and press ENTER."},
      {"Six students, F, G, H, J, K and L", "Six students, F, G, H, J, K and L"},
      {"The play's plot: they could guess", "The play's plot: they could guess"},
      {"a \"waggle dance\" (arithmetic mean)", "a \"waggle dance\" (arithmetic mean)"},
      {"Ünïcode words ✓", "Ünïcode words ✓"},
  });
}

TEST(VerbalizerTest, OddInputHasADefinedResult) {
  // Signs alone or in runs, cut-off UTF-8, a long line: words out, no crash or hang.
  EXPECT_EQ(verbalize("- + = < > / : :: .. __"),
            "- plus equals is less than is greater than / : as blank blank");
  // E2 82 begins a three-byte character whose last byte is absent, so trusting the lead byte would
  // read past the end.
  EXPECT_FALSE(verbalize("3/\xE2\x82").empty());
  std::string long_line;
  // 5000 times 4 bytes make one chain of 20,000 bytes; work that grows steeply with the chain's
  // length would show as a hang.
  for (int i = 0; i < 5000; ++i) long_line += "1 - ";
  EXPECT_NE(verbalize(long_line).find("1 minus 1"), std::string::npos);
}

}  // namespace
