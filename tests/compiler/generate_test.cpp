// The C++ that coursec generates, as far as others rely on it: the entry the host's loader or the
// build links, and source file names that stay inside the C++ texts that carry them. What the
// generated code does is tested by running it (behaviour/).
#include <gtest/gtest.h>

#include <string>

#include "compiler/compile.h"

namespace coursec {
namespace {

// A task the build links names its entry function; a course program file's module has the two C
// symbols the loader looks up (host/program_file.h).
TEST(Generated, EntryIsATaskFunctionOrTheModuleSymbols) {
  const std::string source = "program VEKTOR symbols 10 strings 10\nroutine FIRST\nend\n";
  struct Case {
    std::string entry;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"",
       {"extern \"C\" const char course_program_name[] = \"VEKTOR\";",
        "extern \"C\" int course_program_entry(pc::Machine& machine, "
        "const std::vector<std::string>& args) {"},
       {"main(", "tutor_task"}},
      {"tutor_task",
       {"int tutor_task(pc::Machine& machine, const std::vector<std::string>& args) {"},
       {"main(", "extern \"C\"", "course_program_"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("entry \"" + c.entry + "\"");
    Compilation result = compile({{"a.crs", source}}, c.entry);
    ASSERT_TRUE(result.ok()) << result.error_text();
    for (const auto& part : c.present) EXPECT_NE(result.cpp.find(part), std::string::npos) << part;
    for (const auto& part : c.absent) EXPECT_EQ(result.cpp.find(part), std::string::npos) << part;
  }
}

// A file name with line breaks and quotes never ends the comment or the literal it is written in:
// no line of the C++ begins with what follows a line break in the name.
TEST(Generated, FileNamesCannotEndTheirCommentOrLiteral) {
  const std::string name = "a\nint x;\r\"y\\\".crs";
  Compilation result = compile(
      {{name,
        "program P symbols 5 strings 5\nroutine M\n  DCLNUM \"0,9,X\"\n  SETNUM \"1,X\"\nend\n"}});
  ASSERT_TRUE(result.ok()) << result.error_text();
  for (const char* escaped : {"\nint x;", "\n\"y", "\r"})
    EXPECT_EQ(result.cpp.find(escaped), std::string::npos) << escaped << "\n" << result.cpp;
}

}  // namespace
}  // namespace coursec
