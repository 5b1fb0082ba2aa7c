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

// Every form of every statement is the one its own selector chooses (no earlier form takes it
// away), a first-character selector with text after it too, a whole-field selector only alone;
// any other field 0 takes the form without a selector, or none when there is no such form.
TEST(StatementTable, EveryFormIsChosenByItsOwnSelector) {
  for (const course::StatementInfo& info : course::kStatements) {
    const course::StatementForm* fallback = nullptr;
    for (const course::StatementForm& form : info.forms) {
      if (!form.selector) {
        fallback = &form;
        continue;
      }
      const std::string selector = form.selector;
      EXPECT_EQ(course::form_for(info, selector), &form) << info.name << " " << selector;
      if (form.whole_selector) {
        EXPECT_NE(course::form_for(info, selector + "~"), &form) << info.name << " " << selector;
      } else {
        EXPECT_EQ(course::form_for(info, selector + "~"), &form) << info.name << " " << selector;
      }
    }
    EXPECT_EQ(course::form_for(info, "~"), fallback) << info.name;
  }
}

// Field 0 also decides which fields follow: the forms the content uses differ where it relies on
// them (NUMTAB's target, CHOOSE's second field).
TEST(StatementTable, TheChosenFormDecidesTheFieldsThatFollow) {
  const course::StatementInfo& numtab = *course::find_statement("NUMTAB");
  EXPECT_EQ(course::form_for(numtab, "G")->fields.back().role, course::FieldRole::NumericTarget);
  EXPECT_EQ(course::form_for(numtab, "Q"), nullptr);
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
