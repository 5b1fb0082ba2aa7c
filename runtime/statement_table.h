// The one table of statements, read by the runtime (which declares a routine for each), by
// `coursec` (which checks content against it and generates the calls) and by the generator of
// docs/statements.md.
//
// COURSE_STATEMENT(name, kind, trap_field)
//   kind:       Routine        a statement routine `int NAME(Runtime&)`; its result is 0 unless
//                              it is an input statement, which returns 0 or a negative trap code
//               Inline         compiled in place: the step calls the runtime operation
//                              `inline_NAME(Runtime&)`, which reads the fields
//               DeclareNum     DCLNUM: the routine takes the program's symbol capacity
//               DeclareStr     DCLSTR: the routine takes the symbol capacity and the pool size
//               Condition      IFGOTO: the routine takes whether field 0 is a label
//               CallSelection  ONCALL: field 0 selects one of the routines in fields 1..n
//               JumpSelection  ONGOTO: field 0 selects one of the labels in fields 1..n
//               Keytrap        KEYTRAP: binds a function key (fields: Fn, routine)
//   trap_field: the name of the field whose "Y" makes the content dispatch on a negative result
//               (fields::NAME::trap), or kNoTrap
//
// The fields of every statement follow the list: for each, its forms (most statements have one),
// and in each form the name and role of every field. The name is the one place a field's index
// is written: the runtime, coursec and the tools read fields::NAME::field.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#define COURSE_STATEMENTS(X)        \
  /* statement core */              \
  X(DCLNUM, DeclareNum, kNoTrap)    \
  X(DCLSTR, DeclareStr, kNoTrap)    \
  X(SETNUM, Routine, kNoTrap)       \
  X(COMPUT, Routine, kNoTrap)       \
  X(INCNUM, Routine, kNoTrap)       \
  X(DECNUM, Routine, kNoTrap)       \
  X(RANDOM, Inline, kNoTrap)        \
  X(NUMTAB, Routine, kNoTrap)       \
  X(IFGOTO, Condition, kNoTrap)     \
  X(SETSTR, Routine, kNoTrap)       \
  X(SUBSTR, Routine, kNoTrap)       \
  X(LENGTH, Routine, kNoTrap)       \
  X(NUMSTR, Routine, kNoTrap)       \
  X(STRNUM, Routine, kNoTrap)       \
  X(ENDRUN, Inline, kNoTrap)        \
  X(CURSOR, Inline, kNoTrap)        \
  X(ONCALL, CallSelection, kNoTrap) \
  X(ONGOTO, JumpSelection, kNoTrap) \
  X(KEYTRAP, Keytrap, kNoTrap)      \
  /* screen and text */             \
  X(SHOWTX, Routine, kNoTrap)       \
  X(CLRSCR, Routine, kNoTrap)       \
  X(WINDOW, Routine, kNoTrap)       \
  X(SCREEN, Routine, kNoTrap)       \
  X(PALETE, Routine, kNoTrap)       \
  X(PAUSE, Routine, kNoTrap)        \
  X(DEFWIN, Routine, kNoTrap)       \
  X(WINTXT, Routine, kNoTrap)       \
  X(LOADPC, Routine, kNoTrap)       \
  /* frames */                      \
  X(GETTXT, Routine, kNoTrap)       \
  /* keyboard and input */          \
  X(WAITKY, Routine, trap)          \
  X(TIMEKY, Routine, kNoTrap)       \
  X(INPNUM, Routine, trap)          \
  X(INPSTR, Routine, trap)          \
  X(INPKEY, Routine, trap)          \
  X(CHOOSE, Routine, trap)          \
  /* graphics */                    \
  X(DRLINE, Inline, kNoTrap)        \
  X(DRRECT, Inline, kNoTrap)        \
  X(DRTRI, Inline, kNoTrap)         \
  X(DRRING, Inline, kNoTrap)        \
  X(RADICL, Inline, kNoTrap)        \
  X(GRFILL, Routine, kNoTrap)       \
  X(GRDIGT, Routine, kNoTrap)       \
  X(GRTEXT, Routine, kNoTrap)       \
  /* files, programs, clock */      \
  X(OPENFL, Routine, kNoTrap)       \
  X(DOSCMD, Routine, kNoTrap)       \
  X(DATIME, Routine, kNoTrap)

