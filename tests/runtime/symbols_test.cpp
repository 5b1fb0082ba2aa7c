// Declarations and the name search.
#include <string>

#include "runtime_fixture.h"

using course::lookup;
using course::setargs;

namespace {

// Declares string and number variables from argument texts, then checks the entries made, the pool
// characters used, what lookup finds and the messages printed. Names take entries in order, one
// for a plain variable and n for an array of n; lookup turns a name, with or without a subscript,
// into an entry number or kNotFound. A string's entry keeps in value the offset of its text in the
// shared pool, a number's entry the number itself. SETNUM and SETSTR take their arguments from rt,
// so setargs must come before them.
class SymbolsTest : public RuntimeTest {
 protected:
  const course::Symbol& entry(int e) { return rt.symbols.entries[e]; }
};

// tutor's declarations: the texts name 12 strings and 57 numbers.
TEST_F(SymbolsTest, TutorDeclarationsMakeSixtyNineEntriesAndUse356PoolCharacters) {
  // A string of maximum length n takes n + 1 pool characters. The eight of length 30 take 8 * 31 =
  // 248, S takes 81 and ends at 329, ANSWER takes 21 and ends at 350, U and NULL take 3 each and
  // end at 356. So ANS, the eighth, starts at 7 * 31 = 217 and NULL at 353.
  const char* strings[] = {"30,S1,S2,S3,S4,S5,FLAG,COI,ANS", "80,S", "20,ANSWER", "2,U,NULL"};
  const char* numbers[] = {
      "-99,700,INTANS,RETFLG,SW3,SW6,OPT,F10SW",
      "-99,999,X,X1,Y1,R1,R2,R3,C1,C2,C3,C4,SW1,SW2,N1,N2,N3",
      "-99,999,ROW,COL,FG,FG1,FG2,COLM,ROW1,ROW2,COL1,COL2",
      "-99,999,MAX,LEN,LN,MAX1,MAX2,ITEM,MLT,MIN,F1,F2,IROW",
      "-999,900,XCOL,XCOL1,YCOL,YCOL1,ZCOL,VTEX,CHAR",
      "-999,900,ANGLW,ANGLX,ANGLY,ANGLZ,XCOL2,XCOL3,YCOL2,YCOL3",
  };
  for (const char* args : strings) declare_strings(args, 80, 400);
  for (const char* args : numbers) declare_numbers(args, 80);
  EXPECT_EQ(rt.symbols.count, 69);
  EXPECT_EQ(rt.symbols.pool_used, 356);
  EXPECT_EQ(output_lf(), "");

  struct Expected {
    const char* name;
    char kind;
    int32_t minimum, maximum, value;
  } expected[] = {
      {"S1", 'S', 0, 30, 0},        {"ANS", 'S', 0, 30, 217}, {"S", 'S', 0, 80, 248},
      {"ANSWER", 'S', 0, 20, 329},  {"NULL", 'S', 0, 2, 353}, {"INTANS", 'N', -99, 700, 0},
      {"F10SW", 'N', -99, 700, 0},  {"N3", 'N', -99, 999, 0}, {"CHAR", 'N', -999, 900, 0},
      {"YCOL3", 'N', -999, 900, 0},
  };
  for (const Expected& x : expected) {
    SCOPED_TRACE(x.name);
    int e = lookup(rt, x.name);
    // ASSERT ends the test here, before entry(e) is read for a name that has no entry.
    ASSERT_NE(e, course::kNotFound);
    EXPECT_EQ(entry(e).kind, x.kind);
    EXPECT_EQ(entry(e).minimum, x.minimum);
    EXPECT_EQ(entry(e).maximum, x.maximum);
    EXPECT_EQ(entry(e).value, x.value);
    EXPECT_EQ(entry(e).count, 1);
  }
  EXPECT_EQ(lookup(rt, "YCOL3"), 68);
  EXPECT_EQ(text("NULL"), "");
}

TEST_F(SymbolsTest, ArraysTakeConsecutiveEntriesAndSubscriptsFindThem) {
  declare_numbers("0,9,I,A[3],B");
  ASSERT_EQ(rt.symbols.count, 5);
  for (int e = 1; e <= 3; ++e) {
    EXPECT_STREQ(entry(e).name, "A");
    EXPECT_EQ(entry(e).count, 3);
  }
  setargs(rt, "1,I");
  course::SETNUM(rt);
  struct Case {
    const char* name;
    int entry;
  } cases[] = {{"A", 1}, {"A[0]", 1}, {"A[2]", 3}, {"A[I]", 2}, {"A[I]junk", 2}, {"B", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lookup(rt, c.name), c.entry);
  }
  EXPECT_EQ(output_lf(), "");
}

TEST_F(SymbolsTest, SubscriptOutsideTheArrayIsNotFound) {
  declare_numbers("0,9,I,A[3],B");
  setargs(rt, "-1,I");
  course::SETNUM(rt);
  // Entries lie without gaps, so A[3] would land on B and I[1] on A if the subscript were not held
  // against the count. A plain variable has count 1, which puts subscript 1 outside already.
  const char* names[] = {"A[3]", "A[-1]", "A[I]", "B[1]", "I[1]"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(lookup(rt, name), course::kNotFound);
  }
  EXPECT_EQ(output_lf(),
            " ERROR, A VARIABLE NOT FOUND\n ERROR, A VARIABLE NOT FOUND\n"
            " ERROR, A VARIABLE NOT FOUND\n ERROR, B VARIABLE NOT FOUND\n"
            " ERROR, I VARIABLE NOT FOUND\n");
}

TEST_F(SymbolsTest, UndeclaredIndexIsReportedBeforeTheName) {
  declare_numbers("0,9,A[2]");
  EXPECT_EQ(lookup(rt, "A[J]"), 0);  // J reads as 0
  EXPECT_EQ(lookup(rt, "Q[J]"), course::kNotFound);
  EXPECT_EQ(output_lf(),
            " ERROR, J VARIABLE NOT FOUND\n ERROR, J VARIABLE NOT FOUND\n"
            " ERROR, Q VARIABLE NOT FOUND\n");
}

TEST_F(SymbolsTest, SearchIsExactAndFindsTheFirstDeclaration) {
  // A repeated name still gets an entry of its own, but the search stops at entry 0 and the later
  // two are not reached by name.
  declare_numbers("-99,700,ITEM,ITEM");
  declare_numbers("1,2,ITEM");
  EXPECT_EQ(rt.symbols.count, 3);
  EXPECT_EQ(lookup(rt, "ITEM"), 0);
  EXPECT_EQ(lookup(rt, "item"), course::kNotFound);
  EXPECT_EQ(lookup(rt, "ZZZ"), course::kNotFound);
  EXPECT_EQ(output_lf(), " ERROR, item VARIABLE NOT FOUND\n ERROR, ZZZ VARIABLE NOT FOUND\n");
}

TEST_F(SymbolsTest, NamesAreCutToSixCharacters) {
  declare_numbers("0,9,ABCDEFGH");
  EXPECT_STREQ(entry(0).name, "ABCDEF");
  // The name searched for is cut as well, so ABCDEFXYZ matches; a shorter name is no match for a
  // longer one.
  EXPECT_EQ(lookup(rt, "ABCDEF"), 0);
  EXPECT_EQ(lookup(rt, "ABCDEFXYZ"), 0);
  EXPECT_EQ(lookup(rt, "ABCDE"), course::kNotFound);
}

TEST_F(SymbolsTest, NegativeOrZeroArraySizeMakesNoEntry) {
  declare_numbers("0,9,A[-3],B[0],C");
  EXPECT_EQ(rt.symbols.count, 1);
  EXPECT_EQ(lookup(rt, "C"), 0);
  EXPECT_EQ(output_lf(), "");
}

TEST_F(SymbolsTest, FullTableReportsEachEntryNotMade) {
  // A takes entry 0 and B entries 1 and 2; B's third element and C each give one message.
  declare_numbers("0,9,A,B[3],C", 3);
  EXPECT_EQ(rt.symbols.count, 3);
  EXPECT_EQ(output_lf(), "DCLNUM ERROR, MAXSYMS=3\nDCLNUM ERROR, MAXSYMS=3\n");
  // The cut-off array holds only the entries made, so no subscript reaches past the table.
  EXPECT_EQ(entry(1).count, 2);
  EXPECT_EQ(lookup(rt, "B[1]"), 2);
  EXPECT_EQ(lookup(rt, "B[2]"), course::kNotFound);
  EXPECT_EQ(lookup(rt, "C"), course::kNotFound);
}

TEST_F(SymbolsTest, StringsOwnTheirLengthPlusOneAndThePoolMayBeFilledExactly) {
  // U takes pool characters 0 to 2 and NULL 3 to 5, so V starts at 6 and ends on the last of the
  // 9.
  declare_strings("2,U,NULL", 80, 9);
  EXPECT_EQ(rt.symbols.pool_used, 6);
  EXPECT_EQ(entry(1).value, 3);
  declare_strings("2,V,W", 80, 9);  // V fills the pool exactly, W does not fit
  EXPECT_EQ(rt.symbols.pool_used, 9);
  EXPECT_EQ(rt.symbols.count, 3);
  EXPECT_EQ(output_lf(), "DCLSTR ERROR, MAXSYMS=80 STRSIZE=9\n");
  // The three entries already made reach this call's limit of 3. output_lf gives all the output so
  // far, so the earlier message is expected again.
  declare_strings("0,E", 3, 9);
  EXPECT_EQ(output_lf(), "DCLSTR ERROR, MAXSYMS=80 STRSIZE=9\nDCLSTR ERROR, MAXSYMS=3 STRSIZE=9\n");
}

TEST_F(SymbolsTest, NegativeStringLengthOwnsOnlyItsTerminator) {
  declare_strings("-5,T,U");
  EXPECT_EQ(rt.symbols.pool_used, 2);
  EXPECT_EQ(entry(0).maximum, 0);
  EXPECT_EQ(entry(1).value, 1);
}

TEST_F(SymbolsTest, NumericStoreIntoStringVariableLeavesItsStorageAlone) {
  declare_strings("5,S,T");
  setargs(rt, "S,\"abc\"");
  course::SETSTR(rt);
  // A string's value is its pool offset: if 300 were stored there, S would no longer point at its
  // own text.
  setargs(rt, "300,S");
  course::SETNUM(rt);
  setargs(rt, "T,\"xyz\"");
  course::SETSTR(rt);
  EXPECT_EQ(text("S"), "abc");
  EXPECT_EQ(text("T"), "xyz");
}

}  // namespace
