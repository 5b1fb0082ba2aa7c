// Our `describe "ITEM"` line: the items it takes and the errors for the ones it does not.
#include <gtest/gtest.h>

#include <string>

#include "compiler/compile.h"

namespace coursec {
namespace {

// Builds small course programs in memory, hands them to compile() and checks the outcome of a
// describe line. Most cases go through compiled(), which sets one line under test into a fixed
// routine; two parameterized suites feed it, one needing only a compile without errors, the other
// comparing the complete diagnostic text. The later tests look at the diagnostic's own fields,
// then write their own sources where they need a string variable, a frame source or no routine at
// all. The expected positions depend on the exact layout of these sources.
constexpr const char* kHeader = "program P symbols 20 strings 100\n";

// Line 3 of a routine that declares the variables the items name.
Compilation compiled(const std::string& line) {
  return compile({{"a.crs", std::string(kHeader) + "routine M\n" +
                                "  DCLNUM \"0,9,SW6,ITEM,F1,X1,ABCDEF,X\"\n" + line + "\nend\n"}});
}

class AcceptedItem : public ::testing::TestWithParam<const char*> {};

// What the line does when it runs is shown by the content script behaviour/describe.crs.
TEST_P(AcceptedItem, Compiles) {
  Compilation result = compiled("  describe \"" + std::string(GetParam()) + "\"");
  EXPECT_TRUE(result.ok()) << result.error_text();
}

// Each variable named here is in the DCLNUM list of compiled(); an item with a new name needs that
// name added there.
INSTANTIATE_TEST_SUITE_P(Forms, AcceptedItem,
                         ::testing::Values("612", "0", "SW6", "[ITEM]600", "[2]F1", "[SW6]628",
                                           "[X1]ABCDEF"));

struct Refused {
  const char* what;
  // Given without its newline, which compiled() appends.
  std::string line;    // line 4 of the source
  // Compared whole with brief_text(), so it also holds warnings, hint lines and the final newline.
  std::string errors;  // every error, FILE:LINE:COLUMN: error: message
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Refused;
// a failing case then prints its short name.
void PrintTo(const Refused& refused, std::ostream* out) { *out << refused.what; }

class RefusedDescribe : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedDescribe, ReportsTheErrorAtItsLine) {
  EXPECT_EQ(compiled(GetParam().line).brief_text(), GetParam().errors) << GetParam().what;
}

// Column 13 is the item's first character: two spaces, the eight letters of describe, a space and
// the opening quote fill columns 1 to 12. Each row appends its own ending.
const std::string kForm =
    "a.crs:4:13: error: describe takes a frame number, a numeric variable or [FIELD]FRAME, as "
    "GETTXT "
    "does, ";

// Columns other than 13 point inside or past the item: NOPE follows its bracket at 14, and the
// word after "612" starts at 18. The length limit is met from above by [ITEM12]6000000, 8 + 7 = 15
// characters.
INSTANTIATE_TEST_SUITE_P(
    Errors, RefusedDescribe,
    ::testing::Values(
        Refused{"no item", "  describe",
                "a.crs:4:3: error: missing argument text (in double quotes)\n"},
        Refused{"empty item", "  describe \"\"", kForm + "not an empty text\n"},
        Refused{"two fields", "  describe \"612,613\"", kForm + "not 612,613\n"},
        Refused{"a quoted text", "  describe \"\"612\"\"", kForm + "not \"612\"\n"},
        Refused{"a negative number", "  describe \"-1\"", kForm + "not -1\n"},
        Refused{"a long name", "  describe \"FRAMENO\"", kForm + "not FRAMENO\n"},
        Refused{"no closing bracket", "  describe \"[ITEM600\"",
                "a.crs:4:13: error: the item of describe has no closing ]\n"},
        Refused{"an empty field part", "  describe \"[]600\"", kForm + "not []600\n"},
        Refused{"no frame part", "  describe \"[ITEM]\"", kForm + "not [ITEM]\n"},
        Refused{"too long", "  describe \"[ITEM12]6000000\"",
                "a.crs:4:13: error: the item of describe has 15 characters (at most 14)\n"},
        Refused{"text after the item", "  describe \"612\" now",
                "a.crs:4:18: error: unexpected text after the argument text (a comment stands on "
                "its own "
                "line)\n"},
        Refused{
            "a variable declared nowhere", "  describe \"[NOPE]600\"",
            "a.crs:4:14: warning: variable NOPE is declared nowhere in the program [-Wundeclared]\n"
            "hint: declare it with DCLNUM\n"},
        Refused{"upper case is no keyword", "  DESCRIBE \"612\"",
                "a.crs:4:3: error: unknown statement DESCRIBE\n"
                "hint: keywords are lower case: describe\n"}));

// A refused item is one diagnostic of the describe rule, whatever is wrong with it.
TEST(Describe, ARefusedItemIsOneErrorOfItsOwnRule) {
  for (const char* item : {"612,613", "[ITEM600", "[ITEM12]6000000", "FRAMENO"}) {
    const Compilation result = compiled("  describe \"" + std::string(item) + "\"");
    const std::vector<Diagnostic> diagnostics = result.errors.sorted();
    // Must be an ASSERT: the lines below index diagnostics[0], which an empty list does not have.
    ASSERT_EQ(diagnostics.size(), 1u) << item << "\n" << result.brief_text();
    EXPECT_EQ(diagnostics[0].id, DiagnosticId::DescribeItem) << item;
    EXPECT_EQ(diagnostics[0].severity, Severity::Error) << item;
    EXPECT_STREQ(diagnostics[0].category(), "describe") << item;
    EXPECT_EQ(diagnostics[0].where.column, 13) << item;
    // The marked range covers the whole item without its quotes, for example 7 for FRAMENO and 15
    // for the overlong one.
    EXPECT_EQ(diagnostics[0].length, static_cast<int>(std::string(item).size())) << item;
  }
}

// A well-formed item goes on to the checks of GETTXT's item: the kinds of its variables, and
// its frames against the frame sources.
TEST(Describe, AWellFormedItemIsCheckedAsGettxtsItem) {
  CheckOptions options;
  // Only frame 612 is defined, so 612 passes and 600 draws the warning.
  options.frame_sources = {{"a.frames", "%end `\n%frame 612\nA figure.\n"}};
  const Compilation result = compile(
      {{"a.crs", std::string(kHeader) + "routine M\n  DCLSTR \"10,T\"\n  describe \"612\"\n"
                                        "  describe \"[T]612\"\n  describe \"600\"\nend\n"}},
      "", options);
  EXPECT_EQ(result.brief_text(),
            "a.crs:5:14: warning: T is a string variable; a frame field takes numbers [-Wkind]\n"
            "a.crs:6:13: warning: frame 600 is defined by no frame source of the program; the run "
            "reports ERROR, FRAME 600 NOT FOUND [-Wframe]\n");
}

TEST(Describe, OutsideARoutineIsAnError) {
  Compilation result = compile({{"a.crs", std::string(kHeader) + "describe \"612\"\n"}});
  // A search, not an exact match, so other diagnostics may stand beside this one.
  EXPECT_NE(result.brief_text().find("a.crs:2:1: error: describe outside a routine\n"),
            std::string::npos)
      << result.brief_text();
}

}  // namespace
}  // namespace coursec
