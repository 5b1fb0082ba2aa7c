// The C++ that coursec generates: dispatch after input, else-if chains, counted loops, calls.
#include <gtest/gtest.h>

#include <string>

#include "compiler/compile.h"

namespace coursec {
namespace {

// The variables of every program here, declared in a routine of their own so that the routines
// under test show only their own steps.
const char* kDeclarations =
    "routine DECLARE\n"
    "  DCLNUM \"-99,999,X,OPT,F10SW,RETFLG,INTANS,F1,K,LEN\"\n"
    "  DCLSTR \"2,U,ANS,S,FLAG\"\n"
    "end\n";

std::string cpp_of(std::vector<SourceFile> sources) {
  sources.back().text += kDeclarations;
  Compilation result = compile(sources);
  EXPECT_TRUE(result.ok()) << result.error_text();
  return result.cpp;
}

std::string cpp_of(const std::string& source) { return cpp_of({{"a.crs", source}}); }

// The text of the function generated for `routine`.
std::string function_of(const std::string& cpp, const std::string& routine) {
  auto start = cpp.find("void r_" + routine + "() {");
  EXPECT_NE(start, std::string::npos) << routine;
  if (start == std::string::npos) return {};
  return cpp.substr(start, cpp.find("\n}\n", start) + 3 - start);
}

// Each of `parts` occurs in `text`, in this order.
::testing::AssertionResult in_order(const std::string& text,
                                    const std::vector<std::string>& parts) {
  std::size_t at = 0;
  for (const auto& part : parts) {
    auto found = text.find(part, at);
    if (found == std::string::npos)
      return ::testing::AssertionFailure() << "missing (in order): " << part << "\nin:\n" << text;
    at = found + part.size();
  }
  return ::testing::AssertionSuccess();
}

const char* kMain =
    "program TUTOR symbols 80 strings 400\n"
    "routine VEKMN\n"
    "VEK005:\n"
    "  CHOOSE \"1,1,5,OPT,Y,4,7,N\"\n"
    "  KEYTRAP \"F10,F10RET\"\n"
    "  ONCALL \"OPT,PRACT,MLALL\"\n"
    "  WAITKY \"0,X,Y\"\n"
    "  WAITKY \"0,X\"\n"
    "  goto VEK005\n"
    "end\n"
    "routine F10RET\n"
    "  SETNUM \"1,F10SW\"\n"
    "end\n";
const char* kPract =
    "routine PRACT\n"
    "  KEYTRAP \"F4,SETRET\"\n"
    "  INPKEY \"U,Y,7,0,U,Y\"\n"
    "  INPKEY \"ANS,Y,14,0,U,N\"\n"
    "end\n"
    "routine SETRET\n"
    "  SETNUM \"1,RETFLG\"\n"
    "  WAITKY \"0,X,Y\"\n"
    "end\n";
const char* kLabs =
    "routine MLALL\n"
    "  KEYTRAP \"F4,HITF4\"\n"
    "  INPNUM \"X,Y,3,0,23,0,1,Y\"\n"
    "  INPNUM \"X,Y,2,0,23,0,1,N\"\n"
    "  INPSTR \"S,Y,3,0,U,23,0,1,Y\"\n"
    "  WAITKY \"6,X,Y\"\n"
    "  TIMEKY \"X,4,LEN\"\n"
    "end\n"
    "routine HITF4\n"
    "  SETSTR \"FLAG,\"Y\"\"\n"
    "end\n";

TEST(Dispatch, FollowsTheLastKeytrapOfEachKeyInSourceOrder) {
  std::string cpp = cpp_of({{"main.crs", kMain}, {"pract.crs", kPract}, {"labs.crs", kLabs}});
  // CHOOSE before any KEYTRAP, with its flag "N": no dispatch.
  EXPECT_TRUE(in_order(function_of(cpp, "VEKMN"),
                       {"course::CHOOSE();", "course::KEYTRAP(10);",
                        "switch (course::WAITKY()) {\n    case -10: r_F10RET(); break;\n  }",
                        "course::setargs(\"0,X\");\n  course::WAITKY();"}));
  EXPECT_TRUE(in_order(function_of(cpp, "PRACT"),
                       {"course::KEYTRAP(4);", "switch (course::INPKEY()) {",
                        "case -4: r_SETRET(); break;", "case -10: r_F10RET(); break;", "}",
                        "course::setargs(\"ANS,Y,14,0,U,N\");\n  course::INPKEY();"}));
  // SETRET comes after PRACT's KEYTRAP in the sources, so F4 is SETRET's own routine there.
  EXPECT_NE(function_of(cpp, "SETRET").find("case -4: r_SETRET(); break;"), std::string::npos);
  std::string labs = function_of(cpp, "MLALL");
  EXPECT_TRUE(in_order(
      labs,
      {"switch (course::INPNUM()) {", "case -4: r_HITF4(); break;", "case -10: r_F10RET(); break;",
       "course::setargs(\"X,Y,2,0,23,0,1,N\");\n  course::INPNUM();", "switch (course::INPSTR()) {",
       "case -4: r_HITF4(); break;", "switch (course::WAITKY()) {", "case -4: r_HITF4(); break;",
       "course::TIMEKY();"}));
  EXPECT_EQ(labs.find("SETRET"), std::string::npos);
}

TEST(Dispatch, IsDecidedByPositionInTheSourcesNotByRunOrder) {
  // The routine written first is called after the KEYTRAP, yet its wait has no binding.
  std::string cpp = cpp_of(
      "program P symbols 20 strings 40\n"
      "routine M\n  call BIND\n  call ASK\nend\n"
      "routine ASK\n  WAITKY \"0,X,Y\"\nend\n"
      "routine BIND\n  KEYTRAP \"F2,HELP\"\n  WAITKY \"0,X,Y\"\nend\n"
      "routine HELP\nend\n");
  EXPECT_TRUE(
      in_order(function_of(cpp, "ASK"), {"course::setargs(\"0,X,Y\");\n  course::WAITKY();"}));
  EXPECT_TRUE(
      in_order(function_of(cpp, "BIND"), {"switch (course::WAITKY()) {", "case -2: r_HELP();"}));
}

TEST(Dispatch, NeedsATrapFlagThatStartsWithY) {
  std::string cpp = cpp_of(
      "program P symbols 20 strings 40\n"
      "routine M\n  KEYTRAP \"F3,H\"\n  WAITKY \"0,X,YES\"\n"
      "  WAITKY \"0,X,N,K\"\n  CHOOSE \"1,1,5,OPT,Y,4,7,Y\"\nend\n"
      "routine H\nend\n");
  std::string m = function_of(cpp, "M");
  EXPECT_TRUE(in_order(m, {"switch (course::WAITKY()) {\n    case -3: r_H(); break;\n  }",
                           "\"0,X,N,K\");\n  course::WAITKY();", "switch (course::CHOOSE()) {"}));
}

TEST(Generated, ChainsElseIfTestsThroughCondition) {
  std::string cpp = cpp_of(
      "program P symbols 20 strings 40\n"
      "routine ANSNUM\n"
      "  if \"U,=,\"A\"\"\n    SETNUM \"1,INTANS\"\n"
      "  elif \"U,=,\"B\"\"\n    SETNUM \"2,INTANS\"\n"
      "  elif \"U,=,\"C\"\"\n    SETNUM \"3,INTANS\"\n"
      "  else\n    beep\n  end\n"
      "  if \"X,!=,0\"\n  end\n"
      "end\n");
  EXPECT_TRUE(in_order(function_of(cpp, "ANSNUM"),
                       {"course::setargs(\"U,=,\\\"A\\\"\");\n  if (course::IFGOTO(false)) {",
                        "course::setargs(\"1,INTANS\");\n    course::SETNUM();",
                        "} else if (course::condition(\"U,=,\\\"B\\\"\")) {", "\"2,INTANS\"",
                        "} else if (course::condition(\"U,=,\\\"C\\\"\")) {", "\"3,INTANS\"",
                        "} else {\n    course::error_beep();\n  }",
                        "course::setargs(\"X,!=,0\");\n  if (course::IFGOTO(false)) {\n  }"}));
}

TEST(Generated, CountedLoopsKeepTheirCountersAtTheTopOfTheRoutine) {
  std::string cpp = cpp_of(
      "program P symbols 20 strings 40\n"
      "routine M\nTOP:\n  repeat 6\n    INCNUM \"F1\"\n    repeat 9\n      beep\n    end\n  end\n"
      "  repeat 10\n    goto TOP\n  end\nend\n");
  EXPECT_TRUE(in_order(function_of(cpp, "M"),
                       {"void r_M() {\n  course::RoutineDepth routine_depth;\n  int loop_1 = 0;\n  "
                        "int loop_2 = 0;\n  int loop_3 = 0;\n",
                        "l_TOP:;", "for (loop_1 = 0; loop_1 < 6; ++loop_1) {",
                        "for (loop_2 = 0; loop_2 < 9; ++loop_2) {", "course::error_beep();",
                        "for (loop_3 = 0; loop_3 < 10; ++loop_3) {\n    goto l_TOP;"}));
}

TEST(Generated, StatementsOfEveryKind) {
  std::string cpp = cpp_of(
      "program TUTOR symbols 80 strings 400\n"
      "routine VEKMN\n"
      "  DCLSTR \"30,S1,S2\"\n  DCLNUM \"-99,700,OPT\"\n"
      "VEK010:\n"
      "  IFGOTO \"VEK010,OPT,>,2\"\n  RANDOM \"X,1,9\"\n  DRLINE \"184,125,184,140,3,0\"\n"
      "  ONGOTO \"X,VEK010,VEK020\"\n  ONCALL \"OPT,SUB\"\n  CURSOR \"1\"\n"
      "  SHOWTX \"1,34,4,7,H,1,\"\xE2\x96\xB2\x31\"\"\n"
      "VEK020:\n  call SUB\n  ENDRUN \"OPT\"\nend\n"
      "routine SUB\n  return\nend\n");
  EXPECT_TRUE(in_order(cpp, {"void r_VEKMN();\nvoid r_SUB();\n"}));
  EXPECT_TRUE(
      in_order(function_of(cpp, "VEKMN"),
               {"course::DCLSTR(80, 400);", "course::DCLNUM(80);", "l_VEK010:;",
                "course::setargs(\"VEK010,OPT,>,2\");\n  if (course::IFGOTO(true)) goto l_VEK010;",
                "course::inline_RANDOM();", "course::inline_DRLINE();",
                "switch (course::ONGOTO_value()) {\n    case 1: goto l_VEK010;\n    case 2: goto "
                "l_VEK020;\n  }",
                "switch (course::ONCALL_value()) {\n    case 1: r_SUB(); break;\n  }",
                "course::inline_CURSOR();", "course::setargs(\"1,34,4,7,H,1,\\\"\\0361\\\"\");",
                "l_VEK020:;\n  r_SUB();", "course::setargs(\"OPT\");\n  course::inline_ENDRUN();",
                // falling off the end of the entry routine
                "course::setargs(\"0\");\n  course::inline_ENDRUN();\n}"}));
  EXPECT_EQ(function_of(cpp, "SUB"),
            "void r_SUB() {\n  course::RoutineDepth routine_depth;\n  return;\n}\n");
}

// A task the build links names its entry function; a course program file's module has the two C
// symbols the loader looks up. Either way the entry routine runs through run_program.
TEST(Generated, EntryIsATaskFunctionOrTheModuleSymbols) {
  const std::string source = "program VEKTOR symbols 20 strings 40\nroutine FIRST\nend\n";
  struct Case {
    std::string entry;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const std::string call = "  return course::run_program(machine, args, &r_FIRST);\n}\n";
  const Case cases[] = {
      {"",
       {"}  // namespace\n\nextern \"C\" const char course_program_name[] = \"VEKTOR\";\n",
        "extern \"C\" int course_program_entry(pc::Machine& machine, "
        "const std::vector<std::string>& args) {\n" +
            call},
       {"main(", "tutor_task"}},
      {"tutor_task",
       {"}  // namespace\n\nint tutor_task(pc::Machine& machine, "
        "const std::vector<std::string>& args) {\n" +
        call},
       {"main(", "extern \"C\"", "course_program_"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("entry \"" + c.entry + "\"");
    Compilation result = compile({{"a.crs", source}}, c.entry);
    ASSERT_TRUE(result.ok()) << result.error_text();
    EXPECT_TRUE(in_order(result.cpp, {"#include \"pc/pc.h\"\n#include \"runtime/runtime.h\"\n"}));
    EXPECT_TRUE(in_order(result.cpp, c.present));
    EXPECT_TRUE(result.cpp.ends_with(c.present.back())) << result.cpp;
    for (const auto& part : c.absent) EXPECT_EQ(result.cpp.find(part), std::string::npos) << part;
  }
}

// Only labels that a jump names are written: an unused label is a warning of the C++ compiler.
TEST(Generated, WritesOnlyTheLabelsThatJumpsName) {
  std::string cpp = cpp_of(
      "program P symbols 20 strings 40\n"
      "routine M\nSPARE:\nBYGOTO:\nBYIF:\nBYON:\nBYONTOO:\n"
      "  IFGOTO \"BYIF,X,=,1\"\n  ONGOTO \"X,BYON,BYONTOO\"\n  goto BYGOTO\nend\n"
      "routine SUB\nSPARE:\nend\n");
  std::string m = function_of(cpp, "M");
  EXPECT_TRUE(in_order(m, {"l_BYGOTO:;", "l_BYIF:;", "l_BYON:;", "l_BYONTOO:;"}));
  EXPECT_EQ(m.find("l_SPARE"), std::string::npos) << m;
  EXPECT_EQ(function_of(cpp, "SUB"), "void r_SUB() {\n  course::RoutineDepth routine_depth;\n}\n");
}

TEST(Generated, ContentNamesNeverMeetCppOrRuntimeNames) {
  std::string cpp = cpp_of(
      "program P symbols 20 strings 40\n"
      "routine main\n  call int\n  call setargs\nend\n"
      "routine int\nreturn:\n  goto return\nend\nroutine setargs\nend\n");
  EXPECT_TRUE(in_order(
      cpp, {"void r_main() {\n  course::RoutineDepth routine_depth;\n  r_int();\n  r_setargs();",
            "void r_int() {\n  course::RoutineDepth routine_depth;\n  l_return:;\n  goto l_return;",
            "run_program(machine, args, &r_main)"}));
}

TEST(Generated, FileNamesInCommentsCannotEndTheComment) {
  std::string cpp =
      cpp_of({{"a\nint x;\r.crs", "program P symbols 20 strings 40\nroutine M\nend\n"}});
  EXPECT_TRUE(in_order(cpp, {"// Generated by coursec: program P from a?int x;?.crs\n",
                             "// a?int x;?.crs:2\nvoid r_M() {"}));
}

}  // namespace
}  // namespace coursec
