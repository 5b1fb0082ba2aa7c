/*
 * Turns a field's role in the statement table into words: a short name, and a sentence on what
 * such a field may hold. allowed() prefers the letters a field lists itself and falls back on
 * role_values() when it has none. field_at() finds which field of a form describes an argument
 * position, folding positions past the last field back into the repeating group. The returned
 * pointers refer to literals, to texts built once or to the form's own fields, so callers must not
 * free them.
 */
#include "docs/statement_reference.h"

#include <string>

namespace statement_reference {

using course::FieldRole;

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// role without a case. The statement reference walks the roles by number from 0 to Keyword, so a
// role declared after Keyword would get no row there.
const char* role_name(FieldRole role) {
  switch (role) {
    case FieldRole::Number:
      return "number";
    case FieldRole::NumericTarget:
      return "numeric variable (set)";
    case FieldRole::NumericSource:
      return "numeric variable (read)";
    case FieldRole::StringTarget:
      return "string variable (set)";
    case FieldRole::StringSource:
      return "string variable (read)";
    case FieldRole::Text:
      return "text";
    case FieldRole::Declared:
      return "declared name";
    case FieldRole::ShowItem:
      return "item to show";
    case FieldRole::FrameItem:
      return "frame";
    case FieldRole::Flag:
      return "flag";
    case FieldRole::TrapFlag:
      return "trap flag";
    case FieldRole::Option:
      return "option";
    case FieldRole::Present:
      return "present or not";
    case FieldRole::ByOption:
      return "by the option";
    case FieldRole::Unused:
      return "not read";
    case FieldRole::Label:
      return "label";
    case FieldRole::Routine:
      return "routine";
    case FieldRole::FunctionKey:
      return "function key";
    case FieldRole::Operand:
      return "operand";
    case FieldRole::Operator:
      return "operator";
    case FieldRole::Connector:
      return "connector";
    case FieldRole::Token:
      return "expression token";
    case FieldRole::Glyph:
      return "glyph";
    case FieldRole::Character:
      return "key character";
    case FieldRole::LengthOrTemplate:
      return "length or template";
    case FieldRole::Keyword:
      return "form word";
  }
  // Reached by a value that matches no case, such as an integer cast to a role; the caller still
  // gets a printable string.
  return "?";
}

const char* role_values(FieldRole role) {
  switch (role) {
    case FieldRole::Number:
      return "digits with an optional sign (`401`, `-05`), or a numeric variable";
    case FieldRole::NumericTarget:
      return "a declared numeric variable (`X`, `A[I]`), which receives the value";
    case FieldRole::NumericSource:
      return "a declared numeric variable; a number is not taken";
    case FieldRole::StringTarget:
      return "a declared string variable, which receives the text";
    case FieldRole::StringSource:
      return "a declared string variable";
    case FieldRole::Text:
      return "a literal in double quotes (`\"MAIN MENU\"`), or a string variable";
    case FieldRole::Declared: {
      // Static because the function returns a pointer into the string: an ordinary local would be
      // destroyed on return and leave the pointer dangling. It is built on the first call, and
      // takes its limit from the constant so that the wording follows a change there.
      static const std::string text = "a name of at most " + std::to_string(course::kNameLength) +
                                      " characters that begins with a letter, or `NAME[n]` for n "
                                      "of them";
      return text.c_str();
    }
    case FieldRole::ShowItem:
      return "a literal, a string variable, a frame number, a numeric variable holding one, or a "
             "frame field `[F]N`";
    case FieldRole::FrameItem: {
      // Static for the same reason as the Declared text: c_str() has to stay valid after the
      // return.
      static const std::string text =
          "a frame number, a numeric variable holding one, or a frame field `[F]N` (at most " +
          std::to_string(course::kFrameItemLength) + " characters)";
      return text.c_str();
    }
    case FieldRole::Flag:
      return "its first character, one of the letters given";
    case FieldRole::Option:
      return "its first character: one of the letters given, or any other for the default";
    case FieldRole::TrapFlag:
      return "`Y`: a function key bound by KEYTRAP ends the statement and the content calls its "
             "routine; `N`: no traps";
    case FieldRole::Present:
      return "anything; only whether the field is written counts";
    case FieldRole::ByOption:
      return "what the option field before it asks for (its meaning says which)";
    case FieldRole::Unused:
      return "anything; the statement does not read it";
    case FieldRole::Label:
      return "a label of the statement's own routine";
    case FieldRole::Routine:
      return "a routine of the program";
    case FieldRole::FunctionKey:
      return "`F1` to `F10`";
    case FieldRole::Operand:
      return "a number, a numeric or string variable, or a literal; the left one decides whether "
             "the term compares numbers or texts";
    case FieldRole::Operator:
      return "`=`, `>`, `<`, `>=`, `<=`, `!=`";
    // The bar stands here unescaped, so whoever puts this text in a Markdown table has to escape
    // it, as cell() does in statements_md.
    case FieldRole::Connector:
      return "`&` (and) or `|` (or); terms are joined from left to right";
    case FieldRole::Token:
      return "a number (no sign), an operator `+ - * / %` on the two values before it, or a "
             "numeric variable";
    case FieldRole::Glyph:
      return "one character in double quotes (`\"x\"`), or a glyph number 0 to 127 (a number or "
             "numeric variable)";
    case FieldRole::Character:
      return "its first character is a key";
    case FieldRole::LengthOrTemplate:
      return "a length (number or numeric variable), or a template (a literal or string variable; "
             "its blanks take the keys)";
    case FieldRole::Keyword:
      return "the word that selects the form";
  }
  return "?";
}

std::string allowed(const course::FieldInfo& field) {
  // A null letters pointer means that the field sets no letters of its own, so the general
  // sentence for its role applies.
  if (!field.letters) return role_values(field.role);
  std::string text;
  // Each character of letters is one choice, and the separator is left out while text is still
  // empty: "YN" becomes `Y`, `N`.
  for (const char* c = field.letters; *c; ++c)
    text += std::string(text.empty() ? "" : ", ") + "`" + *c + "`";
  if (field.role == FieldRole::TrapFlag) text += " (`Y`: trapped keys end the statement)";
  return text;
}

// Positions inside the form map directly. Beyond it, the fields from repeat_from to the last one
// recur in order: with 5 fields and repeat_from 2 the group is 3 long, so index 5 gives 2 + 3 % 3
// = field 2, and index 7 gives 2 + 5 % 3 = field 4.
const course::FieldInfo* field_at(const course::StatementForm& form, std::size_t index) {
  if (index < form.fields.size()) return &form.fields[index];
  // A negative repeat_from marks a form without a repeating group; an index past its fields has no
  // description, so callers must test for nullptr.
  if (form.repeat_from < 0) return nullptr;
  const std::size_t from = static_cast<std::size_t>(form.repeat_from);
  // repeat_from must be less than the number of fields, since group is the divisor below. The
  // index is at least fields.size() here, so index - from cannot wrap below zero.
  const std::size_t group = form.fields.size() - from;
  return &form.fields[from + (index - from) % group];
}

}  // namespace statement_reference
