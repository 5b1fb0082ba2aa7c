// What coursec refuses, each error with its file and line, and what it accepts.
#include <gtest/gtest.h>

#include <string>

#include "compiler/compile.h"
#include "runtime/statement_table.h"
#include "tests/compiler/werror_text.h"

namespace coursec {
namespace {

constexpr const char* kHeader = "program P symbols 20 strings 100\n";

// Every warning counts as an error, as with -Werror.
CheckOptions strict() {
  // Starts from the defaults, so no frame sources are given and no single category is named; the
  // blanket switch is the one difference from a plain compile.
  CheckOptions options;
  // With this set, a lone warning is enough to make ok() false and to leave the generated text
  // empty, as the Warnings test checks. A source that compiles under these options has therefore
  // drawn no warning either.
  options.warnings.all_errors = true;
  return options;
}

// Every diagnostic, FILE:LINE:COLUMN: message and its hint, without the source lines.
std::string errors_of(const std::vector<SourceFile>& sources, const CheckOptions& options = {}) {
  // The whole report comes back as one string, each of its lines ended by a newline, so one
  // comparison pins the number, the order and the wording of the diagnostics. A source that draws
  // nothing gives an empty string. When the options are left out, warnings stay warnings and frame
  // numbers go unchecked. This overload adds no program line: a caller has to supply it in the
  // first source, whereas the overload for a single body puts kHeader in front.
  return compile(sources, "", options).brief_text();
}

// One source named a.crs: the program line, then `body`.
std::string errors_of(const std::string& body) { return errors_of({{"a.crs", kHeader + body}}); }

// One row of the tables below, filled by position, so the order of the three fields matters to
// every row. The name of the type is narrower than its use: a row may also hold a source that
// draws nothing but warnings, or one that must draw nothing at all, with an empty expected text.
struct Refused {
  // Free text for people, not an identifier: it is printed as the value of the parameter and added
  // to a failed comparison. The tables give no name generator, so gtest numbers the rows by
  // position, and a row inserted in the middle renumbers those after it. Only the pointer is kept
  // here, so the text has to outlive the tests, as a string literal does.
  const char* what;
  // Line k of the body is line k + 1 of a.crs. In the first row SHOWIT stands on the second body
  // line after two blanks, hence a.crs:3:3. A name used without a declaration draws a warning of
  // its own, which is why many rows open with the same DCLNUM and DCLSTR for X, N and S even when
  // the row is about something else.
  std::string body;    // after the program line (line 1)
  // Compared whole, so a row also needs the column, the bracketed category of a warning, each hint
  // line and the final newline. Columns count from 1 and mostly point into the argument text. In
  // CLRSCR "7,8" the indent, the name, a blank and the quote fill columns 1 to 10, so 7 is at 11
  // and the surplus 8 at 13. Missing fields have no place of their own and are reported at the
  // closing quote: 2,5,1,7 fills columns 11 to 17, which gives 18. An empty string demands
  // silence.
  std::string errors;  // every error, FILE:LINE: message
};

// Names each case by what it shows, in gtest's output and in CTest's test names.
void PrintTo(const Refused& refused, std::ostream* out) { *out << refused.what; }

// Adds nothing to its base, since a case needs no setup: the sources are handed to the compiler in
// memory and no file is written. The tables Errors, Warnings and NoCascades all feed the one test
// body of this fixture, so a new case is just a row of data, and the table it stands in changes
// its test name but not how it is checked.
class RefusedSource : public ::testing::TestWithParam<Refused> {};

// Compiles the row's source once with default options, which is why rows say "warning" where
// strict options would report an error. The equality works in both directions: a lost diagnostic
// fails the row, and so does an extra one, such as a complaint about later lines that an earlier
// mistake has upset. Within a row the diagnostics are expected in order of line and column, even
// when the check behind them looks at the program as a whole, as for unused labels or KEYTRAP
// paths.
TEST_P(RefusedSource, ReportsEachErrorAtItsLine) {
  // Every row fails at this same place in the test, so the row's own description is added to tell
  // which source was compiled.
  EXPECT_EQ(errors_of(GetParam().body), GetParam().errors) << GetParam().what;
}

// Over the limit of 149 characters by itself. In its row the argument text is 12 characters of
// leading fields with their commas, an opening quote, these 150 letters and a closing quote: 12 +
// 1 + 150 + 1 = 164, the length the warning names. The text begins at column 11, so its 150th
// character, the first one left out, stands at column 160, where the warning points. Another
// length here changes the 164, while the column stays as long as the text is too long.
const std::string k150(150, 'A');

// Several rows sit just past a limit, so their numbers can be worked out. The long condition has 8
// terms of 3 fields and 7 connectors, 31 fields, one over the 30 allowed; column 66 is the comma
// after the 30th field, which no longer separates. The COMPUT row pushes 1 to 11 without an
// operator, and column 34 is the 11, the first value beyond the ten that may wait. An incomplete
// IFGOTO group is reported at its first field: in M1,X,=,1,&,N that is the & at column 20.
INSTANTIATE_TEST_SUITE_P(
    Errors, RefusedSource,
    ::testing::Values(
        Refused{"unknown statement, near one",
                "routine M\n"
                "  SHOWIT \"1\"\n"
                "end\n",
                "a.crs:3:3: error: unknown statement SHOWIT\n"
                "hint: did you mean SHOWTX?\n"},
        Refused{"unknown statement, near none",
                "routine M\n"
                "  ZZZZZZ \"1\"\n"
                "end\n",
                "a.crs:3:3: error: unknown statement ZZZZZZ\n"},
        Refused{"statement name in lower case, read as the statement",
                "routine M\n"
                "  clrscr \"1\"\n"
                "end\n",
                "a.crs:3:3: error: unknown keyword clrscr\n"
                "hint: statement names are upper case: CLRSCR\n"},
        Refused{"keyword in upper case, read as the keyword",
                "routine M\n"
                "  REPEAT 2\n"
                "    beep\n"
                "  END\n"
                "end\n",
                "a.crs:3:3: error: unknown statement REPEAT\n"
                "hint: keywords are lower case: repeat\n"
                "a.crs:5:3: error: unknown statement END\n"
                "hint: keywords are lower case: end\n"},
        Refused{"keyword misspelt",
                "routine M\n"
                "  retrun\n"
                "end\n",
                "a.crs:3:3: error: unknown keyword retrun\n"
                "hint: did you mean return?\n"},
        Refused{"statement without argument text",
                "routine M\n"
                "  CLRSCR\n"
                "end\n",
                "a.crs:3:3: error: missing argument text (in double quotes)\n"},
        Refused{"argument text without its closing quote",
                "routine M\n"
                "  CLRSCR \"7\n"
                "end\n",
                "a.crs:3:10: error: the argument text has no closing double quote\n"},
        Refused{
            "quoted text without its closing quote",
            "routine M\n"
            "  DCLNUM \"0,99,X,N\"\n"
            "  DCLSTR \"9,S\"\n"
            "  SHOWTX \"1,2,3,4,H,1,\"HELLO\n"
            "end\n",
            "a.crs:5:23: error: the quoted text that starts here has no closing double quote\n"},
        Refused{
            "quoted text without its closing quote, alone",
            "routine M\n"
            "  DOSCMD \"\"PIXSHOW\n"
            "end\n",
            "a.crs:3:11: error: the quoted text that starts here has no closing double quote\n"},
        Refused{
            "quoted text without its closing quote, inside",
            "routine M\n"
            "  DCLNUM \"0,99,X,N\"\n"
            "  DCLSTR \"9,S\"\n"
            "  SETSTR \"S,\"A,B\"\n"
            "end\n",
            "a.crs:5:13: error: the quoted text that starts here has no closing double quote\n"},
        Refused{"text after the argument text",
                "routine M\n"
                "  CLRSCR \"7\" 8\n"
                "end\n",
                "a.crs:3:14: error: unexpected text after the argument text (a comment stands on "
                "its own line)\n"},
        Refused{"typographic double quotes",
                "routine M\n"
                "  CLRSCR \xE2\x80\x9C"
                "7\xE2\x80\x9D\n"
                "end\n",
                "a.crs:3:10: error: typographic quote “ (U+201C) where a double quote belongs\n"
                "hint: write the straight double quote \"\n"},
        Refused{"typographic apostrophe in a literal",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  SETSTR \"S,\"don\xE2\x80\x99t\"\"\n"
                "end\n",
                "a.crs:5:17: error: typographic apostrophe ’ (U+2019) has no code page 437 byte\n"
                "hint: write the straight apostrophe '\n"},
        Refused{"character without a code page 437 byte",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  SETSTR \"S,\"5 \xE2\x82\xAC\"\"\n"
                "end\n",
                "a.crs:5:16: error: character U+20AC has no code page 437 byte\n"},
        Refused{"too few fields",
                "routine M\n"
                "  SHOWTX \"2,5,1,7\"\n"
                "end\n",
                "a.crs:3:18: warning: SHOWTX has 4 of its 7 fields; missing: direction (H across, "
                "V down), count (highlight colour), item [-Wfields]\n"},
        Refused{"too many fields",
                "routine M\n"
                "  CLRSCR \"7,8\"\n"
                "end\n",
                "a.crs:3:13: warning: CLRSCR has 2 fields; it takes at most 1 [-Wfields]\n"},
        Refused{
            "no fields",
            "routine M\n"
            "  CLRSCR \"\"\n"
            "end\n",
            "a.crs:3:11: warning: CLRSCR has 0 of its 1 fields; missing: background [-Wfields]\n"},
        Refused{"a repeated field left out",
                "routine M\n"
                "  SETNUM \"0\"\n"
                "end\n",
                "a.crs:3:12: warning: SETNUM has 1 of at least 2 fields; missing: variable "
                "[-Wfields]\n"},
        Refused{"a condition term cut short",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  IFGOTO \"M1,X,=,1,&,N\"\n"
                "M1:\n"
                "end\n",
                "a.crs:5:20: warning: IFGOTO fields from 4 on come in groups of 4 (connector, left "
                "operand, operator, right operand); the last group has 2 [-Wfields]\n"},
        Refused{"a condition ending with a comma",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  if \"X,<,160,\"\n"
                "  end\n"
                "end\n",
                "a.crs:5:14: warning: a comma ends the condition; the empty field after it is "
                "never read [-Wfields]\n"
                "hint: leave out the last comma\n"},
        Refused{
            "flag letter outside its set",
            "routine M\n"
            "  DCLNUM \"0,99,X,N\"\n"
            "  DCLSTR \"9,S\"\n"
            "  WAITKY \"0,X,y\"\n"
            "  SHOWTX \"1,1,1,1,A,1,S\"\n"
            "  WAITKY \"7,X\"\n"
            "end\n",
            "a.crs:5:15: warning: flag letter y is not one of Y or N in field 2 (trap flag); it "
            "counts as N [-Wletter]\n"
            "hint: letters differ by case: Y\n"
            "a.crs:6:19: warning: flag letter A is not one of H or V in field 4 (direction (H "
            "across, V down)); the statement lays the text out down [-Wletter]\n"
            "a.crs:7:11: warning: flag letter 7 is not one of 0, 1, 2, 3, 4, 5 or 6 in field 0 "
            "(mode); the statement returns at once and leaves the variable as it was [-Wletter]\n"},
        Refused{"empty flag",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  WAITKY \"0,X,\"\n"
                "end\n",
                "a.crs:5:15: warning: field 2 (trap flag) is empty; it takes Y or N; it counts as "
                "N [-Wletter]\n"},
        Refused{"a number that is not one",
                "routine M\n"
                "  CLRSCR \"7X\"\n"
                "  PAUSE \"\"7\"\"\n"
                "  SCREEN \"+\"\n"
                "end\n",
                "a.crs:3:11: warning: field 0 (background) takes a number or a numeric variable, "
                "not 7X; it reads as 7 [-Wnumber]\n"
                "a.crs:4:10: warning: field 0 (seconds) takes a number or a numeric variable, not "
                "a literal text; it reads as 0 [-Wnumber]\n"
                "a.crs:5:11: warning: field 0 (video mode) takes a number or a numeric variable, "
                "not +; it reads as 0 [-Wnumber]\n"},
        Refused{"an empty number",
                "routine M\n"
                "  DRRECT \"1,,3,4,5\"\n"
                "end\n",
                "a.crs:3:13: warning: field 1 (column 1) takes a number or a numeric variable, not "
                "an empty field; it reads as 0 [-Wnumber]\n"
                "hint: write 0 for zero\n"},
        Refused{
            "a literal where a variable goes",
            "routine M\n"
            "  DCLNUM \"0,99,X,N\"\n"
            "  DCLSTR \"9,S\"\n"
            "  INCNUM \"\"X\"\"\n"
            "  NUMSTR \"S,5\"\n"
            "end\n",
            "a.crs:5:11: warning: field 0 (variable) takes a numeric variable, not \"X\" [-Wkind]\n"
            "a.crs:6:13: warning: field 1 (source) takes a numeric variable, not 5 [-Wkind]\n"},
        Refused{"a number where a text goes",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  SETSTR \"S,5\"\n"
                "end\n",
                "a.crs:5:13: warning: field 1 (source) takes a literal text or a string variable, "
                "not 5 [-Wkind]\n"
                "hint: a literal text goes in double quotes: \"5\"\n"},
        Refused{"a literal text where a frame goes",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  GETTXT \"S,\"5\"\"\n"
                "end\n",
                "a.crs:5:13: warning: field 1 (item) takes a frame number, a numeric variable or "
                "[FIELD]FRAME, not a literal text [-Wkind]\n"},
        Refused{
            "variable declared nowhere",
            "routine M\n"
            "  INCNUM \"M\"\n"
            "end\n",
            "a.crs:3:11: warning: variable M is declared nowhere in the program [-Wundeclared]\n"
            "hint: declare it with DCLNUM\n"},
        Refused{
            "variable declared nowhere, near one",
            "routine M\n"
            "  DCLNUM \"0,9,ITEM\"\n"
            "  INCNUM \"ITEN\"\n"
            "  INCNUM \"item\"\n"
            "end\n",
            "a.crs:4:11: warning: variable ITEN is declared nowhere in the program [-Wundeclared]\n"
            "hint: did you mean ITEM?\n"
            "a.crs:5:11: warning: variable item is declared nowhere in the program [-Wundeclared]\n"
            "hint: did you mean ITEM?\n"},
        Refused{"variable of the other kind",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  INCNUM \"S\"\n"
                "  SETSTR \"X,S\"\n"
                "  SETSTR \"S,X\"\n"
                "end\n",
                "a.crs:5:11: warning: S is a string variable; field 0 (variable) takes a numeric "
                "one [-Wkind]\n"
                "a.crs:6:11: warning: X is a numeric variable; field 0 (target) takes a string one "
                "[-Wkind]\n"
                "a.crs:7:13: warning: X is a numeric variable; field 1 (source) takes a string one "
                "[-Wkind]\n"
                "hint: NUMSTR makes a string variable of a number\n"},
        Refused{
            "undeclared name in a condition and a literal meant",
            "routine M\n"
            "  DCLNUM \"0,99,X,N\"\n"
            "  DCLSTR \"9,S\"\n"
            "  if \"S,=,YES\"\n"
            "  end\n"
            "end\n",
            "a.crs:5:11: warning: variable YES is declared nowhere in the program [-Wundeclared]\n"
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
            "a.crs:5:13: warning: subscript 3 is outside A (0 to 2) [-Wsubscript]\n"
            "a.crs:6:13: warning: variable J is declared nowhere in the program [-Wundeclared]\n"
            "hint: declare it with DCLNUM\n"
            "a.crs:7:13: warning: T is a string variable; a subscript is a number or a numeric "
            "variable [-Wkind]\n"
            "a.crs:8:12: warning: a subscript is written NAME[INDEX] [-Wsubscript]\n"},
        Refused{
            "bad declarations",
            "routine M\n"
            "  DCLNUM \"0,9,1X,A[0],B[x\"\n"
            "  DCLSTR \"9,\"S\"\"\n"
            "end\n",
            "a.crs:3:15: warning: a variable name begins with a letter, not 1X [-Wdeclaration]\n"
            "a.crs:3:18: warning: an array is declared NAME[n], n from 1, not A[0] "
            "[-Wdeclaration]\n"
            "a.crs:3:23: warning: an array is declared NAME[n], n from 1, not B[x [-Wdeclaration]\n"
            "a.crs:4:13: warning: a variable name begins with a letter, not \"S\" "
            "[-Wdeclaration]\n"},
        Refused{"too many variables for the program line",
                "routine M\n"
                "  DCLNUM \"0,9,A[15],B[6]\"\n"
                "  DCLSTR \"60,S,T\"\n"
                "end\n",
                "a.crs:1:1: warning: the declarations make 23 variables; the program line allows "
                "20 (symbols) [-Wcapacity]\n"
                "a.crs:1:1: warning: the string variables take 122 characters; the program line "
                "allows 100 (strings) [-Wcapacity]\n"},
        Refused{"undefined label (goto)",
                "routine M\n"
                "  goto NOWHERE\n"
                "end\n",
                "a.crs:3:8: error: undefined label NOWHERE\n"},
        Refused{"undefined label, near one",
                "routine M\n"
                "VEK005:\n"
                "  goto VEK050\n"
                "end\n",
                "a.crs:3:1: warning: no jump reaches label VEK005 [-Wunused-label]\n"
                "hint: a label is only for goto, IFGOTO and ONGOTO; a comment marks a place\n"
                "a.crs:4:8: error: undefined label VEK050\n"
                "hint: did you mean VEK005?\n"},
        Refused{"undefined label (IFGOTO)",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  IFGOTO \"NOWHERE,X,=,1\"\n"
                "end\n",
                "a.crs:5:11: error: undefined label NOWHERE\n"},
        Refused{"IFGOTO without a label",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  IFGOTO \",X,=,1\"\n"
                "end\n",
                "a.crs:5:11: error: IFGOTO needs a label in field 0 (label)\n"},
        Refused{"label of another routine",
                "routine M\n"
                "  goto THERE\n"
                "end\n"
                "routine N\n"
                "THERE:\n"
                "end\n",
                "a.crs:3:8: error: label THERE belongs to routine N; a jump reaches only labels of "
                "its own routine\n"
                "a.crs:6:1: warning: no jump reaches label THERE [-Wunused-label]\n"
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
                "a.crs:6:18: error: label THERE belongs to routine N; a jump reaches only labels "
                "of its own routine\n"
                "a.crs:6:24: error: undefined label NONE\n"},
        Refused{
            "ONGOTO without labels",
            "routine M\n"
            "  DCLNUM \"0,99,X,N\"\n"
            "  DCLSTR \"9,S\"\n"
            "  ONGOTO \"X\"\n"
            "end\n",
            "a.crs:5:12: warning: ONGOTO has 1 of at least 2 fields; missing: label [-Wfields]\n"},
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
                "a.crs:5:8: error: unknown routine LATER\n"
                "a.crs:6:15: error: unknown routine MLALL\n"
                "a.crs:7:16: error: unknown routine F10RE\n"
                "hint: did you mean F10RET?\n"},
        Refused{
            "KEYTRAP without routine",
            "routine M\n"
            "  KEYTRAP \"F10\"\n"
            "end\n",
            "a.crs:3:15: warning: KEYTRAP has 1 of its 2 fields; missing: routine [-Wfields]\n"},
        Refused{"KEYTRAP keys beyond F1 to F10",
                "routine M\n"
                "  KEYTRAP \"F11,M\"\n"
                "  KEYTRAP \"F0,M\"\n"
                "  KEYTRAP \"f4,M\"\n"
                "end\n",
                "a.crs:3:12: error: KEYTRAP key must be F1 to F10, not F11\n"
                "a.crs:4:12: error: KEYTRAP key must be F1 to F10, not F0\n"
                "a.crs:5:12: error: KEYTRAP key must be F1 to F10, not f4\n"},
        Refused{"operators and connectors",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  if \"X,==,1,&&,X,<>,2\"\n"
                "  end\n"
                "  if \"X,=>,1,OR,X,=<,2\"\n"
                "  end\n"
                "end\n",
                "a.crs:5:9: warning: == is not an operator (=, >, <, >=, <=, !=); the term is "
                "false [-Woperator]\n"
                "hint: equality is =\n"
                "a.crs:5:14: warning: && is not a connector (& and, | or); the terms are joined by "
                "and [-Wconnector]\n"
                "hint: write &\n"
                "a.crs:5:19: warning: <> is not an operator (=, >, <, >=, <=, !=); the term is "
                "false [-Woperator]\n"
                "hint: inequality is !=\n"
                "a.crs:7:9: warning: => is not an operator (=, >, <, >=, <=, !=); the term is "
                "false [-Woperator]\n"
                "hint: write >=\n"
                "a.crs:7:14: warning: OR is not a connector (& and, | or); the terms are joined by "
                "and [-Wconnector]\n"
                "a.crs:7:19: warning: =< is not an operator (=, >, <, >=, <=, !=); the term is "
                "false [-Woperator]\n"
                "hint: write <=\n"},
        Refused{
            "terms that compare a text with a number",
            "routine M\n"
            "  DCLNUM \"0,99,X,N\"\n"
            "  DCLSTR \"9,S\"\n"
            "  if \"S,=,5,&,X,=,\"A\",|,X,=,N,|,S,=,\"A\"\"\n"
            "  end\n"
            "end\n",
            "a.crs:5:11: warning: the term compares a text (S) with a number (5); the term is "
            "false "
            "[-Wkind]\n"
            "hint: a literal text goes in double quotes\n"
            "a.crs:5:19: warning: the term compares a number (X) with a text (\"A\"); the term is "
            "false [-Wkind]\n"},
        Refused{"COMPUT tokens",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  COMPUT \"X,-5,+\"\n"
                "  COMPUT \"X,N,1,+X\"\n"
                "  COMPUT \"X,1,2,3,4,5,6,7,8,9,10,11\"\n"
                "  COMPUT \"X,\"1\"\"\n"
                "end\n",
                "a.crs:5:13: warning: COMPUT reads -5 as the operator - [-Wstack]\n"
                "hint: COMPUT takes no negative numbers: write 0,5,- for -5\n"
                "a.crs:5:16: warning: operator + needs two values before it [-Wstack]\n"
                "a.crs:6:17: warning: COMPUT reads +X as the operator + [-Wstack]\n"
                "hint: an operator stands alone in its field\n"
                "a.crs:7:34: warning: more than 10 values wait for an operator; the run reports "
                "Long Stack Overflow, empties the stack and goes on [-Wstack]\n"
                "a.crs:8:13: warning: field 1 (token) is neither a number, an operator nor a "
                "variable: \"1\" [-Wkind]\n"},
        Refused{"NUMTAB letter",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  NUMTAB \"Q,1,2\"\n"
                "  NUMTAB \"G,1,S\"\n"
                "end\n",
                "a.crs:5:11: warning: NUMTAB field 0 begins with none of I, P or G but with Q; the "
                "statement does nothing [-Wletter]\n"
                "a.crs:6:15: warning: S is a string variable; field 2 (variable) takes a numeric "
                "one [-Wkind]\n"},
        Refused{
            "glyphs and frame fields",
            "routine M\n"
            "  DCLNUM \"0,99,X,N\"\n"
            "  DCLSTR \"9,S\"\n"
            "  GRDIGT \"\"xy\",1,2,X,1\"\n"
            "  GETTXT \"S,[1\"\n"
            "  GETTXT \"S,[S]5\"\n"
            "  SHOWTX \"1,1,1,1,H,1,[1234567]5\"\n"
            "end\n",
            "a.crs:5:11: warning: field 0 (glyph) is one character in double quotes, not \"xy\" "
            "[-Wkind]\n"
            "a.crs:6:13: warning: a frame field is written [FIELD]FRAME [-Wframe]\n"
            "a.crs:7:14: warning: S is a string variable; a frame field takes numbers [-Wkind]\n"
            "a.crs:8:24: warning: a part of a frame field holds at most 6 characters [-Wframe]\n"},
        Refused{
            "a literal without its closing quote at the field end",
            "routine M\n"
            "  DCLNUM \"0,99,X,N\"\n"
            "  DCLSTR \"9,S\"\n"
            "  SETSTR \"S,\"AB\"C\"\n"
            "end\n",
            "a.crs:5:13: warning: a literal text ends with its closing double quote [-Wliteral]\n"},
        Refused{"argument text over 149 characters",
                "routine M\n  SHOWTX \"1,1,1,1,H,1,\"" + k150 + "\"\"\nend\n",
                "a.crs:3:160: warning: argument text of 164 characters (at most 149); the "
                "characters after the 149th are left out [-Wlimits]\n"},
        Refused{"condition over 30 fields",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  if \"X,=,0,|,X,=,1,|,X,=,2,|,X,=,3,|,X,=,4,|,X,=,5,|,X,=,6,|,X,=,7\"\n"
                "  end\n"
                "end\n",
                "a.crs:5:66: warning: argument text of 31 fields (at most 30); the 30th field runs "
                "on to the end [-Wlimits]\n"},
        Refused{"warnings: declared twice, label never reached",
                "routine M\n"
                "  DCLNUM \"0,9,X\"\n"
                "  DCLSTR \"9,X\"\n"
                "SPARE:\n"
                "end\n",
                "a.crs:4:13: warning: variable X is declared twice (first at a.crs:3:15); the "
                "program finds the first [-Wdeclaration]\n"
                "a.crs:5:1: warning: no jump reaches label SPARE [-Wunused-label]\n"
                "hint: a label is only for goto, IFGOTO and ONGOTO; a comment marks a place\n"},
        Refused{"picture layout letter outside the named ones: the default layout",
                "routine M\n"
                "  LOADPC \"\"VEK.CMP\",c,F\"\n"
                "end\n",
                "a.crs:3:21: warning: option letter c is not one of C, E, e, M, V or W in field 1 "
                "(layout); it takes the default [-Wletter]\n"
                "hint: letters differ by case: C\n"},
        Refused{"variable name over six characters",
                "routine M\n"
                "  DCLNUM \"0,9,COUNTER\"\n"
                "  INCNUM \"COUNTER\"\n"
                "end\n",
                "a.crs:3:15: warning: variable name COUNTER has more than 6 characters; the "
                "program knows it as COUNTE [-Wname-length]\n"},
        Refused{"statement outside a routine",
                "CLRSCR \"7\"\n"
                "routine M\n"
                "end\n",
                "a.crs:2:1: error: a statement outside a routine\n"},
        Refused{"nested routine",
                "routine M\n"
                "routine N\n"
                "end\n",
                "a.crs:3:1: error: routine N inside routine M (missing end?)\n"},
        Refused{"else without if",
                "routine M\n"
                "  else\n"
                "end\n",
                "a.crs:3:3: error: else without if\n"},
        Refused{"elif after else",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  if \"X,=,1\"\n"
                "  else\n"
                "  elif \"X,=,2\"\n"
                "  end\n"
                "end\n",
                "a.crs:7:3: error: elif after else\n"},
        Refused{"end too many",
                "routine M\n"
                "end\n"
                "end\n",
                "a.crs:4:1: error: end without routine, if or repeat\n"},
        Refused{"repeat zero times",
                "routine M\n"
                "  repeat 0\n"
                "  end\n"
                "end\n",
                "a.crs:3:3: error: the repeat line is: repeat N (N from 1 to 32767)\n"},
        Refused{"words after return",
                "routine M\n"
                "  return now\n"
                "end\n",
                "a.crs:3:10: error: return takes nothing after it\n"},
        Refused{"call without a name",
                "routine M\n"
                "  call\n"
                "end\n",
                "a.crs:3:3: error: call takes one name: call ROUTINE\n"},
        Refused{"label with a statement",
                "routine M\n"
                "L1: CLRSCR \"7\"\n"
                "end\n",
                "a.crs:3:5: error: a label stands alone on its line\n"},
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
                "a.crs:7:1: error: duplicate label L1 in routine M (first at a.crs:5:1)\n"},
        Refused{"duplicate routine",
                "routine M\n"
                "end\n"
                "routine M\n"
                "end\n",
                "a.crs:4:1: error: duplicate routine M (first at a.crs:2:1)\n"},
        Refused{"missing end of if and routine",
                "routine M\n"
                "  DCLNUM \"0,99,X,N\"\n"
                "  DCLSTR \"9,S\"\n"
                "  if \"X,=,1\"\n",
                "a.crs:2:1: error: missing end of routine M\n"
                "a.crs:5:3: error: missing end of if\n"},
        Refused{"bad label name",
                "routine M\n"
                "1A:\n"
                "end\n",
                "a.crs:3:1: error: bad label name 1A\n"},
        Refused{"bad if keeps its end",
                "routine M\n"
                "  if X\n"
                "  end\n"
                "  if \"7\n"
                "  end\n"
                "end\n",
                "a.crs:3:3: error: missing argument text (in double quotes)\n"
                "a.crs:5:6: error: the argument text has no closing double quote\n"},
        Refused{"empty condition",
                "routine M\n"
                "  if \"\"\n"
                "  end\n"
                "end\n",
                "a.crs:3:7: warning: the condition is empty [-Wcondition]\n"
                "hint: a condition is LEFT,OPERATOR,RIGHT, for example X,=,1\n"}));

