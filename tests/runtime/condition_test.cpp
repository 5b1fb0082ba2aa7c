// IFGOTO and condition: terms left to right, text or numeric by the left operand.
#include <string>

#include "runtime_fixture.h"

using course::condition;
using course::setargs;

namespace {

// Evaluates conditions written as comma-separated fields: left operand, operator, right operand,
// then a connector before the next term. Variables are set through num and str; the text then goes
// to condition directly, or through with_label to IFGOTO, where the first field is a label and the
// terms follow it. NULL is declared but never assigned, so it serves as the empty text. The tests
// pin down the strict left-to-right joining, the comparison of texts by code and the results for
// malformed terms.
class ConditionTest : public RuntimeTest {
 protected:
  ConditionTest() {
    declare_strings("30,FLAG,U,V");
    declare_strings("2,NULL");
    declare_numbers("-99,999,ITEM,X,R1,COL2");
  }
  // Writes straight into the symbol table entry, so the name must be declared: the result of
  // lookup is used as an index unchecked.
  void num(const char* name, int32_t value) {
    rt.symbols.entries[course::lookup(rt, name)].value = value;
  }
  void str(const char* name, const char* value) {
    std::string args = std::string(name) + ",\"" + value + "\"";
    setargs(rt, args.c_str());
    course::SETSTR(rt);
  }
  int with_label(const char* args) {
    setargs(rt, args);
    return course::IFGOTO(rt, true);
  }
};

TEST_F(ConditionTest, NumericTermsJoinedByAnd) {
  const char* args = "PRA025,ITEM,!=,7,&,ITEM,!=,23,&,ITEM,!=,21";
  struct Case {
    int32_t item;
    int result;
  } cases[] = {{5, 1}, {7, 0}, {23, 0}, {21, 0}, {-7, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    num("ITEM", c.item);
    EXPECT_EQ(with_label(args), c.result);
  }
}

TEST_F(ConditionTest, OperatorsOnNumbersAndTexts) {
  num("X", 3);
  str("U", "C");
  struct Case {
    const char* text;
    int result;
  } cases[] = {
      {"X,=,3", 1},      {"X,>,2", 1},     {"X,<,3", 0},
      {"X,>=,3", 1},     {"X,<=,2", 0},    {"X,!=,3", 0},
      {"X,==,3", 0},     {"X,=>,3", 0},    {"U,>=,\"A\"", 1},
      {"U,<=,\"E\"", 1}, {"U,>,\"B\"", 1}, {"U,=,\"C\"", 1},
      {"U,<,\"CA\"", 1}, {"U,>,NULL", 1},  {"\"B\",<,U", 1},
      {"U,=,3", 0},      {"X,=,\"3\"", 0}, {"X,<,1,|,X,>,4", 0},
      {"3,=,X", 1},      {"X,", 0},        {"COL2,<,160,", 1},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Malformed terms are simply false: == and => are no operators here, and a number never equals
    // a text, so X,=,"3" fails although X is 3.
    EXPECT_EQ(condition(rt, c.text), c.result);
  }
  // None of the cases above may report anything, not even the incomplete ones.
  EXPECT_EQ(output_lf(), "");
}

TEST_F(ConditionTest, TextComparisonIsByUnsignedCode) {
  const char* args = "PRA040,U,>=,\"A\",&,U,<=,\"E\"";
  struct Case {
    const char* u;
    int result;
  } cases[] = {{"C", 1}, {"c", 0}, {"", 0}, {"A", 1}, {"E", 1}, {"EA", 0}, {"\xe9", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.u);
    str("U", c.u);
    EXPECT_EQ(with_label(args), c.result);
  }
  str("U", "\xe9");
  // Code 233 must sort above z (122). The range test above can't show this, since 233 read as the
  // signed value -23 would fail it too, at the lower bound.
  EXPECT_EQ(condition(rt, "U,>,\"z\""), 1);
}

TEST_F(ConditionTest, EmptyStringVariableIsTheEmptyText) {
  str("U", "");
  EXPECT_EQ(with_label("PRA100,U,=,NULL"), 1);
  str("U", "A");
  EXPECT_EQ(with_label("PRA100,U,=,NULL"), 0);
}

TEST_F(ConditionTest, LeftToRightWithoutPrecedence) {
  str("FLAG", "N");
  num("X", 5);
  EXPECT_EQ(with_label("START,FLAG,=,\"Y\",|,X,=,5"), 1);
  // false & false | true: (false and false) or true
  EXPECT_EQ(condition(rt, "X,=,1,&,X,=,2,|,X,=,5"), 1);
  // true | false & false: (true or false) and false
  EXPECT_EQ(condition(rt, "X,=,5,|,X,=,2,&,X,=,3"), 0);
  // any connector but "|" joins by and
  EXPECT_EQ(condition(rt, "X,=,5,&x,X,=,5"), 1);
  // True joined with false: 0 shows that + joined them by and, since or would give 1.
  EXPECT_EQ(condition(rt, "X,=,5,+,X,=,4"), 0);
  // False joined with true: 1 shows that a connector beginning with | still means or.
  EXPECT_EQ(condition(rt, "X,=,4,||,X,=,5"), 1);
}

TEST_F(ConditionTest, SevenTermsWithLeadingZeros) {
  const char* text = "R1,=,00,|,R1,=,15,|,R1,=,30,|,R1,=,45,|,R1,=,60,|,R1,=,75,|,R1,=,90";
  for (int value : {0, 15, 30, 45, 60, 75, 90}) {
    num("R1", value);
    EXPECT_EQ(condition(rt, text), 1) << value;
  }
  num("R1", 16);
  // 16 equals none of the seven values, so the joined terms don't come out true by accident.
  EXPECT_EQ(condition(rt, text), 0);
}

TEST_F(ConditionTest, EveryTermIsEvaluatedSoEveryUndeclaredNameIsReported) {
  num("X", 0);
  // The first term is already false, yet P and Q are both looked up and reported, left operand
  // first; the last term then makes the result true.
  EXPECT_EQ(condition(rt, "X,=,1,&,P,=,Q,|,X,=,0"), 1);
  EXPECT_EQ(output_lf(), " ERROR, P VARIABLE NOT FOUND\n ERROR, Q VARIABLE NOT FOUND\n");
}

TEST_F(ConditionTest, LabelOnlyIsFalseAndTermsStopAtThirtyFields) {
  EXPECT_EQ(with_label("PRA010"), 0);
  EXPECT_EQ(with_label("PRA010,X"), 0);
  num("X", 0);
  EXPECT_EQ(with_label("PRA010,X,="), 1);  // a missing right operand reads as 0
  // Eight terms need 31 fields: the last field keeps "=,0" whole, so the eighth term is false.
  std::string text;
  for (int i = 0; i < 7; ++i) text += "X,=,0,&,";
  // Seven terms with their connectors fill fields 0 to 27, so this X is field 28 and the rest of
  // the text falls into field 29.
  text += "X,=,0";
  EXPECT_EQ(condition(rt, text.c_str()), 0);
  EXPECT_STREQ(rt.args.field(29), "=,0");
}

}  // namespace
