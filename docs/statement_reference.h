// Words for the statement table's roles and kinds, shared by the statement reference, the
// author's guide and the language server, so that all three say the same.
#pragma once

#include <string>

#include "runtime/statement_table.h"

namespace statement_reference {

// The role's short name, as the reference's tables name it ("numeric variable (set)").
const char* role_name(course::FieldRole role);
// What a field of the role may hold, in a sentence (Markdown).
const char* role_values(course::FieldRole role);
// The values a field takes: its letters spelled out, else its role's values (Markdown).
std::string allowed(const course::FieldInfo& field);
// The field of a form that argument field `index` is (repeating groups counted), or nullptr.
const course::FieldInfo* field_at(const course::StatementForm& form, std::size_t index);

}  // namespace statement_reference
