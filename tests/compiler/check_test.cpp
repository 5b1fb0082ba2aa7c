// What coursec refuses, each error with its file and line, and what it accepts.
#include <gtest/gtest.h>

#include <string>

#include "compiler/compile.h"

namespace coursec {
namespace {

constexpr const char* kHeader = "program P symbols 20 strings 100\n";

std::string errors_of(const std::vector<SourceFile>& sources) {
  return compile(sources).error_text();
}

// One source named a.crs: the program line, then `body`.
std::string errors_of(const std::string& body) { return errors_of({{"a.crs", kHeader + body}}); }

struct Refused {
  const char* what;
  std::string body;    // after the program line (line 1)
  std::string errors;  // every error, FILE:LINE: message
};

class RefusedSource : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedSource, ReportsEachErrorAtItsLine) {
  EXPECT_EQ(errors_of(GetParam().body), GetParam().errors) << GetParam().what;
}

const std::string k150(150, 'A');
const std::string k31Fields = "0,1,2,3,4,5,6,7,8,9,0,1,2,3,4,5,6,7,8,9,0,1,2,3,4,5,6,7,8,9,0";

INSTANTIATE_TEST_SUITE_P(
    Errors, RefusedSource,
    ::testing::Values(
        Refused{"unknown statement", "routine M\n  SHOWIT \"1\"\nend\n",
                "a.crs:3: unknown statement SHOWIT\n"},
        Refused{"statement in lower case", "routine M\n  showtx \"1\"\nend\n",
                "a.crs:3: unknown keyword showtx\n"},
        Refused{"statement without argument text", "routine M\n  CLRSCR\nend\n",
                "a.crs:3: missing argument text (in double quotes)\n"},
        Refused{"unclosed argument text", "routine M\n  CLRSCR \"7\nend\n",
                "a.crs:3: the argument text has no closing double quote\n"},
        Refused{"text after the argument text", "routine M\n  CLRSCR \"7\" 8\nend\n",
                "a.crs:3: unexpected text after the argument text (a comment stands on its own "
                "line)\n"},
        Refused{"statement outside a routine", "CLRSCR \"7\"\nroutine M\nend\n",
                "a.crs:2: a statement outside a routine\n"},
        Refused{"nested routine", "routine M\nroutine N\nend\n",
                "a.crs:3: routine N inside routine M (missing end?)\n"},
        Refused{"else without if", "routine M\n  else\nend\n", "a.crs:3: else without if\n"},
        Refused{"elif after else",
                "routine M\n  if \"X,=,1\"\n  else\n  elif \"X,=,2\"\n  end\nend\n",
                "a.crs:5: elif after else\n"},
        Refused{
            "elif inside a repeat of an if",
            "routine M\n  if \"X,=,1\"\n    repeat 2\n    elif \"X,=,2\"\n    end\n  end\nend\n",
            "a.crs:5: elif without if\n"},
        Refused{"end too many", "routine M\nend\nend\n",
                "a.crs:4: end without routine, if or repeat\n"},
        Refused{"repeat without a count", "routine M\n  repeat\n  end\nend\n",
                "a.crs:3: the repeat line is: repeat N (N from 1 to 32767)\n"},
        Refused{"repeat zero times", "routine M\n  repeat 0\n  end\nend\n",
                "a.crs:3: the repeat line is: repeat N (N from 1 to 32767)\n"},
        Refused{"words after return", "routine M\n  return now\nend\n",
                "a.crs:3: return takes nothing after it\n"},
        Refused{"call without a name", "routine M\n  call\nend\n",
                "a.crs:3: call takes one name: call ROUTINE\n"},
        Refused{"label with a statement", "routine M\nL1: CLRSCR \"7\"\nend\n",
                "a.crs:3: a label stands alone on its line\n"},
        Refused{"undefined label (goto)", "routine M\n  goto NOWHERE\nend\n",
                "a.crs:3: undefined label NOWHERE\n"},
        Refused{"undefined label (IFGOTO)", "routine M\n  IFGOTO \"NOWHERE,X,=,1\"\nend\n",
                "a.crs:3: undefined label NOWHERE\n"},
        Refused{"IFGOTO without a label", "routine M\n  IFGOTO \",X,=,1\"\nend\n",
                "a.crs:3: IFGOTO needs a label in field 0\n"},
        Refused{"label of another routine",
                "routine M\n  goto THERE\nend\nroutine N\nTHERE:\nend\n",
                "a.crs:3: label THERE belongs to routine N; a jump reaches only labels of its "
                "own routine\n"},
        Refused{"ONGOTO to another routine's label",
                "routine M\nHERE:\n  ONGOTO \"X,HERE,THERE,NONE\"\nend\nroutine N\nTHERE:\nend\n",
                "a.crs:4: label THERE belongs to routine N; a jump reaches only labels of its "
                "own routine\na.crs:4: undefined label NONE\n"},
        Refused{"ONGOTO without labels", "routine M\n  ONGOTO \"X\"\nend\n",
                "a.crs:3: ONGOTO needs names after field 0\n"},
        Refused{"duplicate label", "routine M\nL1:\n  if \"X,=,1\"\nL1:\n  end\nend\n",
                "a.crs:5: duplicate label L1 in routine M (first at a.crs:3)\n"},
        Refused{"duplicate routine", "routine M\nend\nroutine M\nend\n",
                "a.crs:4: duplicate routine M (first at a.crs:2)\n"},
        Refused{"unknown routine (call)", "routine M\n  call LATER\nend\n",
                "a.crs:3: unknown routine LATER\n"},
        Refused{"unknown routine (ONCALL)", "routine M\n  ONCALL \"OPT,M,MLALL\"\nend\n",
                "a.crs:3: unknown routine MLALL\n"},
        Refused{"unknown routine (KEYTRAP)", "routine M\n  KEYTRAP \"F10,F10RET\"\nend\n",
                "a.crs:3: unknown routine F10RET\n"},
        Refused{"KEYTRAP without routine", "routine M\n  KEYTRAP \"F10\"\nend\n",
                "a.crs:3: KEYTRAP needs a routine in field 1\n"},
        Refused{"KEYTRAP keys beyond F1 to F10",
                "routine M\n  KEYTRAP \"F11,M\"\n  KEYTRAP \"F0,M\"\n  KEYTRAP \"F01,M\"\n"
                "  KEYTRAP \"f4,M\"\n  KEYTRAP \"ESC,M\"\nend\n",
                "a.crs:3: KEYTRAP key must be F1 to F10, not F11\n"
                "a.crs:4: KEYTRAP key must be F1 to F10, not F0\n"
                "a.crs:5: KEYTRAP key must be F1 to F10, not F01\n"
                "a.crs:6: KEYTRAP key must be F1 to F10, not f4\n"
                "a.crs:7: KEYTRAP key must be F1 to F10, not ESC\n"},
        Refused{"argument text over 149 characters",
                "routine M\n  SHOWTX \"1,1,1,1,H,1,\"" + k150 + "\"\"\nend\n",
                "a.crs:3: argument text of 164 characters (at most 149)\n"},
        Refused{"condition over 30 fields", "routine M\n  if \"" + k31Fields + "\"\n  end\nend\n",
                "a.crs:3: argument text of 31 fields (at most 30)\n"},
        Refused{"character without a code page 437 byte",
                "routine M\n  SHOWTX \"1,1,1,1,H,1,\"5 \xE2\x82\xAC\"\"\nend\n",
                "a.crs:3: character U+20AC has no code page 437 byte\n"},
        Refused{"missing end of if and routine", "routine M\n  if \"X,=,1\"\n",
                "a.crs:2: missing end of routine M\na.crs:3: missing end of if\n"},
        Refused{"bad label name", "routine M\n1A:\nend\n", "a.crs:3: bad label name 1A\n"},
        Refused{"bad routine line keeps its end", "routine\n  CLRSCR \"7\"\nend\n",
                "a.crs:2: the routine line is: routine NAME\n"},
        Refused{"bad if keeps its end", "routine M\n  if X\n  end\nend\n",
                "a.crs:3: missing argument text (in double quotes)\n"},
        Refused{"missing end of repeat", "routine M\n  repeat 3\n",
                "a.crs:2: missing end of routine M\n"
                "a.crs:3: missing end of repeat\n"}));

TEST(ProgramLine, IsRequiredFirstAndOnlyInTheFirstSource) {
  EXPECT_EQ(errors_of({{"a.crs", "routine M\nend\n"}}), "a.crs:1: missing program line\n");
  EXPECT_EQ(errors_of({{"a.crs", ""}}), "a.crs:1: missing program line\n");
  EXPECT_EQ(errors_of({{"a.crs", "program P symbols 0 strings 10\nroutine M\nend\n"}}),
            "a.crs:1: the program line is: program NAME symbols N strings M\n");
  EXPECT_EQ(errors_of({{"a.crs", "program P symbols 8 strings 10\nroutine M\nend\n"},
                       {"b.crs", "program Q symbols 8 strings 10\n"}}),
            "b.crs:1: the program line must be the first line of the first source\n");
  EXPECT_EQ(
      errors_of({{"a.crs", "program P symbols 8 strings 10\n"}, {"b.crs", "routine M\nend\n"}}),
      "a.crs:1: the first source has no routine (the entry)\n");
}

TEST(AcrossSources, ErrorsNameTheirOwnFileAndRoutinesAreShared) {
  EXPECT_EQ(errors_of({{"main.crs", std::string(kHeader) + "routine M\n  call PRACT\nend\n"},
                       {"pract.crs", "# practice\nroutine PRACT\n  goto PRA010\nend\n"}}),
            "pract.crs:3: undefined label PRA010\n");
  // A routine does not run on into the next file.
  EXPECT_EQ(errors_of({{"main.crs", std::string(kHeader) + "routine M\n"},
                       {"pract.crs", "routine PRACT\nend\n"}}),
            "main.crs:2: missing end of routine M\n");
}

TEST(Accepted, TheLimitsThemselvesAndEveryConstruct) {
  const std::string text149 = "1,1,1,1,H,1,\"" + std::string(135, 'A') + "\"";
  ASSERT_EQ(text149.size(), 149u);
  const std::string source =
      std::string(kHeader) +
      "# a comment\n"
      "routine VEKMN   # the entry\n"
      "  DCLNUM \"-99,700,OPT,X,F10SW\"\n"
      "  SHOWTX \"" +
      text149 +
      "\"\n"
      "  SHOWTX \"1,1,1,1,H,1,\"a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u,v,"
      "w,x,y,z,0,1,2,3,4,5,6\"\"\n"
      "  IFGOTO \"TOP,1,2,3,4,5,6,7,8,9,0,1,2,3,4,5,6,7,8,9,0,1,2,3,4,5,6,7,8,9\"\n"
      "  KEYTRAP \"F10,F10RET\"\n"
      "  KEYTRAP \"F1,F10RET\"\n"
      "TOP:\n"
      "  if \"OPT,=,3\"\n"
      "    goto INNER\n"
      "  elif \"OPT,=,4\"\n"
      "INNER:\n"
      "  else\n"
      "    repeat 2\n"
      "      beep\n"
      "    end\n"
      "  end\n"
      "  CLRSCR \"\"\n"
      "  ONCALL \"OPT,F10RET,VEKMN\"\n"
      "  ONGOTO \"OPT,INNER,TOP\"\n"
      "  call F10RET\n"
      "  return\n"
      "end\n"
      "routine F10RET\n"
      "  SETNUM \"1,F10SW\"\n"
      "end\n";
  Compilation result = compile({{"a.crs", source}});
  EXPECT_EQ(result.error_text(), "");
  EXPECT_FALSE(result.cpp.empty());
}

}  // namespace
// Blocks nested deeper than the compiler takes are one error at the line that goes too deep, not
// a crash, however deep they go; 100 levels compile.
TEST(Nesting, DeepBlocksAreRefusedAtTheirLine) {
  struct Case {
    int depth;
    const char* open;
    std::string errors;
  } cases[] = {
      {100, "if \"X,=,1\"", ""},
      {100, "repeat 2", ""},
      {20000, "if \"X,=,1\"", "a.crs:104: if and repeat blocks nest more than 100 deep\n"},
      {20000, "repeat 2", "a.crs:104: if and repeat blocks nest more than 100 deep\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.depth) + " " + c.open);
    std::string body = "routine M\n  DCLNUM \"0,9,X\"\n";
    for (int i = 0; i < c.depth; ++i) body += std::string(c.open) + "\n";
    body += "INCNUM \"X\"\n";
    for (int i = 0; i < c.depth; ++i) body += "end\n";
    body += "end\n";
    EXPECT_EQ(errors_of(body), c.errors);
  }
}

}  // namespace coursec
