// The statement table: one lookup for every statement, forms chosen by field 0, fields read by
// their names, and examples that the course's content really writes.
#include "runtime/statement_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/text.h"

namespace {

namespace fields = course::fields;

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

// A field's name reads the field it means, in the argument text the content writes, in each form
// and in every repeat of a group.
TEST(StatementTable, AFieldsNameReadsTheFieldItMeans) {
  struct Case {
    const char* statement;
    const char* first;  // field 0, which chooses the form
    int index;
    const char* meaning;
    const char* text;  // in the statement's example
  };
  const Case cases[] = {
      {"INPKEY", "", fields::INPKEY::letter_case, "case (U upper, L lower, N as typed)", "U"},
      {"INPKEY", "", fields::INPKEY::trap, "trap flag", "Y"},
      {"CHOOSE", "1", fields::CHOOSE::variable, "variable", "OPT"},
      {"CHOOSE", "1", fields::CHOOSE::trap, "trap flag", "N"},
      {"CHOOSE", "1", fields::CHOOSE::Number::high, "high", "5"},
      {"CHOOSE", "0", fields::CHOOSE::Key::highest, "highest key", nullptr},
      {"NUMTAB", "G", fields::NUMTAB::Get::variable, "variable", "MAX"},
      {"NUMTAB", "I", fields::NUMTAB::Fill::value, "value", nullptr},
      {"DOSCMD", "SYSINT", fields::DOSCMD::Interrupt::dx_after, "DX after", nullptr},
      {"IFGOTO", "", fields::IFGOTO::relation, "operator", ">="},
      {"IFGOTO", "", fields::IFGOTO::group::at(0, fields::IFGOTO::group::connector), "connector",
       "&"},
      {"IFGOTO", "", fields::IFGOTO::group::at(0, fields::IFGOTO::group::right), "right operand",
       "\"E\""},
      {"IFGOTO", "", fields::IFGOTO::group::at(1, fields::IFGOTO::group::relation), "operator",
       nullptr},
      {"DCLNUM", "", fields::DCLNUM::group::at(2, fields::DCLNUM::group::name), "name", "SW3"},
      {"WINTXT", "", fields::WINTXT::group::at(0, fields::WINTXT::group::item), "item", "373"},
      {"KEYTRAP", "", fields::KEYTRAP::routine, "routine", "F10RET"},
  };
  for (const Case& c : cases) {
    const course::StatementInfo& info = *course::find_statement(c.statement);
    const course::StatementForm& form = *course::form_for(info, c.first);
    // Past the fixed fields, a field is the group member at its place in the group.
    const auto k = static_cast<std::size_t>(c.index);
    std::size_t member = k;
    if (const auto fixed = static_cast<std::size_t>(form.repeat_from); form.repeat_from >= 0)
      member = k < fixed ? k : fixed + (k - fixed) % (form.fields.size() - fixed);
    ASSERT_LT(member, form.fields.size()) << c.statement << " " << c.index;
    EXPECT_STREQ(form.fields[member].meaning, c.meaning) << c.statement << " " << c.index;
    if (!c.text) continue;
    const std::vector<std::string> example = coursec::split_fields(info.example);
    ASSERT_LT(k, example.size()) << c.statement << " " << c.index;
    EXPECT_EQ(example[k], c.text) << c.statement << " " << c.index;
  }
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
