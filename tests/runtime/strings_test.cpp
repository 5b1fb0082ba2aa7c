// SETSTR, SUBSTR, LENGTH, NUMSTR and STRNUM.
#include <cstring>
#include <string>

#include "runtime_fixture.h"

using course::setargs;

namespace {

// Declares the variables once for every test. The first field of a string declaration is the
// maximum length, the first two of a numeric one are the range. AFTER is declared right behind
// TWO, so text written past the two characters of TWO would show up in it.
class StringsTest : public RuntimeTest {
 protected:
  StringsTest() {
    declare_strings("30,S1,S2,S3");
    declare_strings("80,S");
    declare_strings("20,ANSWER");
    declare_strings("2,TWO");
    declare_strings("3,AFTER");
    declare_numbers("-99,999,ITEM,LN,MAX,R1,V");
    declare_numbers("5,9,SMALL");
    declare_numbers("-2147483648,2147483647,BIG");
  }
  void run(const char* args, int (*statement)(course::Runtime&)) {
    setargs(rt, args);
    statement(rt);
  }
  // The value goes between quotes as a literal, so it must not contain a quote itself. It passes
  // through SETSTR and its length check.
  void put(const char* name, const char* value) {
    std::string args = std::string(name) + ",\"" + value + "\"";
    run(args.c_str(), course::SETSTR);
  }
  // Writes the entry directly, past any range check. The name must be declared, since the result
  // of lookup is used as an index unchecked.
  void num(const char* name, int32_t value) {
    rt.symbols.entries[course::lookup(rt, name)].value = value;
  }
};

// The sources are joined in order, variables and literals mixed: 3, 4, " < ", 7, 4. S appears
// twice, and a single empty literal clears the target.
TEST_F(StringsTest, SetstrJoinsSources) {
  put("S1", "3");
  put("S", "4");
  put("S2", "7");
  run("S3,S1,S,\" < \",S2,S", course::SETSTR);
  EXPECT_EQ(text("S3"), "34 < 74");
  run("S3,\"\"", course::SETSTR);
  EXPECT_EQ(text("S3"), "");
  run("TWO,\"AB\"", course::SETSTR);  // exactly the maximum
  EXPECT_EQ(text("TWO"), "AB");
  EXPECT_EQ(output_lf(), "");
}

// Joining stops at the first source that does not fit whole: AB fills TWO, C is refused, and D
// brings no second message. When the first source is already too long, nothing of it is kept and
// the old text is gone too.
TEST_F(StringsTest, SetstrOverflowKeepsTheSourcesThatFitted) {
  put("TWO", "Q");
  run("TWO,\"AB\",\"C\",\"D\"", course::SETSTR);
  EXPECT_EQ(text("TWO"), "AB");
  run("TWO,\"ABC\"", course::SETSTR);
  EXPECT_EQ(text("TWO"), "");
  EXPECT_EQ(output_lf(),
            "\nSETSTR ERROR, Exceeds maximum length, TWO"
            "\nSETSTR ERROR, Exceeds maximum length, TWO");
  EXPECT_EQ(text("AFTER"), "");  // the next variable's storage is untouched
}

// The target may not be overwritten while it is still to be read: "x" followed by the old "ab"
// twice is "xabab".
TEST_F(StringsTest, SetstrWithItsOwnTargetAsSourceUsesTheOldText) {
  put("S1", "ab");
  run("S1,\"x\",S1,S1", course::SETSTR);
  EXPECT_EQ(text("S1"), "xabab");
  run("S1,S1", course::SETSTR);
  EXPECT_EQ(text("S1"), "xabab");
}

// Both positions are included, so 4 to 9 of DABCE is CE. A start below 1 counts as 1, an end past
// the text is cut, and a start past the text gives an empty string without an error.
TEST_F(StringsTest, SubstrTakesPositionsFromOne) {
  put("S", "DABCE");
  struct Case {
    const char* args;
    int32_t item;
    const char* result;
  } cases[] = {
      {"ANSWER,S,ITEM,ITEM", 3, "B"}, {"ANSWER,S,1,5", 0, "DABCE"}, {"ANSWER,S,4,9", 0, "CE"},
      {"ANSWER,S,7,9", 0, ""},        {"ANSWER,S,0,2", 0, "DA"},    {"ANSWER,S,-3,1", 0, "D"},
      {"ANSWER,S,2,20", 0, "ABCE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    num("ITEM", c.item);
    // A known old value shows that the target really was replaced, above all where the result is
    // empty.
    put("ANSWER", "old");
    run(c.args, course::SUBSTR);
    EXPECT_EQ(text("ANSWER"), c.result);
  }
  EXPECT_EQ(output_lf(), "");
}

// Unlike SETSTR, a refused SUBSTR does not touch its target. Positions 1 to 3 are three
// characters, one too many for TWO; 3 to 3 is a single one and works.
TEST_F(StringsTest, SubstrErrorsLeaveTheTargetUnchanged) {
  put("S", "DABCE");
  put("TWO", "ok");
  run("TWO,S,4,3", course::SUBSTR);
  EXPECT_EQ(text("TWO"), "ok");
  run("TWO,S,1,3", course::SUBSTR);
  EXPECT_EQ(text("TWO"), "ok");
  run("TWO,S,3,3", course::SUBSTR);
  EXPECT_EQ(text("TWO"), "B");
  EXPECT_EQ(output_lf(),
            "\nSUBSTR ERROR, End position < Start position, TWO"
            "\nSUBSTR ERROR, Exceeds maximum length, TWO");
}

// Source and target are the same storage, and positions 3 to 5 move down to the front.
TEST_F(StringsTest, SubstrOfItself) {
  put("S1", "abcdef");
  run("S1,S1,3,5", course::SUBSTR);
  EXPECT_EQ(text("S1"), "cde");
}

// SMALL accepts 5 to 9, so a length of 4 is reported and the 7 stays.
TEST_F(StringsTest, LengthChecksTheTargetRange) {
  put("S1", "");
  run("LN,S1", course::LENGTH);
  EXPECT_EQ(number("LN"), 0);
  put("S1", "abcd");
  run("LN,S1", course::LENGTH);
  EXPECT_EQ(number("LN"), 4);
  num("SMALL", 7);
  run("SMALL,S1", course::LENGTH);
  EXPECT_EQ(number("SMALL"), 7);
  EXPECT_EQ(output_lf(), "LENGTH ERROR, illegal value, SMALL=4\n");
}

// INT32_MIN is among the cases because its positive counterpart does not fit in 32 bits.
TEST_F(StringsTest, NumstrWritesDecimalText) {
  struct Case {
    int32_t value;
    const char* text;
  } cases[] = {
      {-5, "-5"}, {0, "0"}, {120, "120"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    num("BIG", c.value);
    run("S1,BIG", course::NUMSTR);
    EXPECT_EQ(text("S1"), c.text);
  }
  // The 5 is looked up as a name; after the message the target still gets the text of 0.
  run("S1,5", course::NUMSTR);  // a number is not a variable
  EXPECT_EQ(text("S1"), "0");
  EXPECT_EQ(output_lf(), " ERROR, 5 VARIABLE NOT FOUND\n");
}

// "-12345" is cut to the two characters that fit, without a message being checked here, and the
// neighbour AFTER stays empty.
TEST_F(StringsTest, NumstrIntoShortTargetIsCut) {
  num("BIG", -12345);
  run("TWO,BIG", course::NUMSTR);
  EXPECT_EQ(text("TWO"), "-1");
  EXPECT_EQ(text("AFTER"), "");
}

// Reading stops at the first character that is no digit, and text without a leading number gives
// 0. The value wraps in 32 bits: 4294967297 is 2^32 + 1 and gives 1.
TEST_F(StringsTest, StrnumReadsLeadingDecimal) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {{"095", 95}, {" -12", -12}, {"12ab", 12},     {"", 0},
               {"\t+7", 7}, {"x1", 0},     {"4294967297", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    put("S", c.text);
    run("R1,S", course::STRNUM);
    EXPECT_EQ(number("R1"), c.value);
  }
  // R1 was declared with -99 to 999, yet 5000 is stored, where LENGTH would have refused.
  put("S", "5000");
  run("R1,S", course::STRNUM);  // no range check
  EXPECT_EQ(number("R1"), 5000);
}

// A missing source counts as empty, so S1 loses its "keep". A missing target brings one message
// for each of the five statements.
TEST_F(StringsTest, UndeclaredNamesStoreNothing) {
  put("S1", "keep");
  run("S1,NOPE", course::SETSTR);
  EXPECT_EQ(text("S1"), "");
  run("ZZ,\"x\"", course::SETSTR);
  run("ZZ,S1,1,1", course::SUBSTR);
  run("ZZ,S1", course::LENGTH);
  run("ZZ,V", course::NUMSTR);
  run("ZZ,S1", course::STRNUM);
  EXPECT_EQ(output_lf(),
            " ERROR, NOPE VARIABLE NOT FOUND\n ERROR, ZZ VARIABLE NOT FOUND\n"
            " ERROR, ZZ VARIABLE NOT FOUND\n ERROR, ZZ VARIABLE NOT FOUND\n"
            " ERROR, ZZ VARIABLE NOT FOUND\n ERROR, ZZ VARIABLE NOT FOUND\n");
}

// For a string the entry's value is an offset into the pool, for a number it is the number itself.
// Taken for a string, V with 3 would send the text to offset 3, so the whole pool is compared.
TEST_F(StringsTest, StringStatementsOnNumericVariablesWriteNothing) {
  num("V", 3);
  // Must hold at least rt.symbols.pool_size bytes; enlarge it if the fixture comes to need a
  // bigger pool.
  char before[512];
  std::memcpy(before, rt.symbols.pool.get(), rt.symbols.pool_size);
  run("V,\"abcdef\"", course::SETSTR);
  run("V,S1,1,1", course::SUBSTR);
  run("V,BIG", course::NUMSTR);
  EXPECT_EQ(number("V"), 3);
  EXPECT_EQ(std::memcmp(before, rt.symbols.pool.get(), rt.symbols.pool_size), 0);
}

}  // namespace
