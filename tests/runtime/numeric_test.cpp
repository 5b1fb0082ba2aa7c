// SETNUM, COMPUT, INCNUM, DECNUM, RANDOM and NUMTAB.
#include <set>
#include <string>

#include "runtime_fixture.h"

using course::setargs;

namespace {

// Tests the arithmetic statements by giving each an argument string and reading the variables
// back. The constructor declares variables with narrow ranges, for checking what happens outside
// them, and W and Z with the full 32-bit range, so that wrapping can be seen without a range
// error. Start values are written straight into the symbol table, which keeps the statement under
// test the only one that runs. Console output accumulates through a test, so later checks contain
// the earlier messages, and an empty output shows that nothing was reported.
class NumericTest : public RuntimeTest {
 protected:
  NumericTest() {
    declare_numbers("-99,999,X,Y1,ANGLX,MLT,F1,MAX,R1,ITEM,I");
    declare_numbers("-999,900,ANGLY");
    declare_numbers("-2147483648,2147483647,W,Z");
    declare_strings("10,S");
  }
  void run(const char* args, int (*statement)(course::Runtime&)) {
    setargs(rt, args);
    statement(rt);
  }
  // The lookup result is used directly as an index, so the name must already be declared.
  void set(const char* name, int32_t value) {
    rt.symbols.entries[course::lookup(rt, name)].value = value;
  }
};

// The first argument is the target and the rest is the expression: "X,X,Y1,*,1,+" with 6 and 7
// gives 6 * 7 + 1 = 43. Division cuts toward zero, so -7 / 2 is -3, and a remainder takes the sign
// of the dividend: -7 % 2 is -1 and 7 % -2 is 1.
TEST_F(NumericTest, ComputEvaluatesReversePolish) {
  struct Case {
    const char* args;
    int32_t x, y1;  // X and Y1 before
    const char* target;
    int32_t result;
  } cases[] = {
      {"X,X,X,+", 21, 0, "X", 42},     {"MLT,20,Y1,-", 0, 5, "MLT", 15},
      {"X,7,2,/", 0, 0, "X", 3},       {"X,0,7,-,2,/", 0, 0, "X", -3},
      {"X,0,7,-,2,%", 0, 0, "X", -1},  {"X,7,0,2,-,%", 0, 0, "X", 1},
      {"X,X,Y1,*,1,+", 6, 7, "X", 43}, {"F1,X,Y1,-,100,*,10,+", 3, 2, "F1", 110},
      {"X,1,2,3", 0, 0, "X", 3},  // the top value is the result
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    set("X", c.x);
    set("Y1", c.y1);
    run(c.args, course::COMPUT);
    EXPECT_EQ(number(c.target), c.result);
  }
  set("ANGLX", 45);
  run("ANGLY,180,ANGLX,-", course::COMPUT);
  EXPECT_EQ(number("ANGLY"), 135);
  EXPECT_EQ(output_lf(), "");
}

TEST_F(NumericTest, ComputOutsideTheRangeReportsAndKeepsTheValue) {
  set("X", 12);
  run("X,999,1,+", course::COMPUT);
  EXPECT_EQ(number("X"), 12);
  EXPECT_EQ(output_lf(), "\nCOMPUT ERROR, illegal value, X =1000");
  // The limit itself is allowed: 999 is stored, while 1000 was refused.
  run("X,999", course::COMPUT);
  EXPECT_EQ(number("X"), 999);
  run("X,0,100,-", course::COMPUT);
  EXPECT_EQ(number("X"), 999);
  EXPECT_EQ(output_lf(),
            "\nCOMPUT ERROR, illegal value, X =1000\nCOMPUT ERROR, illegal value, X =-100");
}

// Division or remainder by zero, too few operands and an empty expression all store 0 without a
// message. The 77 set before each case shows that the 0 was really written.
TEST_F(NumericTest, ComputFaultsGiveZero) {
  struct Case {
    const char* args;
  } cases[] = {{"W,5,0,/"}, {"W,5,0,%"}, {"W,5,+"}, {"W,*"}, {"W"}, {"W,Z,0,1,-,%"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    set("W", 77);
    run(c.args, course::COMPUT);
    EXPECT_EQ(number("W"), 0);
  }
  EXPECT_EQ(output_lf(), "");
}

TEST_F(NumericTest, ComputWrapsAt32Bits) {
  set("Z", INT32_MIN);
  // The quotient 2147483648 does not fit in 32 bits and wraps to the same negative number. A plain
  // C++ division would be undefined here, so this case needs handling of its own.
  run("W,Z,0,1,-,/", course::COMPUT);  // most negative / -1
  EXPECT_EQ(number("W"), INT32_MIN);
  run("W,2147483647,1,+", course::COMPUT);
  EXPECT_EQ(number("W"), INT32_MIN);
  run("W,65536,65536,*", course::COMPUT);
  EXPECT_EQ(number("W"), 0);
  // -2147483647 - 2 = -2147483649, which wraps to the largest positive value.
  run("W,0,2147483647,-,2,-", course::COMPUT);
  EXPECT_EQ(number("W"), INT32_MAX);
}

TEST_F(NumericTest, LongStackOverflowEmptiesTheStackAndGoesOn) {
  // The ones fill the stack, so the next push empties it; 2 and 3 then go onto an empty stack and
  // add up to 5.
  run("W,1,1,1,1,1,1,1,1,1,1,5,2,3,+", course::COMPUT);  // 5 is dropped
  EXPECT_EQ(number("W"), 5);
  EXPECT_EQ(output_lf(), "\nERROR, Long Stack Overflow has occurred");
}

TEST_F(NumericTest, ComputReportsUndeclaredNamesAndStoresNothing) {
  set("X", 5);
  // After the report Q counts as 0, giving 0 + 1 = 1. Were it left out, the plus would lack an
  // operand and the result would be 0.
  run("X,Q,1,+", course::COMPUT);
  EXPECT_EQ(number("X"), 1);
  run("NOPE,1", course::COMPUT);
  EXPECT_EQ(output_lf(), " ERROR, Q VARIABLE NOT FOUND\n ERROR, NOPE VARIABLE NOT FOUND\n");
}

TEST_F(NumericTest, SetIncDecStoreWithoutRangeCheck) {
  run("401,F1,X", course::SETNUM);
  EXPECT_EQ(number("F1"), 401);
  EXPECT_EQ(number("X"), 401);
  run("-05,R1", course::SETNUM);
  EXPECT_EQ(number("R1"), -5);
  run("F1,MAX", course::SETNUM);
  EXPECT_EQ(number("MAX"), 401);
  set("F1", 999);
  // 1000 is above F1's declared maximum of 999 and is stored without a message, where COMPUT would
  // refuse it.
  run("F1", course::INCNUM);
  EXPECT_EQ(number("F1"), 1000);
  run("R1,X", course::DECNUM);
  EXPECT_EQ(number("R1"), -6);
  EXPECT_EQ(number("X"), 400);
  set("W", INT32_MAX);
  set("Z", INT32_MIN);
  run("W", course::INCNUM);
  run("Z", course::DECNUM);
  EXPECT_EQ(number("W"), INT32_MIN);
  EXPECT_EQ(number("Z"), INT32_MAX);
  EXPECT_EQ(output_lf(), "");
}

TEST_F(NumericTest, RandomFollowsTheLinearCongruentialGenerator) {
  rt.random_state = 0;
  // The lambda supplies the int result that run expects of a statement. From state 0 the next
  // state is 12345, whose bits from 16 up are 0, so the draw is 1 + 0 % 4 = 1.
  run("MLT,1,4", [](course::Runtime& rt) {
    course::inline_RANDOM(rt);
    return 0;
  });
  EXPECT_EQ(number("MLT"), 1);
  EXPECT_EQ(rt.random_state, 12345u);

  uint32_t state = 0x1234ABCDu;
  rt.random_state = state;
  std::set<int32_t> seen;
  for (int i = 0; i < 200; ++i) {
    setargs(rt, "MLT,1,4");
    course::inline_RANDOM(rt);
    // The test steps its own copy of the generator, so a single extra or missing step in the
    // runtime would put all later draws out of line.
    state = state * 1103515245u + 12345u;
    int32_t expected = 1 + static_cast<int32_t>((state >> 16) & 0x7FFF) % 4;
    ASSERT_EQ(number("MLT"), expected);
    seen.insert(expected);
  }
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(NumericTest, RandomEdges) {
  struct Case {
    const char* args;
    int32_t low, high;
  } cases[] = {
      {"W,5,5", 5, 5},         {"W,9,3", 9, 9},  // high below low stores low
      {"W,-10,-1", -10, -1},   {"W,-32768,32767", -32768, 32767},
      {"W,65537,65540", 1, 4},  // low 16 bits
  };
  // The bounds are cut to 16 bits, so 65537 and 65540 act as 1 and 4. The range from -32768 to
  // 32767 has 65536 values, a count that itself does not fit in 16 bits.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    for (int i = 0; i < 50; ++i) {
      setargs(rt, c.args);
      course::inline_RANDOM(rt);
      ASSERT_GE(number("W"), c.low);
      ASSERT_LE(number("W"), c.high);
    }
  }
}

TEST_F(NumericTest, NumtabFillsPutsAndGets) {
  run("I,0,10,7", course::NUMTAB);
  for (int k = 0; k <= 10; ++k) EXPECT_EQ(rt.numeric_table[k], 7);
  EXPECT_EQ(rt.numeric_table[11], 0);
  run("I,0,10,0", course::NUMTAB);
  for (int k = 0; k <= 10; ++k) EXPECT_EQ(rt.numeric_table[k], 0);

  set("MAX", 321);
  run("P,1,MAX", course::NUMTAB);
  run("G,1,R1", course::NUMTAB);
  EXPECT_EQ(number("R1"), 321);
  set("ITEM", 1);
  run("G,ITEM,X", course::NUMTAB);
  EXPECT_EQ(number("X"), 321);
  run("I,5,2,9", course::NUMTAB);  // from > to: nothing
  EXPECT_EQ(rt.numeric_table[3], 0);
  // An unknown letter and an empty argument string are both ignored without a message.
  run("Q,1,2", course::NUMTAB);
  run("", course::NUMTAB);
  EXPECT_EQ(output_lf(), "");
}

TEST_F(NumericTest, NumtabIndexOutsideTheTableDoesNothing) {
  int32_t guard_before = rt.long_depth;
  // The part of the range inside the table, 0 to 99, is still filled; only the indexes outside it
  // are skipped.
  run("I,-5,104,9", course::NUMTAB);
  for (int k = 0; k < 100; ++k) EXPECT_EQ(rt.numeric_table[k], 9);
  run("P,100,5", course::NUMTAB);
  run("P,-1,5", course::NUMTAB);
  set("R1", 44);
  run("G,100,R1", course::NUMTAB);
  run("G,-1,R1", course::NUMTAB);
  EXPECT_EQ(number("R1"), 44);
  // The stack depth and random state are compared as well, to show that the stores outside the
  // table did not land in them.
  EXPECT_EQ(rt.long_depth, guard_before);
  EXPECT_EQ(rt.random_state, 0u);
}

}  // namespace
