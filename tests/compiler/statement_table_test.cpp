// The statement table: one lookup for every statement, forms chosen by field 0, and examples
// that the course's content really writes.
#include "runtime/statement_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

TEST(StatementTable, FindsEveryStatementByItsExactName) {
  for (const course::StatementInfo& info : course::kStatements) {
    EXPECT_EQ(course::find_statement(info.name), &info) << info.name;
    EXPECT_FALSE(info.forms.empty()) << info.name;
  }
  EXPECT_EQ(course::find_statement("showtx"), nullptr);
  EXPECT_EQ(course::find_statement("SHOWT"), nullptr);
  EXPECT_EQ(course::find_statement(""), nullptr);
  EXPECT_EQ(course::find_statement("ONCALL")->kind, course::StatementKind::CallSelection);
  EXPECT_EQ(course::find_statement("ONGOTO")->kind, course::StatementKind::JumpSelection);
}

TEST(StatementTable, ChoosesTheFormByFieldZero) {
  const course::StatementInfo& numtab = *course::find_statement("NUMTAB");
  EXPECT_EQ(course::form_for(numtab, "G")->fields.back().role, course::FieldRole::NumericTarget);
  EXPECT_EQ(course::form_for(numtab, "P")->fields.size(), 3u);
  EXPECT_EQ(course::form_for(numtab, "I")->fields.size(), 4u);
  EXPECT_EQ(course::form_for(numtab, "Q"), nullptr);
  const course::StatementInfo& doscmd = *course::find_statement("DOSCMD");
  EXPECT_EQ(course::form_for(doscmd, "SYSINT")->fields.size(), 10u);
  EXPECT_EQ(course::form_for(doscmd, "SYSINTX")->fields.size(), 1u);
  const course::StatementInfo& choose = *course::find_statement("CHOOSE");
  EXPECT_EQ(course::form_for(choose, "0")->fields[1].role, course::FieldRole::Character);
  EXPECT_EQ(course::form_for(choose, "1")->fields[1].role, course::FieldRole::Number);
}

// The reference shows each statement with an example from the content: it must be there.
TEST(StatementTable, ExamplesAreWrittenByTheCoursesContent) {
  std::string content;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(CONTENT_DIR)) {
    if (entry.path().extension() != ".crs") continue;
    std::ifstream in(entry.path());
    std::ostringstream text;
    text << in.rdbuf();
    content += text.str();
  }
  ASSERT_FALSE(content.empty());
  for (const course::StatementInfo& info : course::kStatements) {
    const std::string line = std::string(info.name) + " \"" + info.example + "\"\n";
    EXPECT_EQ(content.find(line) != std::string::npos, info.in_content) << line;
  }
}

}  // namespace