// What authors miss when the program runs: warnings the runtime's rules call for.
INSTANTIATE_TEST_SUITE_P(
    Warnings, RefusedSource,
    ::testing::Values(
        Refused{"a KEYTRAP that no path runs before its input statement",
                "routine M\n"
                "  DCLNUM \"0,9,X\"\n"
                "  call LAB\n"
                "  KEYTRAP \"F10,QUIT\"\n"
                "  call LAB\n"
                "  call OTHER\n"
                "end\n"
                "routine LAB\n"
                "  WAITKY \"0,X,Y\"\n"
                "end\n"
                "routine OTHER\n"
                "  KEYTRAP \"F4,QUIT\"\n"
                "  WAITKY \"0,X,Y\"\n"
                "end\n"
                "routine QUIT\n"
                "end\n",
                ""},
        Refused{"a KEYTRAP that runs only after its input statement",
                "routine M\n"
                "  DCLNUM \"0,9,X\"\n"
                "  call LAB\n"
                "  KEYTRAP \"F10,QUIT\"\n"
                "end\n"
                "routine LAB\n"
                "  WAITKY \"0,X,Y\"\n"
                "end\n"
                "routine NEVER\n"
                "  KEYTRAP \"F4,QUIT\"\n"
                "end\n"
                "routine LATER\n"
                "  INPKEY \"X,Y,7,0,U,Y\"\n"
                "end\n"
                "routine QUIT\n"
                "  call LATER\n"
                "end\n",
                "a.crs:5:3: warning: no path runs this KEYTRAP before the WAITKY at a.crs:8:3 that "
                "it binds F10 to QUIT for: there F10 is not trapped by it [-Wkeytrap]\n"
                "hint: run the KEYTRAP before the input statement, on every path to it\n"
                "a.crs:11:3: warning: no path runs this KEYTRAP before the INPKEY at a.crs:14:3 "
                "that it binds F4 to QUIT for: there F4 is not trapped by it [-Wkeytrap]\n"
                "hint: run the KEYTRAP before the input statement, on every path to it\n"
                "a.crs:14:11: warning: X is a numeric variable; field 0 (variable) takes a string "
                "one [-Wkind]\n"},
        Refused{"a KEYTRAP in a loop or before a jump back runs before the input",
                "routine M\n"
                "  DCLNUM \"0,9,X\"\n"
                "  repeat 2\n"
                "    WAITKY \"0,X,Y\"\n"
                "    KEYTRAP \"F10,M\"\n"
                "  end\n"
                "AGAIN:\n"
                "  WAITKY \"0,X,Y\"\n"
                "  KEYTRAP \"F4,M\"\n"
                "  IFGOTO \"AGAIN,X,=,1\"\n"
                "  WAITKY \"0,X,Y\"\n"
                "end\n",
                ""},
        Refused{"a SHOWTX count above 1 on a literal",
                "routine M\n"
                "  SHOWTX \"1,1,7,0,H,3,\"AB\"\"\n"
                "  SHOWTX \"1,1,7,0,H,20,\" \"\"\n"
                "  SHOWTX \"1,1,7,0,V,2,\"CD\"\"\n"
                "end\n",
                "a.crs:3:21: warning: count 3 shows the literal, then 2 more of its last character "
                "'B' [-Wrepeat-count]\n"
                "hint: a count of 1 shows the literal once\n"
                "a.crs:5:21: warning: count 2 shows the literal, then 1 more of its last character "
                "'D' [-Wrepeat-count]\n"
                "hint: a count of 1 shows the literal once\n"},
        Refused{
            "rows and columns off the screen of the mode",
            "routine M\n"
            "  SHOWTX \"25,79,7,0,H,1,\"A\"\"\n"
            "  WINDOW \"0,0,24,80,1\"\n"
            "  DRLINE \"0,639,200,0,1,0\"\n"
            "  SCREEN \"4\"\n"
            "  SHOWTX \"24,40,7,0,H,1,\"A\"\"\n"
            "  DRRECT \"199,320,0,319,1\"\n"
            "  GRFILL \"-1,0,1\"\n"
            "end\n",
            "a.crs:3:11: warning: text row 25 is off the screen (rows 0 to 24) [-Woff-screen]\n"
            "a.crs:4:18: warning: text column 80 is off the screen (columns 0 to 79) "
            "[-Woff-screen]\n"
            "a.crs:5:17: warning: dot row 200 is off the screen (rows 0 to 199) [-Woff-screen]\n"
            "a.crs:7:14: warning: text column 40 is off the screen of mode 4 (columns 0 to 39) "
            "[-Woff-screen]\n"
            "a.crs:8:15: warning: dot column 320 is off the screen of mode 4 (columns 0 to 319) "
            "[-Woff-screen]\n"
            "a.crs:9:11: warning: dot row -1 is off the screen of mode 4 (rows 0 to 199) "
            "[-Woff-screen]\n"},
        Refused{
            "a blank after a comma inside a field",
            "routine M\n"
            "  DCLNUM \"0,9,X\"\n"
            "  INCNUM \"X, X\"\n"
            "  SETNUM \"1,\tX\"\n"
            "  SHOWTX \"1,1,7,0,H,1,\"A, B\"\"\n"
            "end\n",
            "a.crs:4:13: warning: field 1 begins with ' ' after the comma; the blank is part of "
            "the field [-Wblank]\n"
            "a.crs:5:13: warning: field 1 begins with '\\t' after the comma; the blank is part "
            "of the field [-Wblank]\n"},
        Refused{
            "two names the same in their first 6 characters",
            "routine M\n"
            "  DCLNUM \"0,9,COUNT1,COUNTER,COUNTEX\"\n"
            "  INCNUM \"COUNTERS\"\n"
            "  INCNUM \"COUNTERS,COUNT1\"\n"
            "end\n",
            "a.crs:3:22: warning: variable name COUNTER has more than 6 characters; the program "
            "knows it as COUNTE [-Wname-length]\n"
            "a.crs:3:30: warning: variable COUNTEX is COUNTER (declared at a.crs:3:22) to the "
            "program: a name counts by its first 6 characters, COUNTE [-Wname-collision]\n"
            "a.crs:4:11: warning: variable COUNTERS is COUNTER (declared at a.crs:3:22) to the "
            "program: a name counts by its first 6 characters, COUNTE [-Wname-collision]\n"}));

