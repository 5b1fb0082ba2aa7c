// What coursec refuses, each error with its file and line, and what it accepts.
#include <gtest/gtest.h>

#include <string>

#include "compiler/compile.h"

namespace coursec {
namespace {

constexpr const char* kHeader = "program P symbols 20 strings 100\n";

// Every diagnostic, FILE:LINE:COLUMN: message and its hint, without the source lines.
std::string errors_of(const std::vector<SourceFile>& sources, const CheckOptions& options = {}) {
  return compile(sources, "", options).brief_text();
}

// One source named a.crs: the program line, then `body`.
std::string errors_of(const std::string& body) { return errors_of({{"a.crs", kHeader + body}}); }

struct Refused {
  const char* what;
  std::string body;    // after the program line (line 1)
  std::string errors;  // every error, FILE:LINE: message
};

// Names each case by what it shows, in gtest's output and in CTest's test names.
void PrintTo(const Refused& refused, std::ostream* out) { *out << refused.what; }

class RefusedSource : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedSource, ReportsEachErrorAtItsLine) {
  EXPECT_EQ(errors_of(GetParam().body), GetParam().errors) << GetParam().what;
}

const std::string k150(150, 'A');

INSTANTIATE_TEST_SUITE_P(
    Errors, RefusedSource,
    ::testing::Values(
        Refused{"unknown statement, near one",
                "routine M\n"
                "  SHOWIT \"1\"\n"
                "end\n",
                "a.crs:3:3: unknown statement SHOWIT\n"
                "hint: did you mean SHOWTX?\n"},
        Refused{"unknown statement, near none",
                "routine M\n"
                "  ZZZZZZ \"1\"\n"
                "end\n",
                "a.crs:3:3: unknown statement ZZZZZZ\n"},
        Refused{"statement name in lower case",
                "routine M\n"
                "  showtx \"1\"\n"
                "end\n",
                "a.crs:3:3: unknown keyword showtx\n"
                "hint: statement names are upper case: SHOWTX\n"},
        Refused{"keyword in upper case",
                "routine M\n"
                "  REPEAT \"2\"\n"
                "end\n",
                "a.crs:3:3: unknown statement REPEAT\n"
                "hint: keywords are lower case: repeat\n"},
        Refused{"keyword misspelt",
                "routine M\n"
                "  retrun\n"
                "end\n",
                "a.crs:3:3: unknown keyword retrun\n"
                "hint: did you mean return?\n"},
        Refused{"statement without argument text",
                "routine M\n"
                "  CLRSCR\n"
                "end\n",
                "a.crs:3:3: missing argument text (in double quotes)\n"},
        Refused{"argument text without its closing quote",
                "routine M\n"
                "  CLRSCR \"7\n"
                "end\n",
                "a.crs:3:10: the argument text has no closing double quote\n"},
        Refused{"quoted text without its closing quote",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  SHOWTX \"1,2,3,4,H,1,\"HELLO\n"
                "end\n",
                "a.crs:5:23: the quoted text that starts here has no closing double quote\n"},
        Refused{"quoted text without its closing quote, alone",
                "routine M\n"
                "  DOSCMD \"\"PIXSHOW\n"
                "end\n",
                "a.crs:3:11: the quoted text that starts here has no closing double quote\n"},
        Refused{"quoted text without its closing quote, inside",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  SETSTR \"S,\"A,B\"\n"
                "end\n",
                "a.crs:5:13: the quoted text that starts here has no closing double quote\n"},
        Refused{"text after the argument text",
                "routine M\n"
                "  CLRSCR \"7\" 8\n"
                "end\n",
                "a.crs:3:14: unexpected text after the argument text (a comment stands on its own "
                "line)\n"},
        Refused{"typographic double quotes",
                "routine M\n"
                "  CLRSCR \xE2\x80\x9C"
                "7\xE2\x80\x9D\n"
                "end\n",
                "a.crs:3:10: typographic quote \xE2\x80\x9C (U+201C) where a double quote belongs\n"
                "hint: write the straight double quote \"\n"},
        Refused{
            "typographic apostrophe in a literal",
            "routine M\n"
            "  DCLNUM \"0,99,X,N\"\n"
            "  DCLSTR \"9,S\"\n"
            "  SETSTR \"S,\"don\xE2\x80\x99t\"\"\n"
            "end\n",
            "a.crs:5:17: typographic apostrophe \xE2\x80\x99 (U+2019) has no code page 437 byte\n"
            "hint: write the straight apostrophe '\n"},
        Refused{"character without a code page 437 byte",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  SETSTR \"S,\"5 \xE2\x82\xAC\"\"\n"
                "end\n",
                "a.crs:5:16: character U+20AC has no code page 437 byte\n"},
        Refused{"too few fields",
                "routine M\n"
                "  SHOWTX \"2,5,1,7\"\n"
                "end\n",
                "a.crs:3:18: SHOWTX has 4 of its 7 fields; missing: direction (H across, V down), "
                "count (highlight colour), item\n"},
        Refused{"too many fields",
                "routine M\n"
                "  CLRSCR \"7,8\"\n"
                "end\n",
                "a.crs:3:13: CLRSCR has 2 fields; it takes at most 1\n"},
        Refused{"no fields",
                "routine M\n"
                "  CLRSCR \"\"\n"
                "end\n",
                "a.crs:3:11: CLRSCR has 0 of its 1 fields; missing: background\n"},
        Refused{"a repeated field left out",
                "routine M\n"
                "  SETNUM \"0\"\n"
                "end\n",
                "a.crs:3:12: SETNUM has 1 of at least 2 fields; missing: variable\n"},
        Refused{"a condition term cut short",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  IFGOTO \"M1,X,=,1,&,N\"\n"
                "M1:\n"
                "end\n",
                "a.crs:5:20: IFGOTO fields from 4 on come in groups of 4 (connector, left operand, "
                "operator, right operand); the last group has 2\n"},
        Refused{"a condition ending with a comma",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  if \"X,<,160,\"\n"
                "  end\n"
                "end\n",
                "a.crs:5:15: the condition fields from 3 on come in groups of 4 (connector, left "
                "operand, operator, right operand); the last group has 1\n"},
        Refused{
            "flag letter outside its set",
            "routine M\n"
            "  DCLNUM \"0,99,X,N\"\n"
            "  DCLSTR \"9,S\"\n"
            "  WAITKY \"0,X,y\"\n"
            "  SHOWTX \"1,1,1,1,A,1,S\"\n"
            "  WAITKY \"7,X\"\n"
            "end\n",
            "a.crs:5:15: flag letter y is not one of Y or N in field 2 (trap flag)\n"
            "hint: letters differ by case: Y\n"
            "a.crs:6:19: flag letter A is not one of H or V in field 4 (direction (H across, V "
            "down))\n"
            "a.crs:7:11: flag letter 7 is not one of 0, 1, 2, 3, 4, 5 or 6 in field 0 (mode)\n"},
        Refused{"empty flag",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  WAITKY \"0,X,\"\n"
                "end\n",
                "a.crs:5:15: field 2 (trap flag) is empty; it takes Y or N\n"},
        Refused{"a number that is not one",
                "routine M\n"
                "  CLRSCR \"7X\"\n"
                "  PAUSE \"\"7\"\"\n"
                "  SCREEN \"+\"\n"
                "end\n",
                "a.crs:3:11: field 0 (background) takes a number or a numeric variable, not 7X\n"
                "a.crs:4:10: field 0 (seconds) takes a number or a numeric variable, not a literal "
                "text\n"
                "a.crs:5:11: field 0 (video mode) takes a number or a numeric variable, not +\n"},
        Refused{"an empty number",
                "routine M\n"
                "  DRRECT \"1,,3,4,5\"\n"
                "end\n",
                "a.crs:3:13: field 1 (column 1) takes a number or a numeric variable, not an empty "
                "field\n"
                "hint: write 0 for zero\n"},
        Refused{"a literal where a variable goes",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  INCNUM \"\"X\"\"\n"
                "  NUMSTR \"S,5\"\n"
                "end\n",
                "a.crs:5:11: field 0 (variable) takes a numeric variable, not \"X\"\n"
                "a.crs:6:13: field 1 (source) takes a numeric variable, not 5\n"},
        Refused{"a number where a text goes",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  SETSTR \"S,5\"\n"
                "end\n",
                "a.crs:5:13: field 1 (source) takes a literal text or a string variable, not 5\n"
                "hint: a literal text goes in double quotes: \"5\"\n"},
        Refused{"a literal text where a frame goes",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  GETTXT \"S,\"5\"\"\n"
                "end\n",
                "a.crs:5:13: field 1 (item) takes a frame number, a numeric variable or "
                "[FIELD]FRAME, not a literal text\n"},
        Refused{"variable declared nowhere",
                "routine M\n"
                "  INCNUM \"M\"\n"
                "end\n",
                "a.crs:3:11: variable M is declared nowhere in the program\n"
                "hint: declare it with DCLNUM\n"},
        Refused{"variable declared nowhere, near one",
                "routine M\n"
                "  DCLNUM \"0,9,ITEM\"\n"
                "  INCNUM \"ITEN\"\n"
                "  INCNUM \"item\"\n"
                "end\n",
                "a.crs:4:11: variable ITEN is declared nowhere in the program\n"
                "hint: did you mean ITEM?\n"
                "a.crs:5:11: variable item is declared nowhere in the program\n"
                "hint: did you mean ITEM?\n"},
        Refused{"variable of the other kind",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  INCNUM \"S\"\n"
                "  SETSTR \"X,S\"\n"
                "  SETSTR \"S,X\"\n"
                "end\n",
                "a.crs:5:11: S is a string variable; field 0 (variable) takes a numeric one\n"
                "a.crs:6:11: X is a numeric variable; field 0 (target) takes a string one\n"
                "a.crs:7:13: X is a numeric variable; field 1 (source) takes a string one\n"
                "hint: NUMSTR makes a string variable of a number\n"},
        Refused{
            "undeclared name in a condition and a literal meant",
            "routine M\n"
            "  DCLNUM \"0,99,X,N\"\n"
            "  DCLSTR \"9,S\"\n"
            "  if \"S,=,YES\"\n"
            "  end\n"
            "end\n",
            "a.crs:5:11: variable YES is declared nowhere in the program\n"
            "hint: declare it with DCLNUM or DCLSTR, or write a literal text in double quotes\n"},
        Refused{
            "subscripts",
            "routine M\n"
            "  DCLNUM \"0,9,A[3],I\"\n"
            "  DCLSTR \"5,T\"\n"
            "  INCNUM \"A[3]\"\n"
            "  INCNUM \"A[J]\"\n"
            "  INCNUM \"A[T]\"\n"
            "  INCNUM \"A[1\"\n"
            "  INCNUM \"A[I]\"\n"
            "end\n",
            "a.crs:5:13: subscript 3 is outside A (0 to 2)\n"
            "a.crs:6:13: variable J is declared nowhere in the program\n"
            "hint: declare it with DCLNUM\n"
            "a.crs:7:13: T is a string variable; a subscript is a number or a numeric variable\n"
            "a.crs:8:12: a subscript is written NAME[INDEX]\n"},
        Refused{"bad declarations",
                "routine M\n"
                "  DCLNUM \"0,9,1X,A[0],B[x\"\n"
                "  DCLSTR \"9,\"S\"\"\n"
                "end\n",
                "a.crs:3:15: a variable name begins with a letter, not 1X\n"
                "a.crs:3:18: an array is declared NAME[n], n from 1, not A[0]\n"
                "a.crs:3:23: an array is declared NAME[n], n from 1, not B[x\n"
                "a.crs:4:13: a variable name begins with a letter, not \"S\"\n"},
        Refused{
            "too many variables for the program line",
            "routine M\n"
            "  DCLNUM \"0,9,A[15],B[6]\"\n"
            "  DCLSTR \"60,S,T\"\n"
            "end\n",
            "a.crs:1:1: the declarations make 23 variables; the program line allows 20 (symbols)\n"
            "a.crs:1:1: the string variables take 122 characters; the program line allows 100 "
            "(strings)\n"},
        Refused{"undefined label (goto)",
                "routine M\n"
                "  goto NOWHERE\n"
                "end\n",
                "a.crs:3:8: undefined label NOWHERE\n"},
        Refused{"undefined label, near one",
                "routine M\n"
                "VEK005:\n"
                "  goto VEK050\n"
                "end\n",
                "a.crs:3:1: warning: no jump reaches label VEK005\n"
                "hint: a label is only for goto, IFGOTO and ONGOTO; a comment marks a place\n"
                "a.crs:4:8: undefined label VEK050\n"
                "hint: did you mean VEK005?\n"},
        Refused{"undefined label (IFGOTO)",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  IFGOTO \"NOWHERE,X,=,1\"\n"
                "end\n",
                "a.crs:5:11: undefined label NOWHERE\n"},
        Refused{"IFGOTO without a label",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  IFGOTO \",X,=,1\"\n"
                "end\n",
                "a.crs:5:11: IFGOTO needs a label in field 0 (label)\n"},
        Refused{"label of another routine",
                "routine M\n"
                "  goto THERE\n"
                "end\n"
                "routine N\n"
                "THERE:\n"
                "end\n",
                "a.crs:3:8: label THERE belongs to routine N; a jump reaches only labels of its "
                "own routine\n"
                "a.crs:6:1: warning: no jump reaches label THERE\n"
                "hint: a label is only for goto, IFGOTO and ONGOTO; a comment marks a place\n"},
        Refused{"ONGOTO to another routine's label",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "HERE:\n"
                "  ONGOTO \"X,HERE,THERE,NONE\"\n"
                "end\n"
                "routine N\n"
                "THERE:\n"
                "  goto THERE\n"
                "end\n",
                "a.crs:6:18: label THERE belongs to routine N; a jump reaches only labels of its "
                "own routine\n"
                "a.crs:6:24: undefined label NONE\n"},
        Refused{"ONGOTO without labels",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  ONGOTO \"X\"\n"
                "end\n",
                "a.crs:5:12: ONGOTO has 1 of at least 2 fields; missing: label\n"},
        Refused{"unknown routine (call, ONCALL, KEYTRAP)",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  call LATER\n"
                "  ONCALL \"X,M,MLALL\"\n"
                "  KEYTRAP \"F10,F10RE\"\n"
                "end\n"
                "routine F10RET\n"
                "end\n",
                "a.crs:5:8: unknown routine LATER\n"
                "a.crs:6:15: unknown routine MLALL\n"
                "a.crs:7:16: unknown routine F10RE\n"
                "hint: did you mean F10RET?\n"},
        Refused{"KEYTRAP without routine",
                "routine M\n"
                "  KEYTRAP \"F10\"\n"
                "end\n",
                "a.crs:3:15: KEYTRAP has 1 of its 2 fields; missing: routine\n"},
        Refused{"KEYTRAP keys beyond F1 to F10",
                "routine M\n"
                "  KEYTRAP \"F11,M\"\n"
                "  KEYTRAP \"F0,M\"\n"
                "  KEYTRAP \"f4,M\"\n"
                "end\n",
                "a.crs:3:12: KEYTRAP key must be F1 to F10, not F11\n"
                "a.crs:4:12: KEYTRAP key must be F1 to F10, not F0\n"
                "a.crs:5:12: KEYTRAP key must be F1 to F10, not f4\n"},
        Refused{"operators and connectors",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  if \"X,==,1,&&,X,<>,2\"\n"
                "  end\n"
                "  if \"X,=>,1,OR,X,=<,2\"\n"
                "  end\n"
                "end\n",
                "a.crs:5:9: == is not an operator (=, >, <, >=, <=, !=)\n"
                "hint: equality is =\n"
                "a.crs:5:14: && is not a connector (& and, | or)\n"
                "hint: write &\n"
                "a.crs:5:19: <> is not an operator (=, >, <, >=, <=, !=)\n"
                "hint: inequality is !=\n"
                "a.crs:7:9: => is not an operator (=, >, <, >=, <=, !=)\n"
                "hint: write >=\n"
                "a.crs:7:14: OR is not a connector (& and, | or)\n"
                "a.crs:7:19: =< is not an operator (=, >, <, >=, <=, !=)\n"
                "hint: write <=\n"},
        Refused{"terms that compare a text with a number",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  if \"S,=,5,&,X,=,\"A\",|,X,=,N,|,S,=,\"A\"\"\n"
                "  end\n"
                "end\n",
                "a.crs:5:11: the term compares a text (S) with a number (5)\n"
                "hint: a literal text goes in double quotes\n"
                "a.crs:5:19: the term compares a number (X) with a text (\"A\")\n"},
        Refused{
            "COMPUT tokens",
            "routine M\n"
            "  DCLNUM \"0,99,X,N\"\n"
            "  DCLSTR \"9,S\"\n"
            "  COMPUT \"X,-5,+\"\n"
            "  COMPUT \"X,N,1,+X\"\n"
            "  COMPUT \"X,1,2,3,4,5,6,7,8,9,10,11\"\n"
            "  COMPUT \"X,\"1\"\"\n"
            "end\n",
            "a.crs:5:13: COMPUT reads -5 as the operator -\n"
            "hint: COMPUT takes no negative numbers: write 0,5,- for -5\n"
            "a.crs:5:16: operator + needs two values before it\n"
            "a.crs:6:17: COMPUT reads +X as the operator +\n"
            "hint: an operator stands alone in its field\n"
            "a.crs:7:34: more than 10 values wait for an operator\n"
            "a.crs:8:13: field 1 (token) is neither a number, an operator nor a variable: \"1\"\n"},
        Refused{"NUMTAB letter",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  NUMTAB \"Q,1,2\"\n"
                "  NUMTAB \"G,1,S\"\n"
                "end\n",
                "a.crs:5:11: NUMTAB field 0 must begin with I, P or G, not Q\n"
                "a.crs:6:15: S is a string variable; field 2 (variable) takes a numeric one\n"},
        Refused{"glyphs and frame fields",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  GRDIGT \"\"xy\",1,2,X,1\"\n"
                "  GETTXT \"S,[1\"\n"
                "  GETTXT \"S,[S]5\"\n"
                "  SHOWTX \"1,1,1,1,H,1,[1234567]5\"\n"
                "end\n",
                "a.crs:5:11: field 0 (glyph) is one character in double quotes, not \"xy\"\n"
                "a.crs:6:13: a frame field is written [FIELD]FRAME\n"
                "a.crs:7:14: S is a string variable; a frame field takes numbers\n"
                "a.crs:8:24: a part of a frame field holds at most 6 characters\n"},
        Refused{"a literal without its closing quote at the field end",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  SETSTR \"S,\"AB\"C\"\n"
                "end\n",
                "a.crs:5:13: a literal text ends with its closing double quote\n"},
        Refused{"argument text over 149 characters",
                "routine M\n  SHOWTX \"1,1,1,1,H,1,\"" + k150 + "\"\"\nend\n",
                "a.crs:3:160: argument text of 164 characters (at most 149)\n"},
        Refused{"condition over 30 fields",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  if \"X,=,0,|,X,=,1,|,X,=,2,|,X,=,3,|,X,=,4,|,X,=,5,|,X,=,6,|,X,=,7\"\n"
                "  end\n"
                "end\n",
                "a.crs:5:67: argument text of 31 fields (at most 30)\n"},
        Refused{"warnings: declared twice, label never reached",
                "routine M\n"
                "  DCLNUM \"0,9,X\"\n"
                "  DCLSTR \"9,X\"\n"
                "SPARE:\n"
                "end\n",
                "a.crs:4:13: warning: variable X is declared twice (first at a.crs:3:15); the "
                "program finds the first\n"
                "a.crs:5:1: warning: no jump reaches label SPARE\n"
                "hint: a label is only for goto, IFGOTO and ONGOTO; a comment marks a place\n"},
        Refused{"picture layout letter outside the named ones: the default layout",
                "routine M\n"
                "  LOADPC \"\"VEK.CMP\",c,F\"\n"
                "end\n",
                "a.crs:3:21: warning: option letter c is not one of C, E, e, M, V or W in field 1 "
                "(layout); it takes the default\n"
                "hint: letters differ by case: C\n"},
        Refused{"variable name over six characters",
                "routine M\n"
                "  DCLNUM \"0,9,COUNTER\"\n"
                "  INCNUM \"COUNTER\"\n"
                "end\n",
                "a.crs:3:15: warning: variable name COUNTER has more than 6 characters; the "
                "program knows it as COUNTE\n"},
        Refused{"statement outside a routine",
                "CLRSCR \"7\"\n"
                "routine M\n"
                "end\n",
                "a.crs:2:1: a statement outside a routine\n"},
        Refused{"nested routine",
                "routine M\n"
                "routine N\n"
                "end\n",
                "a.crs:3:1: routine N inside routine M (missing end?)\n"},
        Refused{"else without if",
                "routine M\n"
                "  else\n"
                "end\n",
                "a.crs:3:3: else without if\n"},
        Refused{"elif after else",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  if \"X,=,1\"\n"
                "  else\n"
                "  elif \"X,=,2\"\n"
                "  end\n"
                "end\n",
                "a.crs:7:3: elif after else\n"},
        Refused{"end too many",
                "routine M\n"
                "end\n"
                "end\n",
                "a.crs:4:1: end without routine, if or repeat\n"},
        Refused{"repeat zero times",
                "routine M\n"
                "  repeat 0\n"
                "  end\n"
                "end\n",
                "a.crs:3:3: the repeat line is: repeat N (N from 1 to 32767)\n"},
        Refused{"words after return",
                "routine M\n"
                "  return now\n"
                "end\n",
                "a.crs:3:10: return takes nothing after it\n"},
        Refused{"call without a name",
                "routine M\n"
                "  call\n"
                "end\n",
                "a.crs:3:3: call takes one name: call ROUTINE\n"},
        Refused{"label with a statement",
                "routine M\n"
                "L1: CLRSCR \"7\"\n"
                "end\n",
                "a.crs:3:5: a label stands alone on its line\n"},
        Refused{"duplicate label",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "L1:\n"
                "  if \"X,=,1\"\n"
                "L1:\n"
                "  end\n"
                "  goto L1\n"
                "end\n",
                "a.crs:7:1: duplicate label L1 in routine M (first at a.crs:5:1)\n"},
        Refused{"duplicate routine",
                "routine M\n"
                "end\n"
                "routine M\n"
                "end\n",
                "a.crs:4:1: duplicate routine M (first at a.crs:2:1)\n"},
        Refused{"missing end of if and routine",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  if \"X,=,1\"\n",
                "a.crs:2:1: missing end of routine M\n"
                "a.crs:5:3: missing end of if\n"},
        Refused{"bad label name",
                "routine M\n"
                "1A:\n"
                "end\n",
                "a.crs:3:1: bad label name 1A\n"},
        Refused{"bad if keeps its end",
                "routine M\n"
                "  if X\n"
                "  end\n"
                "  if \"7\n"
                "  end\n"
                "end\n",
                "a.crs:3:3: missing argument text (in double quotes)\n"
                "a.crs:5:6: the argument text has no closing double quote\n"},
        Refused{"empty condition",
                "routine M\n"
                "  if \"\"\n"
                "  end\n"
                "end\n",
                "a.crs:3:7: the condition is empty\n"
                "hint: a condition is LEFT,OPERATOR,RIGHT, for example X,=,1\n"}));

TEST(ProgramLine, IsRequiredFirstAndOnlyInTheFirstSource) {
  EXPECT_EQ(errors_of({{"a.crs", "routine M\nend\n"}}), "a.crs:1:1: missing program line\n");
  EXPECT_EQ(errors_of({{"a.crs", ""}}), "a.crs:1:1: missing program line\n");
  EXPECT_EQ(errors_of({{"a.crs", "program P symbols 0 strings 10\nroutine M\nend\n"}}),
            "a.crs:1:1: the program line is: program NAME symbols N strings M\n");
  EXPECT_EQ(errors_of({{"a.crs", "program P symbols 8 strings 10\nroutine M\nend\n"},
                       {"b.crs", "program Q symbols 8 strings 10\n"}}),
            "b.crs:1:1: the program line must be the first line of the first source\n");
  EXPECT_EQ(
      errors_of({{"a.crs", "program P symbols 8 strings 10\n"}, {"b.crs", "routine M\nend\n"}}),
      "a.crs:1:1: the first source has no routine (the entry)\n");
}

TEST(AcrossSources, ErrorsNameTheirOwnFileAndRoutinesAreShared) {
  EXPECT_EQ(errors_of({{"main.crs", std::string(kHeader) + "routine M\n  call PRACT\nend\n"},
                       {"pract.crs", "# practice\nroutine PRACT\n  goto PRA010\nend\n"}}),
            "pract.crs:3:8: undefined label PRA010\n");
  // A routine does not run on into the next file.
  EXPECT_EQ(errors_of({{"main.crs", std::string(kHeader) + "routine M\n"},
                       {"pract.crs", "routine PRACT\nend\n"}}),
            "main.crs:2:1: missing end of routine M\n");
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
      "  IFGOTO \"TOP,X,=,00,|,X,=,15,|,X,=,30,|,X,=,45,|,X,=,60,|,X,=,75,|,X,=,90\"\n"
      "  INCNUM \"X,X,X,X,X,X,X,X,X,X,X,X,X,X,X,X,X,X,X,X,X,X,X,X,X,X,X,X,X,X\"\n"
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
      "  CLRSCR \"0\"\n"
      "  ONCALL \"OPT,F10RET,VEKMN\"\n"
      "  ONGOTO \"OPT,INNER,TOP\"\n"
      "  call F10RET\n"
      "  return\n"
      "end\n"
      "routine F10RET\n"
      "  SETNUM \"1,F10SW\"\n"
      "end\n";
  Compilation result = compile({{"a.crs", source}}, "", {{}, true});
  EXPECT_EQ(result.error_text(), "");
  EXPECT_FALSE(result.cpp.empty());
}

// The report as coursec prints it: the source line, a caret line that keeps its tabs and counts a
// character of several bytes as one column, the hint.
TEST(Report, ShowsTheSourceLineWithACaretUnderThePlace) {
  const std::string source = std::string(kHeader) +
                             "routine M\n"
                             "\tSHOWTX \"1,1,1,1,H,1,\"\xE2\x96\xB2\",Y,QQ\"\r\n"
                             "  showtx \"1\"\n"
                             "end\n";
  EXPECT_EQ(compile({{"a.crs", source}}).error_text(),
            "a.crs:3:28: SHOWTX has 9 fields; it takes at most 8\n"
            "\tSHOWTX \"1,1,1,1,H,1,\"\xE2\x96\xB2\",Y,QQ\"\n"
            "\t                          ^~\n"
            "a.crs:4:3: unknown keyword showtx\n"
            "  showtx \"1\"\n"
            "  ^~~~~~\n"
            "hint: statement names are upper case: SHOWTX\n");
}

// Warnings leave the program good, unless warnings count as errors.
TEST(Warnings, FailTheCompilationOnlyWhenTheyCountAsErrors) {
  const std::string source =
      std::string(kHeader) + "routine M\n  DCLNUM \"0,9,X,X\"\nSPARE:\nend\n";
  Compilation lenient = compile({{"a.crs", source}});
  EXPECT_TRUE(lenient.ok());
  EXPECT_FALSE(lenient.cpp.empty());
  EXPECT_EQ(lenient.errors.warnings(), 2);
  Compilation strict = compile({{"a.crs", source}}, "", {{}, true});
  EXPECT_FALSE(strict.ok());
  EXPECT_TRUE(strict.cpp.empty());
  EXPECT_EQ(strict.brief_text(), lenient.brief_text());
}

// With the program's frame sources, a frame number written in digits must be one of theirs:
// frame items of SHOWTX, WINTXT and GETTXT, and the frame part of a frame field.
TEST(Frames, NumbersThatNoFrameSourceDefinesAreErrors) {
  const CheckOptions frames{
      {{"a.frames", "%end `\n%frame 371\nMENU\n%frame 372\n@A@\n"}, {"b.frames", "%frame 5\nX\n"}},
      false};
  const std::string body =
      "routine M\n"
      "  DCLNUM \"0,999,F1,X\"\n"
      "  DCLSTR \"9,S\"\n"
      "  SHOWTX \"7,20,7,1,H,12,371\"\n"
      "  SHOWTX \"7,20,7,1,H,12,370\"\n"
      "  SHOWTX \"7,20,7,1,H,12,F1\"\n"
      "  GETTXT \"S,[0]372\"\n"
      "  GETTXT \"S,[X]373\"\n"
      "  GETTXT \"S,0005\"\n"
      "  WINTXT \"0,371,\"A\",S,[0]6\"\n"
      "end\n";
  EXPECT_EQ(errors_of({{"a.crs", kHeader + body}}, frames),
            "a.crs:6:25: frame 370 is defined by no frame source of the program\n"
            "a.crs:9:16: frame 373 is defined by no frame source of the program\n"
            "a.crs:11:26: frame 6 is defined by no frame source of the program\n");
  // Without frame sources nothing is known of the frames.
  EXPECT_EQ(errors_of({{"a.crs", kHeader + body}}), "");
  // An error in a frame source is reported at its own file and line.
  const std::string errors =
      errors_of({{"a.crs", kHeader + body}}, {{{"c.frames", "%frame 1\nA\n%frame 1\n"}}, false});
  EXPECT_NE(errors.find("\nc.frames:3:1: "), std::string::npos) << errors;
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
      {20000, "if \"X,=,1\"", "a.crs:104:1: if and repeat blocks nest more than 100 deep\n"},
      {20000, "repeat 2", "a.crs:104:1: if and repeat blocks nest more than 100 deep\n"},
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
