// The statement reference, docs/statements.md, written from the statement table.
//   statements_md FILE
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/diagnostics.h"
#include "docs/statement_reference.h"

namespace {

using course::FieldRole;
using statement_reference::allowed;
using statement_reference::role_name;
using statement_reference::role_values;

std::string lower_case(const char* text) {
  std::string s = text;
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A table cell: a bar would end it.
std::string cell(const std::string& text) {
  std::string s;
  for (char c : text) s += c == '|' ? std::string("\\|") : std::string(1, c);
  return s;
}

std::string capitalised(const char* text) {
  std::string s = text;
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

void write_form(std::ostream& out, const course::StatementInfo& info,
                const course::StatementForm& form) {
  if (form.selector) {
    out << "\nField 0 " << (form.whole_selector ? "is `" : "begins with `") << form.selector
        << "`:\n";
  } else if (info.forms.size() > 1) {
    out << "\nAny other field 0:\n";
  }
  out << "\n| field | role | meaning | allowed |\n|---|---|---|---|\n";
  for (std::size_t k = 0; k < form.fields.size(); ++k) {
    const course::FieldInfo& field = form.fields[k];
    out << "| " << k << (field.optional ? " (optional)" : "") << " | " << role_name(field.role)
        << " | " << cell(field.meaning) << " | " << cell(allowed(field))
        << (field.otherwise ? cell(std::string("; any other: ") + field.otherwise) : "") << " |\n";
  }
  if (form.repeat_from >= 0) {
    const std::size_t group = form.fields.size() - static_cast<std::size_t>(form.repeat_from);
    out << (group > 1 ? "\nFields " : "\nField ") << form.repeat_from
        << (group > 1 ? " to " + std::to_string(form.fields.size() - 1) + " repeat as a group, "
                      : " repeats, ")
        << (form.min_repeats ? "at least once" : "any number of times") << ", up to the "
        << course::kMaxFields << " fields of an argument text.\n";
  }
}

// coursec's diagnostics by category: the warnings (the runtime has a rule, the program is
// built) and the errors (no program can be made).
void write_diagnostics(std::ostream& out) {
  out << "\n## Warnings and errors\n\n"
         "`coursec` reports an **error** where no program can be made, and a **warning**, named "
         "by its category, where the runtime has a rule for what the source says: the program "
         "is built and does what that rule says. `-Werror` makes every warning an error, "
         "`-Werror=CATEGORY` the warnings of one category, `-Wno-CATEGORY` leaves them out; "
         "the course's own programs are built with `-Werror`.\n\n"
         "| warning | what it reports |\n|---|---|\n";
  for (const std::string& category : coursec::warning_categories()) {
    std::string texts;
    for (const coursec::DiagnosticKind& kind : coursec::diagnostic_kinds())
      if (kind.severity == coursec::Severity::Warning && category == kind.category)
        texts += (texts.empty() ? "" : "; ") + std::string(kind.text);
    out << "| `-W" << category << "` | " << cell(texts) << " |\n";
  }
  out << "\n| error category | what it reports |\n|---|---|\n";
  std::vector<std::string> seen;
  for (const coursec::DiagnosticKind& kind : coursec::diagnostic_kinds()) {
    if (kind.severity != coursec::Severity::Error) continue;
    if (std::find(seen.begin(), seen.end(), kind.category) != seen.end()) continue;
    seen.push_back(kind.category);
    std::string texts;
    for (const coursec::DiagnosticKind& same : coursec::diagnostic_kinds())
      if (same.severity == coursec::Severity::Error &&
          std::string_view(same.category) == kind.category)
        texts += (texts.empty() ? "" : "; ") + std::string(same.text);
    out << "| " << kind.category << " | " << cell(texts) << " |\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: statements_md FILE\n");
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << "# Statement reference\n\n"
         "Written by the build from the statement table (`runtime/statement_table.h`); do not edit "
         "it by hand: `cmake --build build --target update_statements_md` writes it again.\n\n"
         "A statement is its name, then its argument text in double quotes: fields separated by "
         "commas (a comma inside a quoted text stays in it), counted from 0, at most "
      << course::kMaxFields << " fields and " << course::kMaxArgText
      << " characters. `coursec --check` checks every field by its role (see [Warnings and "
         "errors](#warnings-and-errors)).\n\n"
         "## Roles\n\n| role | what the field holds |\n|---|---|\n";
  for (int role = 0; role <= static_cast<int>(FieldRole::Keyword); ++role)
    out << "| " << role_name(static_cast<FieldRole>(role)) << " | "
        << cell(role_values(static_cast<FieldRole>(role))) << " |\n";
  out << "\n## Statements\n\n";
  for (const course::StatementInfo& info : course::kStatements)
    out << "[" << info.name << "](#" << lower_case(info.name) << ") ";
  out << "\n";
  for (const course::StatementInfo& info : course::kStatements) {
    out << "\n### " << info.name << "\n\n"
        << capitalised(info.summary) << ".\n\n    " << info.name << " \"" << info.example << "\"\n";
    if (!info.in_content) out << "\n(The course's content does not use " << info.name << ".)\n";
    for (const course::StatementForm& form : info.forms) write_form(out, info, form);
  }
  out << "\n## Our extension: describe\n\n"
         "`describe \"ITEM\"` is a keyword of our own, written in lower case like `if` and "
         "`call`: it tells a listener (speech on) what a figure shows and draws nothing "
         "(`docs/describe.md`). Its one field is a frame item, as GETTXT's field 1.\n\n"
         "    describe \"[ITEM]600\"\n\n"
         "| field | role | meaning | allowed |\n|---|---|---|---|\n"
         "| 0 | "
      << role_name(FieldRole::FrameItem) << " | the description frame | "
      << cell(role_values(FieldRole::FrameItem)) << " |\n";
  write_diagnostics(out);
  out.close();
  if (!out) {
    std::fprintf(stderr, "statements_md: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