// One mistake is one diagnostic: what follows it is read as it was meant.
INSTANTIATE_TEST_SUITE_P(
    NoCascades, RefusedSource,
    ::testing::Values(
        Refused{"upper-case ROUTINE, IF and END",
                "ROUTINE M\n"
                "  DCLNUM \"0,9,X\"\n"
                "  IF \"X,=,1\"\n"
                "    INCNUM \"X\"\n"
                "  END\n"
                "end\n",
                "a.crs:2:1: error: unknown statement ROUTINE\n"
                "hint: keywords are lower case: routine\n"
                "a.crs:4:3: error: unknown statement IF\n"
                "hint: keywords are lower case: if\n"
                "a.crs:6:3: error: unknown statement END\n"
                "hint: keywords are lower case: end\n"},
        Refused{"one end too many inside a routine",
                "routine M\n"
                "  DCLNUM \"0,9,X\"\n"
                "  if \"X,=,1\"\n"
                "    INCNUM \"X\"\n"
                "  end\n"
                "  end\n"
                "  INCNUM \"X\"\n"
                "L1:\n"
                "  goto L1\n"
                "end\n"
                "routine N\n"
                "end\n",
                "a.crs:7:3: error: end too many: it ends routine M, yet the routine's lines go on "
                "after it\n"},
        Refused{"lines outside a routine are reported once",
                "  CLRSCR \"0\"\n"
                "  CLRSCR \"1\"\n"
                "  if \"1,=,1\"\n"
                "routine M\n"
                "end\n",
                "a.crs:2:3: error: a statement outside a routine\n"},
        Refused{"a routine without its end is ended by the next routine",
                "routine M\n"
                "  call N\n"
                "routine N\n"
                "end\n",
                "a.crs:4:1: error: routine N inside routine M (missing end?)\n"},
        Refused{"a variable declared nowhere is reported where it is first used",
                "routine M\n"
                "  INCNUM \"TR10\"\n"
                "  INCNUM \"TR10,TR10\"\n"
                "end\n",
                "a.crs:3:11: warning: variable TR10 is declared nowhere in the program "
                "[-Wundeclared]\n"
                "hint: declare it with DCLNUM\n"}));