namespace course {

// The trap column of a statement without a trap flag.
inline constexpr int kNoTrap = -1;

// Limits of an argument text.
constexpr int kMaxArgText = 149;
constexpr int kMaxFields = 30;
// A variable is known by the first kNameLength characters of its name.
constexpr std::size_t kNameLength = 6;
// The values COMPUT's stack holds.
constexpr int kComputStack = 10;
// A frame item (a frame, or [FIELD]FRAME) and each of its two parts.
constexpr std::size_t kFrameItemLength = 14;
constexpr std::size_t kFramePartLength = 6;

enum class StatementKind {
  Routine,
  Inline,
  DeclareNum,
  DeclareStr,
  Condition,
  CallSelection,
  JumpSelection,
  Keytrap
};

// What an argument field holds, as the statement reads it.
enum class FieldRole {
  Number,            // a number, or a numeric variable whose value is read (getnum)
  NumericTarget,     // a numeric variable that receives a value
  NumericSource,     // a numeric variable whose value is read (a number is not taken)
  StringTarget,      // a string variable that receives a text
  StringSource,      // a string variable whose text is read
  Text,              // a literal text in double quotes, or a string variable (getstr)
  Declared,          // a name being declared: NAME, or NAME[n] for an array of n
  ShowItem,          // a literal, a string variable, a frame number, a numeric variable holding
                     // one, or a frame field [F]N
  FrameItem,         // a frame number, a numeric variable holding one, or a frame field [F]N
  Flag,              // its first character, one of `letters`
  TrapFlag,          // Y: trapped function keys end the statement (and the content dispatches)
  Option,            // its first character: one of `letters`, or any other for the default
  Present,           // only whether the field is there counts; its value is not read
  ByOption,          // read as the option field before it says (a flag, a number, a row)
  Unused,            // written by the content, never read
  Label,             // a label of the statement's own routine
  Routine,           // a routine of the program
  FunctionKey,       // F1 to F10
  Operand,           // a number, a numeric or string variable, or a literal text
  Operator,          // = > < >= <= !=
  Connector,         // & (and) or | (or)
  Token,             // a reverse-Polish token: a number, + - * / %, or a numeric variable
  Glyph,             // a literal character in double quotes, or a glyph number (number or variable)
  Character,         // its first character is a key code
  LengthOrTemplate,  // a length (number or numeric variable), or a template (literal or string)
  Keyword,           // the form's own word, written exactly
};

struct FieldInfo {
  FieldRole role;
  const char* meaning;              // a few words, as the reference and the diagnostics name it
  const char* letters = nullptr;    // Flag, TrapFlag, Option: the letters it names
  bool optional = false;            // may be left out (only at the end of a form)
  const char* otherwise = nullptr;  // Flag: what any other first character does
};

// One layout of a statement's fields. A statement with several forms chooses by field 0: the
// first form whose selector matches (by its first character, or the whole field), else the form
// without a selector.
struct StatementForm {
  const char* selector;  // nullptr: the form taken when no other matches
  bool whole_selector;   // the selector is the whole field, not its first character
  std::span<const FieldInfo> fields;
  int repeat_from = -1;  // fields[repeat_from..] repeat as a group, as often as the text holds
  int min_repeats = 1;   // how often the group must be there at least
};

struct StatementInfo {
  const char* name;
  StatementKind kind;
  int trap_field;
  std::span<const StatementForm> forms;
  const char* summary;  // what it does, in one line
  const char* example;  // its argument text as the course's content writes it
  bool in_content;      // false: the course's content never uses the statement
};

// The fields of every form, in order, each given once as F(name, role, meaning[, letters,
// optional, otherwise]): its place in the list is its index, which the code reads by name as
// fields::STATEMENT::name (fields::STATEMENT::Form::name for a statement of several forms), and
// the rest is its FieldInfo. A form whose fields repeat as a group has a second list, the
// group's.
// clang-format off
#define COURSE_FIELD_POSITION(name, ...) name,
#define COURSE_FIELD_INDEX(name, ...) inline constexpr int name = positions::name;
#define COURSE_MEMBER_INDEX(name, ...) inline constexpr int name = members::name;
#define COURSE_FIELD_INFO(name, role, ...) FieldInfo{FieldRole::role, __VA_ARGS__},
// Each name of `list` an int constant, its position in the list.
#define COURSE_FIELD_INDICES(list)                 \
  namespace positions {                            \
  enum : int { list(COURSE_FIELD_POSITION) kEnd }; \
  }                                                \
  list(COURSE_FIELD_INDEX)

// A form's field indices, its `kInfo` and its `kForm`; `kForms` when it is the statement's only
// form.
#define COURSE_FORM(selector, whole, list)                        \
  COURSE_FIELD_INDICES(list)                                      \
  inline constexpr FieldInfo kInfo[] = {list(COURSE_FIELD_INFO)}; \
  inline constexpr StatementForm kForm{selector, whole, kInfo};   \
  inline constexpr StatementForm kForms[] = {kForm};

// The same with a group after the fixed fields: group::kFirst, group::kSize and each member's
// offset in the group.
#define COURSE_REPEATING_FORM(list, group_list, min_repeats)                                    \
  COURSE_FIELD_INDICES(list)                                                                    \
  namespace group {                                                                             \
  namespace members {                                                                           \
  enum : int { group_list(COURSE_FIELD_POSITION) kEnd };                                        \
  }                                                                                             \
  group_list(COURSE_MEMBER_INDEX)                                                               \
  inline constexpr int kFirst = positions::kEnd;                                                \
  inline constexpr int kSize = members::kEnd;                                                   \
  /* The index of `member` in the group's repeat number `repeat` (from 0). */                   \
  constexpr int at(int repeat, int member) { return kFirst + repeat * kSize + member; }         \
  }                                                                                             \
  inline constexpr FieldInfo kInfo[] = {list(COURSE_FIELD_INFO) group_list(COURSE_FIELD_INFO)}; \
  inline constexpr StatementForm kForm{nullptr, false, kInfo, group::kFirst, min_repeats};      \
  inline constexpr StatementForm kForms[] = {kForm};

#define COURSE_NO_FIELDS(F)

// One field a line, as written.
namespace fields {

inline constexpr const char* kYesNo = "YN";
inline constexpr const char* kCaseLetters = "ULN";

// statement core

#define COURSE_DCLNUM_FIELDS(F) \
  F(minimum, Number, "minimum") \
  F(maximum, Number, "maximum")
#define COURSE_DCLNUM_GROUP(F) \
  F(name, Declared, "name")
namespace DCLNUM {
COURSE_REPEATING_FORM(COURSE_DCLNUM_FIELDS, COURSE_DCLNUM_GROUP, 1)
}

#define COURSE_DCLSTR_FIELDS(F)       \
  F(length, Number, "maximum length")
#define COURSE_DCLSTR_GROUP(F) \
  F(name, Declared, "name")
namespace DCLSTR {
COURSE_REPEATING_FORM(COURSE_DCLSTR_FIELDS, COURSE_DCLSTR_GROUP, 1)
}

#define COURSE_SETNUM_FIELDS(F) \
  F(value, Number, "value")
#define COURSE_SETNUM_GROUP(F)           \
  F(variable, NumericTarget, "variable")
namespace SETNUM {
COURSE_REPEATING_FORM(COURSE_SETNUM_FIELDS, COURSE_SETNUM_GROUP, 1)
}

#define COURSE_COMPUT_FIELDS(F)      \
  F(target, NumericTarget, "target")
#define COURSE_COMPUT_GROUP(F) \
  F(token, Token, "token")
namespace COMPUT {
COURSE_REPEATING_FORM(COURSE_COMPUT_FIELDS, COURSE_COMPUT_GROUP, 1)
}

// INCNUM and DECNUM
#define COURSE_STEP_GROUP(F)             \
  F(variable, NumericTarget, "variable")
namespace INCNUM {
COURSE_REPEATING_FORM(COURSE_NO_FIELDS, COURSE_STEP_GROUP, 1)
}
namespace DECNUM {
COURSE_REPEATING_FORM(COURSE_NO_FIELDS, COURSE_STEP_GROUP, 1)
}

#define COURSE_RANDOM_FIELDS(F)          \
  F(variable, NumericTarget, "variable") \
  F(low, Number, "low")                  \
  F(high, Number, "high")
namespace RANDOM {
COURSE_FORM(nullptr, false, COURSE_RANDOM_FIELDS)
}

#define COURSE_NUMTAB_FILL_FIELDS(F) \
  F(keyword, Keyword, "I: fill")     \
  F(from, Number, "from")            \
  F(to, Number, "to")                \
  F(value, Number, "value")
#define COURSE_NUMTAB_PUT_FIELDS(F) \
  F(keyword, Keyword, "P: put")     \
  F(entry, Number, "entry")         \
  F(value, Number, "value")
#define COURSE_NUMTAB_GET_FIELDS(F)      \
  F(keyword, Keyword, "G: get")          \
  F(entry, Number, "entry")              \
  F(variable, NumericTarget, "variable")
namespace NUMTAB {
namespace Fill {
COURSE_FORM("I", false, COURSE_NUMTAB_FILL_FIELDS)
}
namespace Put {
COURSE_FORM("P", false, COURSE_NUMTAB_PUT_FIELDS)
}
namespace Get {
COURSE_FORM("G", false, COURSE_NUMTAB_GET_FIELDS)
}
inline constexpr StatementForm kForms[] = {Fill::kForm, Put::kForm, Get::kForm};
}  // namespace NUMTAB

// The first term, then groups joining one more term each.
#define COURSE_IFGOTO_FIELDS(F)      \
  F(label, Label, "label")           \
  F(left, Operand, "left operand")   \
  F(relation, Operator, "operator")  \
  F(right, Operand, "right operand")
#define COURSE_IFGOTO_GROUP(F)         \
  F(connector, Connector, "connector") \
  F(left, Operand, "left operand")     \
  F(relation, Operator, "operator")    \
  F(right, Operand, "right operand")
namespace IFGOTO {
COURSE_REPEATING_FORM(COURSE_IFGOTO_FIELDS, COURSE_IFGOTO_GROUP, 0)
}
// The condition of `if` and `elif`: IFGOTO's fields without the label.
inline constexpr StatementForm kCondition[] = {
    {nullptr, false, std::span<const FieldInfo>(IFGOTO::kInfo).subspan(IFGOTO::left),
     IFGOTO::group::kFirst - IFGOTO::left, 0}};

#define COURSE_SETSTR_FIELDS(F)     \
  F(target, StringTarget, "target")
#define COURSE_SETSTR_GROUP(F) \
  F(source, Text, "source")
namespace SETSTR {
COURSE_REPEATING_FORM(COURSE_SETSTR_FIELDS, COURSE_SETSTR_GROUP, 1)
}

#define COURSE_SUBSTR_FIELDS(F)      \
  F(target, StringTarget, "target")  \
  F(source, StringSource, "source")  \
  F(first, Number, "first position") \
  F(last, Number, "last position")
namespace SUBSTR {
COURSE_FORM(nullptr, false, COURSE_SUBSTR_FIELDS)
}

// LENGTH and STRNUM
#define COURSE_LENGTH_FIELDS(F)      \
  F(target, NumericTarget, "target") \
  F(source, StringSource, "source")
namespace LENGTH {
COURSE_FORM(nullptr, false, COURSE_LENGTH_FIELDS)
}
namespace STRNUM {
COURSE_FORM(nullptr, false, COURSE_LENGTH_FIELDS)
}

#define COURSE_NUMSTR_FIELDS(F)      \
  F(target, StringTarget, "target")  \
  F(source, NumericSource, "source")
namespace NUMSTR {
COURSE_FORM(nullptr, false, COURSE_NUMSTR_FIELDS)
}

#define COURSE_ENDRUN_FIELDS(F)    \
  F(status, Number, "exit status")
namespace ENDRUN {
COURSE_FORM(nullptr, false, COURSE_ENDRUN_FIELDS)
}

#define COURSE_CURSOR_FIELDS(F)                  \
  F(shown, Number, "0 hides, other values show")
namespace CURSOR {
COURSE_FORM(nullptr, false, COURSE_CURSOR_FIELDS)
}

#define COURSE_ONCALL_FIELDS(F)   \
  F(selector, Number, "selector")
#define COURSE_ONCALL_GROUP(F)   \
  F(routine, Routine, "routine")
namespace ONCALL {
COURSE_REPEATING_FORM(COURSE_ONCALL_FIELDS, COURSE_ONCALL_GROUP, 1)
}

#define COURSE_ONGOTO_FIELDS(F)   \
  F(selector, Number, "selector")
#define COURSE_ONGOTO_GROUP(F) \
  F(label, Label, "label")
namespace ONGOTO {
COURSE_REPEATING_FORM(COURSE_ONGOTO_FIELDS, COURSE_ONGOTO_GROUP, 1)
}

#define COURSE_KEYTRAP_FIELDS(F) \
  F(key, FunctionKey, "key")     \
  F(routine, Routine, "routine")
namespace KEYTRAP {
COURSE_FORM(nullptr, false, COURSE_KEYTRAP_FIELDS)
}

// screen and text

#define COURSE_SHOWTX_FIELDS(F)                                                             \
  F(row, Number, "row")                                                                     \
  F(column, Number, "column")                                                               \
  F(foreground, Number, "foreground")                                                       \
  F(background, Number, "background")                                                       \
  F(direction, Flag, "direction (H across, V down)", "HV", false, "lays the text out down") \
  F(count, Number, "count (highlight colour)")                                              \
  F(item, ShowItem, "item")                                                                 \
  F(reverse, Present, "reverse video in monochrome", nullptr, true)
namespace SHOWTX {
COURSE_FORM(nullptr, false, COURSE_SHOWTX_FIELDS)
}

#define COURSE_CLRSCR_FIELDS(F)       \
  F(background, Number, "background")
namespace CLRSCR {
COURSE_FORM(nullptr, false, COURSE_CLRSCR_FIELDS)
}

#define COURSE_WINDOW_FIELDS(F)                                             \
  F(top, Number, "top row")                                                 \
  F(left, Number, "left column")                                            \
  F(bottom, Number, "bottom row")                                           \
  F(right, Number, "right column")                                          \
  F(background, Number, "background")                                       \
  F(box, Number, "foreground or box colour (draws the box)", nullptr, true) \
  F(from_middle, Present, "open from the middle", nullptr, true)
namespace WINDOW {
COURSE_FORM(nullptr, false, COURSE_WINDOW_FIELDS)
}

#define COURSE_SCREEN_FIELDS(F) \
  F(mode, Number, "video mode")
namespace SCREEN {
COURSE_FORM(nullptr, false, COURSE_SCREEN_FIELDS)
}

#define COURSE_PALETE_FIELDS(F) \
  F(palette, Number, "palette")
namespace PALETE {
COURSE_FORM(nullptr, false, COURSE_PALETE_FIELDS)
}

#define COURSE_PAUSE_FIELDS(F)  \
  F(seconds, Number, "seconds")
namespace PAUSE {
COURSE_FORM(nullptr, false, COURSE_PAUSE_FIELDS)
}

#define COURSE_DEFWIN_FIELDS(F)                               \
  F(window, Number, "window")                                 \
  F(top, Number, "top row")                                   \
  F(left, Number, "left column")                              \
  F(bottom, Number, "bottom row")                             \
  F(right, Number, "right column")                            \
  F(foreground, Number, "foreground")                         \
  F(highlight, Number, "highlight foreground")                \
  F(background, Number, "background")                         \
  F(box, Flag, "box", kYesNo)                                 \
  F(reverse, Flag, "reverse highlight in monochrome", kYesNo) \
  F(clear, Flag, "clear the text now", kYesNo)                \
  F(shadow, Flag, "shadow", kYesNo)
namespace DEFWIN {
COURSE_FORM(nullptr, false, COURSE_DEFWIN_FIELDS)
}

#define COURSE_WINTXT_FIELDS(F) \
  F(window, Number, "window")
#define COURSE_WINTXT_GROUP(F) \
  F(item, ShowItem, "item")
namespace WINTXT {
COURSE_REPEATING_FORM(COURSE_WINTXT_FIELDS, COURSE_WINTXT_GROUP, 1)
}

#define COURSE_LOADPC_FIELDS(F)                                                               \
  F(file, Text, "file")                                                                       \
  F(layout, Option, "layout", "CEeMVW")                                                       \
  F(by_layout, ByOption,                                                                      \
    "C and the default: F replaces the screen, anything else merges; M: the byte offset; W: " \
    "the top row", nullptr, true)                                                             \
  F(left, Number, "W: left column", nullptr, true)                                            \
  F(bottom, Number, "W: bottom row", nullptr, true)                                           \
  F(right, Number, "W: right column", nullptr, true)
namespace LOADPC {
COURSE_FORM(nullptr, false, COURSE_LOADPC_FIELDS)
}

// frames

#define COURSE_GETTXT_FIELDS(F)     \
  F(target, StringTarget, "target") \
  F(item, FrameItem, "item")
namespace GETTXT {
COURSE_FORM(nullptr, false, COURSE_GETTXT_FIELDS)
}

// keyboard and input

#define COURSE_WAITKY_FIELDS(F)                                                                \
  F(mode, Flag, "mode", "0123456", false, "returns at once and leaves the variable as it was") \
  F(result, NumericTarget, "result")                                                           \
  F(trap, TrapFlag, "trap flag", kYesNo, true)                                                 \
  F(key, NumericTarget, "key as read", nullptr, true)
namespace WAITKY {
COURSE_FORM(nullptr, false, COURSE_WAITKY_FIELDS)
}

#define COURSE_TIMEKY_FIELDS(F)          \
  F(left, NumericTarget, "seconds left") \
  F(seconds, Number, "seconds")          \
  F(key, NumericTarget, "key")
namespace TIMEKY {
COURSE_FORM(nullptr, false, COURSE_TIMEKY_FIELDS)
}

#define COURSE_INPNUM_FIELDS(F)          \
  F(variable, NumericTarget, "variable") \
  F(echo, Flag, "echo", kYesNo)          \
  F(foreground, Number, "foreground")    \
  F(background, Number, "background")    \
  F(row, Number, "row")                  \
  F(column, Number, "column")            \
  F(length, Number, "length")            \
  F(trap, TrapFlag, "trap flag", kYesNo)
namespace INPNUM {
COURSE_FORM(nullptr, false, COURSE_INPNUM_FIELDS)
}

#define COURSE_INPSTR_FIELDS(F)                                                    \
  F(variable, StringTarget, "variable")                                            \
  F(echo, Flag, "echo", kYesNo)                                                    \
  F(foreground, Number, "foreground")                                              \
  F(background, Number, "background")                                              \
  F(letter_case, Flag, "case (U upper, L lower, N as typed)", kCaseLetters, false, \
    "keeps the case as typed")                                                     \
  F(row, Number, "row")                                                            \
  F(column, Number, "column")                                                      \
  F(length, LengthOrTemplate, "length or template")                                \
  F(trap, TrapFlag, "trap flag", kYesNo)
namespace INPSTR {
COURSE_FORM(nullptr, false, COURSE_INPSTR_FIELDS)
}

#define COURSE_INPKEY_FIELDS(F)                                                    \
  F(variable, StringTarget, "variable")                                            \
  F(echo, Flag, "echo", kYesNo)                                                    \
  F(foreground, Number, "foreground")                                              \
  F(background, Number, "background")                                              \
  F(letter_case, Flag, "case (U upper, L lower, N as typed)", kCaseLetters, false, \
    "keeps the case as typed")                                                     \
  F(trap, TrapFlag, "trap flag", kYesNo)
namespace INPKEY {
COURSE_FORM(nullptr, false, COURSE_INPKEY_FIELDS)
}

// CHOOSE's two forms differ only in what fields 0 to 2 say.
#define COURSE_CHOOSE_TAIL(F)            \
  F(variable, NumericTarget, "variable") \
  F(echo, Flag, "echo", kYesNo)          \
  F(foreground, Number, "foreground")    \
  F(background, Number, "background")    \
  F(trap, TrapFlag, "trap flag", kYesNo)
#define COURSE_CHOOSE_KEY_FIELDS(F)    \
  F(keyword, Keyword, "0: one key")    \
  F(lowest, Character, "lowest key")   \
  F(highest, Character, "highest key") \
  COURSE_CHOOSE_TAIL(F)
#define COURSE_CHOOSE_NUMBER_FIELDS(F) \
  F(digits, Number, "digits")          \
  F(low, Number, "low")                \
  F(high, Number, "high")              \
  COURSE_CHOOSE_TAIL(F)
namespace CHOOSE {
namespace Key {
COURSE_FORM("0", false, COURSE_CHOOSE_KEY_FIELDS)
}
namespace Number {
COURSE_FORM(nullptr, false, COURSE_CHOOSE_NUMBER_FIELDS)
}
inline constexpr StatementForm kForms[] = {Key::kForm, Number::kForm};
// The fields both forms share, by the same names in either.
static_assert(Key::variable == Number::variable && Key::echo == Number::echo &&
              Key::foreground == Number::foreground && Key::background == Number::background &&
              Key::trap == Number::trap);
using Key::background;
using Key::echo;
using Key::foreground;
using Key::trap;
using Key::variable;
}  // namespace CHOOSE

// graphics

#define COURSE_DRLINE_FIELDS(F)  \
  F(row1, Number, "row 1")       \
  F(column1, Number, "column 1") \
  F(row2, Number, "row 2")       \
  F(column2, Number, "column 2") \
  F(colour, Number, "colour")    \
  F(spacing, Number, "spacing")
namespace DRLINE {
COURSE_FORM(nullptr, false, COURSE_DRLINE_FIELDS)
}

#define COURSE_DRRECT_FIELDS(F)  \
  F(row1, Number, "row 1")       \
  F(column1, Number, "column 1") \
  F(row2, Number, "row 2")       \
  F(column2, Number, "column 2") \
  F(colour, Number, "colour")
namespace DRRECT {
COURSE_FORM(nullptr, false, COURSE_DRRECT_FIELDS)
}

#define COURSE_DRTRI_FIELDS(F)                 \
  F(row1, Number, "row 1")                     \
  F(column1, Number, "column 1")               \
  F(row2, Number, "row 2")                     \
  F(column2, Number, "column 2")               \
  F(row3, Number, "row 3")                     \
  F(column3, Number, "column 3")               \
  F(colour, Number, "colour")                  \
  F(unused, Unused, "not read", nullptr, true)
namespace DRTRI {
COURSE_FORM(nullptr, false, COURSE_DRTRI_FIELDS)
}

#define COURSE_DRRING_FIELDS(F)    \
  F(row, Number, "text row")       \
  F(column, Number, "text column") \
  F(colour, Number, "colour")
namespace DRRING {
COURSE_FORM(nullptr, false, COURSE_DRRING_FIELDS)
}

#define COURSE_RADICL_FIELDS(F)      \
  F(row, Number, "text row")         \
  F(column, Number, "text column")   \
  F(width, Number, "width in cells") \
  F(colour, Number, "colour")
namespace RADICL {
COURSE_FORM(nullptr, false, COURSE_RADICL_FIELDS)
}

#define COURSE_GRFILL_FIELDS(F) \
  F(row, Number, "row")         \
  F(column, Number, "column")   \
  F(colour, Number, "colour")
namespace GRFILL {
COURSE_FORM(nullptr, false, COURSE_GRFILL_FIELDS)
}

#define COURSE_GRDIGT_FIELDS(F)                                               \
  F(glyph, Glyph, "glyph")                                                    \
  F(row, Number, "row")                                                       \
  F(column, Number, "column")                                                 \
  F(placement, Flag, "placement (U raised, D lowered, X dots)", "UDX", false, \
    "takes the row and column as dots, as X does")                            \
  F(colour, Number, "colour")
namespace GRDIGT {
COURSE_FORM(nullptr, false, COURSE_GRDIGT_FIELDS)
}

#define COURSE_GRTEXT_FIELDS(F)              \
  F(row, Number, "text row")                 \
  F(half_column, Number, "half-cell column") \
  F(colour, Number, "colour")                \
  F(text, Text, "text")
namespace GRTEXT {
COURSE_FORM(nullptr, false, COURSE_GRTEXT_FIELDS)
}

// files, programs, clock

#define COURSE_OPENFL_FIELDS(F)                                                            \
  F(number, Number, "file number (0 is standard input)")                                   \
  F(name, Text, "file name")                                                               \
  F(option, Flag, "option (files 1 to 4: r, x, w, a; file 0: r, r+, w, w+, a, a+, x, x+)", \
    "rxwa", false, "reports INVALID OPEN OPTION and opens nothing")                        \
  F(error, NumericTarget, "error code")
namespace OPENFL {
COURSE_FORM(nullptr, false, COURSE_OPENFL_FIELDS)
}

#define COURSE_DOSCMD_INTERRUPT_FIELDS(F)               \
  F(keyword, Keyword, "SYSINT")                         \
  F(interrupt, Number, "interrupt")                     \
  F(ax, Number, "AX")                                   \
  F(bx, Number, "BX")                                   \
  F(cx, Number, "CX")                                   \
  F(dx, Number, "DX")                                   \
  F(ax_after, NumericTarget, "AX after", nullptr, true) \
  F(bx_after, NumericTarget, "BX after", nullptr, true) \
  F(cx_after, NumericTarget, "CX after", nullptr, true) \
  F(dx_after, NumericTarget, "DX after", nullptr, true)
#define COURSE_DOSCMD_COMMAND_FIELDS(F) \
  F(command, Text, "command line")
namespace DOSCMD {
namespace Interrupt {
COURSE_FORM("SYSINT", true, COURSE_DOSCMD_INTERRUPT_FIELDS)
}
namespace Command {
COURSE_FORM(nullptr, false, COURSE_DOSCMD_COMMAND_FIELDS)
}
inline constexpr StatementForm kForms[] = {Interrupt::kForm, Command::kForm};
}  // namespace DOSCMD

#define COURSE_DATIME_FIELDS(F)                     \
  F(target, StringTarget, "target (29 characters)")
namespace DATIME {
COURSE_FORM(nullptr, false, COURSE_DATIME_FIELDS)
}

}  // namespace fields
// clang-format on

// What each statement does and how the content writes it.
struct StatementAbout {
  const char* summary;
  const char* example;
  bool in_content = true;
};

namespace statement_about {
inline constexpr StatementAbout DCLNUM{"declares numeric variables with a range",
                                       "-99,700,INTANS,RETFLG,SW3,SW6,OPT,F10SW"};
inline constexpr StatementAbout DCLSTR{"declares string variables of a maximum length",
                                       "30,S1,S2,S3,S4,S5,FLAG,COI,ANS"};
inline constexpr StatementAbout SETNUM{"sets every named variable to the value", "0,F10SW"};
inline constexpr StatementAbout COMPUT{
    "sets the target to a reverse-Polish expression when it lies within the target's range",
    "SW6,F2,INTANS,+"};
inline constexpr StatementAbout INCNUM{"adds 1 to every named variable", "R1,R2,X"};
inline constexpr StatementAbout DECNUM{"takes 1 from every named variable", "R1,R2"};
inline constexpr StatementAbout RANDOM{"sets the variable to a random integer from low to high",
                                       "MLT,1,4"};
inline constexpr StatementAbout NUMTAB{"fills, puts into or gets from the numeric table",
                                       "G,ITEM,MAX"};
inline constexpr StatementAbout IFGOTO{
    "jumps to the label when the condition holds (terms joined left to right)",
    "PRA040,U,>=,\"A\",&,U,<=,\"E\""};
inline constexpr StatementAbout SETSTR{"sets the target to the sources one after the other",
                                       "S3,S1,S,\" < \",S2,S"};
inline constexpr StatementAbout SUBSTR{"sets the target to positions first to last of the source",
                                       "ANSWER,S,ITEM,ITEM"};
inline constexpr StatementAbout LENGTH{"sets the target to the length of the source", "LN,S1"};
inline constexpr StatementAbout NUMSTR{"sets the target to the decimal text of the source",
                                       "S1,SW1"};
inline constexpr StatementAbout STRNUM{"sets the target to the decimal value of the source",
                                       "MAX,S"};
inline constexpr StatementAbout ENDRUN{"restores the screen and ends the program with the status",
                                       "OPT"};
inline constexpr StatementAbout CURSOR{"shows or hides the text cursor", "1"};
inline constexpr StatementAbout ONCALL{"calls the routine the selector's value picks (1 to n)",
                                       "OPT,PRACT,MLALL"};
inline constexpr StatementAbout ONGOTO{"jumps to the label the selector's value picks (1 to n)",
                                       "X,ST100,ST200,ST300,ST400"};
inline constexpr StatementAbout KEYTRAP{
    "binds a function key to a routine for the input statements that follow", "F10,F10RET"};
inline constexpr StatementAbout SHOWTX{
    "shows a literal, a string variable, a frame or a frame field at a row and column",
    "7,20,7,1,H,12,371"};
inline constexpr StatementAbout CLRSCR{"blanks the whole screen", "7"};
inline constexpr StatementAbout WINDOW{"blanks a rectangle, with a box when a colour is given",
                                       "6,19,15,61,1"};
inline constexpr StatementAbout SCREEN{"sets the video mode and hides the cursor", "4"};
inline constexpr StatementAbout PALETE{"selects the graphics palette", "0"};
inline constexpr StatementAbout PAUSE{"waits a number of seconds", "7"};
inline constexpr StatementAbout DEFWIN{"defines a text window: rectangle, colours, box, shadow",
                                       "0,6,10,13,70,7,12,1,N,N,N,Y"};
inline constexpr StatementAbout WINTXT{"fills a defined window with its items and shows it",
                                       "0,373"};
inline constexpr StatementAbout LOADPC{"puts a stored screen picture into the display memory",
                                       "\"VEK.CMP\",C,F"};
inline constexpr StatementAbout GETTXT{"puts a frame's text, or one field of it, into a variable",
                                       "S2,[SW6]F1"};
inline constexpr StatementAbout WAITKY{"waits for a key of the kind the mode names", "0,X,Y"};
inline constexpr StatementAbout TIMEKY{"waits for a key at most a number of seconds", "X,4,LEN"};
inline constexpr StatementAbout INPNUM{"reads a number typed into a field", "X,Y,3,0,23,0,1,Y"};
inline constexpr StatementAbout INPSTR{"reads a text typed into a field or a template",
                                       "ANSWER,Y,2,0,U,12,COLM,1,Y"};
inline constexpr StatementAbout INPKEY{"reads a short text typed on the answer line (row 23)",
                                       "U,Y,7,0,U,Y"};
inline constexpr StatementAbout CHOOSE{"reads a menu choice between low and high",
                                       "1,1,5,OPT,Y,4,7,N"};
inline constexpr StatementAbout DRLINE{"draws a line", "100,70,100,247,1,0"};
inline constexpr StatementAbout DRRECT{"draws a rectangle's outline", "171,168,187,198,1"};
inline constexpr StatementAbout DRTRI{"draws a triangle's outline", "134,220,82,270,134,400,1,0"};
inline constexpr StatementAbout DRRING{"draws a small ring at a text cell", "17,24,2"};
inline constexpr StatementAbout RADICL{"draws a square-root sign before a text cell", "11,17,2,1"};
inline constexpr StatementAbout GRFILL{"fills the region around a point", "104,C1,FG"};
inline constexpr StatementAbout GRDIGT{"draws one glyph of the stroke font", "3,00,52,X,1"};
inline constexpr StatementAbout GRTEXT{"writes a text in the small graphics font",
                                       "18,01,2,\"Your answer was:\""};
inline constexpr StatementAbout OPENFL{"opens a numbered file; the error code says whether it did",
                                       "1,\"B:VEK1.EXE\",r,X"};
inline constexpr StatementAbout DOSCMD{"runs a command line through the command interpreter",
                                       "\"PIXSHOW PRACT.CMP\""};
inline constexpr StatementAbout DATIME{"puts the date and time as text into a variable", "S",
                                       false};
}  // namespace statement_about

inline constexpr StatementInfo kStatements[] = {
#define COURSE_STATEMENT_INFO(name, kind, trap) \
  {#name,                                       \
   StatementKind::kind,                         \
   [] {                                         \
     using namespace fields::name;              \
     return trap;                               \
   }(),                                         \
   fields::name::kForms,                        \
   statement_about::name.summary,               \
   statement_about::name.example,               \
   statement_about::name.in_content},
    COURSE_STATEMENTS(COURSE_STATEMENT_INFO)
#undef COURSE_STATEMENT_INFO
};

// The statement of that name (exact, upper case), or nullptr.
constexpr const StatementInfo* find_statement(std::string_view name) {
  for (const StatementInfo& info : kStatements)
    if (name == info.name) return &info;
  return nullptr;
}

// The form of `info` that a statement whose field 0 is `first` takes, or nullptr when none does.
constexpr const StatementForm* form_for(const StatementInfo& info, std::string_view first) {
  for (const StatementForm& form : info.forms) {
    if (!form.selector) return &form;
    std::string_view selector = form.selector;
    if (form.whole_selector ? first == selector : first.starts_with(selector)) return &form;
  }
  return nullptr;
}

// The trap column agrees with the trap flag of every form.
constexpr bool trap_fields_agree() {
  for (const StatementInfo& info : kStatements) {
    for (const StatementForm& form : info.forms) {
      int found = -1;
      for (std::size_t k = 0; k < form.fields.size(); ++k)
        if (form.fields[k].role == FieldRole::TrapFlag) found = static_cast<int>(k);
      if (found != info.trap_field) return false;
    }
  }
  return true;
}
static_assert(trap_fields_agree(), "a statement's trap column and its trap flag field differ");

}  // namespace course