// These checks pass complete sources instead of using kHeader, because the program line is the
// very thing that varies. Each expects exactly one error, so a fault in that line must not set off
// others.
TEST(ProgramLine, IsRequiredFirstAndOnlyInTheFirstSource) {
  // The source is otherwise a correct routine. Only the absent program line is reported, not the
  // routine line standing in its place.
  EXPECT_EQ(errors_of({{"a.crs", "routine M\nend\n"}}), "a.crs:1:1: error: missing program line\n");
  // An empty source has no line to point at, yet the error still gets the place 1:1. The lack of a
  // routine is not reported on top of it, although a source with a good program line and no
  // routine does get that error, as the last check of this test shows.
  EXPECT_EQ(errors_of({{"a.crs", ""}}), "a.crs:1:1: error: missing program line\n");
  // A program line that is present but badly filled gets a different message from a missing one.
  // Here the symbol count 0 is refused, and the answer is the form of the whole line, without
  // saying which part was wrong.
  EXPECT_EQ(errors_of({{"a.crs", "program P symbols 0 strings 10\nroutine M\nend\n"}}),
            "a.crs:1:1: error: the program line is: program NAME symbols N strings M\n");
  EXPECT_EQ(errors_of({{"a.crs", "program P symbols 8 strings 10\nroutine M\nend\n"},
                       {"b.crs", "program Q symbols 8 strings 10\n"}}),
            "b.crs:1:1: error: the program line must be the first line of the first source\n");
  // The entry routine is looked for in the first source alone: routine M in b.crs does not make up
  // for its absence in a.crs. The order of the sources passed to the compiler therefore carries
  // meaning. With no routine to point at, the error falls on 1:1 of the first source.
  EXPECT_EQ(
      errors_of({{"a.crs", "program P symbols 8 strings 10\n"}, {"b.crs", "routine M\nend\n"}}),
      "a.crs:1:1: error: the first source has no routine (the entry)\n");
}

// Sources share one set of routine names but keep their own file names and line counts. Both
// checks use two files, so a diagnostic that lost track of its file or counted lines through from
// the first would show up.
TEST(AcrossSources, ErrorsNameTheirOwnFileAndRoutinesAreShared) {
  EXPECT_EQ(errors_of({{"main.crs", std::string(kHeader) + "routine M\n  call PRACT\nend\n"},
                       {"pract.crs", "# practice\nroutine PRACT\n  goto PRA010\nend\n"}}),
            "pract.crs:3:8: error: undefined label PRA010\n");
  // A routine does not run on into the next file.
  EXPECT_EQ(errors_of({{"main.crs", std::string(kHeader) + "routine M\n"},
                       {"pract.crs", "routine PRACT\nend\n"}}),
            "main.crs:2:1: error: missing end of routine M\n");
}

// The counterpart of the refused rows: one program that goes up to the limits and uses the block,
// jump and call forms together. It is compiled with warnings as errors, so anything added to the
// source must be free of warnings too, for example a label that no jump reaches or a name declared
// nowhere.
TEST(Accepted, TheLimitsThemselvesAndEveryConstruct) {
  // Thirteen characters: six fields, their six commas and the quote that opens the seventh. The
  // sixth field is the count, and 1 matters there, because a higher count on a literal draws the
  // repeat-count warning, which these options turn into an error.
  const std::string prefix = "1,1,1,1,H,1,\"";
  // Brings the argument text exactly to the limit. Of 149 characters the prefix takes 13 and the
  // closing quote 1, which leaves 135 letters. The length is worked out from kMaxArgText, so the
  // text follows the constant if it is changed.
  const std::string text149 =
      prefix + std::string(course::kMaxArgText - prefix.size() - 1, 'A') + "\"";
  // The size equals kMaxArgText by the way the text is built, so what this really holds fast is
  // the constant itself: it has to be 149, the number written out in the message of the row that
  // exceeds it. If it differs, the test stops here and does not compile the program.
  ASSERT_EQ(text149.size(), 149u);
  // The second SHOWTX literal lists 33 characters parted by commas; they count as one field, since
  // commas inside quotes do not separate, while splitting them would give 39 fields and break the
  // limit of 30. The IFGOTO has a label, 7 terms of 3 fields and 6 connectors, 28 fields in all.
  // F10 and F1 are the two ends of the range KEYTRAP takes. The goto jumps from one branch of the
  // if into another, which is allowed because INNER belongs to the same routine, and both F10RET
  // and TOP are used before they appear.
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
  // Strict options make this a test of silence and not just of success: with the defaults, a
  // warning about some construct would leave ok() true and could pass unseen.
  Compilation result = compile({{"a.crs", source}}, "", strict());
  // The full text is compared instead of a flag, so a failure prints the refused line with its
  // caret and shows which construct is to blame.
  EXPECT_EQ(result.error_text(), "");
  // No report is not yet a program: the generated C++ has to be there as well, since it stays
  // empty when a compile is refused.
  EXPECT_FALSE(result.cpp.empty());
}

// The report as coursec prints it: the source line, a caret line that keeps its tabs and counts a
// character of several bytes as one column, the hint.
TEST(Report, ShowsTheSourceLineWithACaretUnderThePlace) {
  // The SHOWTX line joins three things that can upset column counting: a leading tab, a character
  // of three UTF-8 bytes, and a CR LF line end. The next line holds a mistake that has a direct
  // replacement, so the report also has to show that form.
  const std::string source = std::string(kHeader) +
                             "routine M\n"
                             "\tSHOWTX \"1,1,1,1,H,1,\"\xE2\x96\xB2\",Y,QQ\"\r\n"
                             "  clrscr \"1\"\n"
                             "end\n";
  // The column 28 is counted in characters: the tab is 1, SHOWTX 2 to 7, the blank 8, the quote 9,
  // six fields with their commas 10 to 21, the quoted triangle 22 to 24, then a comma, Y, a comma,
  // and QQ at 28. Counted in bytes it would be 30. The caret line repeats the tab and adds 26
  // blanks, so it lines up at any tab width, and the marks are as wide as the word they are under.
  // The carriage return must not appear in the quoted line.
  EXPECT_EQ(compile({{"a.crs", source}}).error_text(),
            "a.crs:3:28: warning: SHOWTX has 9 fields; it takes at most 8 [-Wfields]\n"
            "\tSHOWTX \"1,1,1,1,H,1,\"\xE2\x96\xB2\",Y,QQ\"\n"
            "\t                          ^~\n"
            "a.crs:4:3: error: unknown keyword clrscr\n"
            "  clrscr \"1\"\n"
            "  ^~~~~~\n"
            "  CLRSCR\n"
            "hint: statement names are upper case: CLRSCR\n");
}

// Warnings leave the program good; -Werror makes them all errors, -Werror=CATEGORY the ones of a
// category, and -Wno-CATEGORY leaves a category out, each with the same text.
TEST(Warnings, CountAsErrorsOrAreLeftOutByCategory) {
  const std::string source =
      std::string(kHeader) + "routine M\n  DCLNUM \"0,9,X,X\"\nSPARE:\nend\n";
  // Kept apart from the other expected text, newline included, so that the two can be joined,
  // converted singly or left out to build the report each setting should give.
  const std::string declared_twice =
      "a.crs:3:17: warning: variable X is declared twice (first at a.crs:3:15); the program finds "
      "the first [-Wdeclaration]\n";
  // The hint belongs to this diagnostic. When its category is silenced the hint must go with it,
  // and when it becomes an error the hint comes along.
  const std::string unused_label =
      "a.crs:4:1: warning: no jump reaches label SPARE [-Wunused-label]\n"
      "hint: a label is only for goto, IFGOTO and ONGOTO; a comment marks a place\n";
  // The baseline with default options: both warnings are reported, yet the compile succeeds and
  // yields generated code.
  Compilation lenient = compile({{"a.crs", source}});
  EXPECT_TRUE(lenient.ok());
  EXPECT_FALSE(lenient.cpp.empty());
  EXPECT_EQ(lenient.brief_text(), declared_twice + unused_label);
  // Errors and warnings are counted separately, and a count of zero is still written out, with the
  // plural.
  EXPECT_EQ(lenient.errors.summary(), "0 errors, 2 warnings");

  // The blanket switch, without naming a category. Both diagnostics must change kind, in the same
  // order and with the same places.
  Compilation all = compile({{"a.crs", source}}, "", strict());
  EXPECT_FALSE(all.ok());
  // A refusal caused by warnings alone withholds the generated code just as a real error does, so
  // a caller cannot go on to build from it by mistake.
  EXPECT_TRUE(all.cpp.empty());
  // as_errors turns the expected warning text into the form it has under the switch, so the
  // wording is written only once in this test.
  EXPECT_EQ(all.brief_text(), as_errors(declared_twice + unused_label));
  EXPECT_EQ(all.errors.summary(), "2 errors, 0 warnings");

  // Starts from fresh options, not from strict(), because the blanket switch would turn the other
  // category into an error too.
  CheckOptions one;
  // Categories are named as they stand in the brackets of a message but without the -W in front.
  one.warnings.errors = {"declaration"};
  Compilation some = compile({{"a.crs", source}}, "", one);
  // One warning raised to an error is enough to refuse the program, even though the other is still
  // just a warning.
  EXPECT_FALSE(some.ok());
  // Only the first part is converted. The unused label keeps the word "warning" and its place
  // after the other diagnostic, so errors are not moved to the front of the report.
  EXPECT_EQ(some.brief_text(), as_errors(declared_twice) + unused_label);
  // A count of one takes the singular, in contrast to the "0 errors" and "2 errors" above.
  EXPECT_EQ(some.errors.summary(), "1 error, 1 warning");

  // Silencing is a separate list from the one that raises warnings to errors, and here it is the
  // only setting changed.
  CheckOptions quiet;
  quiet.warnings.silenced = {"unused-label"};
  Compilation fewer = compile({{"a.crs", source}}, "", quiet);
  // The remaining warning does not stop the compile, so leaving out a category has no effect on
  // how the others count.
  EXPECT_TRUE(fewer.ok());
  // The silenced warning vanishes completely, hint line included, while the duplicate declaration
  // is reported exactly as before.
  EXPECT_EQ(fewer.brief_text(), declared_twice);
}

// With the program's frame sources, a frame number written in digits must be one of theirs:
// frame items of SHOWTX, WINTXT and GETTXT, and the frame part of a frame field.
TEST(Frames, NumbersThatNoFrameSourceDefinesAreErrors) {
  // The options are filled by position: the first member takes the frame sources, each a name with
  // its text, and the second is left at its defaults. Together the two files define the frames
  // 371, 372 and 5. Splitting them over two files shows that a frame may come from either one.
  const CheckOptions frames{
      {{"a.frames", "%end `\n%frame 371\nMENU\n%frame 372\n@A@\n"}, {"b.frames", "%frame 5\nX\n"}},
      {}};
  // Known and unknown numbers alternate, so the silent lines count as much as the reported ones.
  // F1 is a declared numeric variable, whose value is not known at compile time, and passes. 0005
  // passes as frame 5, so numbers are compared by value and not by spelling. In [X]373 only the
  // 373 after the bracket is looked up. The WINTXT line holds two frame items, the defined 371 and
  // an undefined 6 in its last field.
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
  // With these options an undefined frame is a warning in the category frame, so the program would
  // still compile. The column is that of the frame number itself: in S,[X]373 the text begins at
  // 11, the bracket opens at 13, and 373 starts at 16.
  EXPECT_EQ(errors_of({{"a.crs", kHeader + body}}, frames),
            "a.crs:6:25: warning: frame 370 is defined by no frame source of the program; the "
            "run reports ERROR, FRAME 370 NOT FOUND [-Wframe]\n"
            "a.crs:9:16: warning: frame 373 is defined by no frame source of the program; the "
            "run reports ERROR, FRAME 373 NOT FOUND [-Wframe]\n"
            "a.crs:11:26: warning: frame 6 is defined by no frame source of the program; the "
            "run reports ERROR, FRAME 6 NOT FOUND [-Wframe]\n");
  // Without frame sources nothing is known of the frames.
  EXPECT_EQ(errors_of({{"a.crs", kHeader + body}}), "");
  // An error in a frame source is reported at its own file and line.
  const std::string errors =
      errors_of({{"a.crs", kHeader + body}}, {{{"c.frames", "%frame 1\nA\n%frame 1\n"}}, {}});
  EXPECT_NE(errors.find("\nc.frames:3:8: error: frame 1 appears twice"), std::string::npos)
      << errors;
}

}  // namespace
// Blocks nested deeper than the compiler takes are one error at the line that goes too deep, not
// a crash, however deep they go; 100 levels compile.
TEST(Nesting, DeepBlocksAreRefusedAtTheirLine) {
  // Stands outside the unnamed namespace but inside coursec, so errors_of and kHeader are still in
  // reach. The table pairs each kind of block with a depth exactly at the limit and one far beyond
  // it.
  struct Case {
    // The number of blocks opened one inside the other, not counting the routine around them. 100
    // is the greatest depth accepted.
    int depth;
    // The line that opens a block, written without indent, which is why the expected column is 1.
    const char* open;
    std::string errors;
  } cases[] = {
      {100, "if \"X,=,1\"", ""},
      {100, "repeat 2", ""},
      {20000, "if \"X,=,1\"", "a.crs:104:1: error: if and repeat blocks nest more than 100 deep\n"},
      {20000, "repeat 2", "a.crs:104:1: error: if and repeat blocks nest more than 100 deep\n"},
  };
  for (const Case& c : cases) {
    // All four cases fail at the same assertion, and this adds the depth and the opening line to
    // the message to tell them apart.
    SCOPED_TRACE(std::to_string(c.depth) + " " + c.open);
    // X has to be declared because the conditions and the INCNUM use it; otherwise an undeclared
    // warning would join the expected text.
    std::string body = "routine M\n  DCLNUM \"0,9,X\"\n";
    // One block per line, so the line number in the error gives the depth at which the compiler
    // stopped accepting.
    for (int i = 0; i < c.depth; ++i) body += std::string(c.open) + "\n";
    body += "INCNUM \"X\"\n";
    // As many ends as blocks, also for those past the limit. The source is balanced, so the
    // refused blocks must not leave their ends behind to be reported as surplus.
    for (int i = 0; i < c.depth; ++i) body += "end\n";
    // Closes the routine itself, after all the blocks inside it.
    body += "end\n";
    // The comparison covers the whole report: 19900 blocks lie beyond the limit at depth 20000,
    // yet a single error is allowed, and at depth 100 none.
    EXPECT_EQ(errors_of(body), c.errors);
  }
}

}  // namespace coursec
