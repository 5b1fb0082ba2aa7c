// The one table of statements, read by the runtime (which declares a routine for each), by
// `coursec` (which checks content against it and generates the calls) and by the generator of
// docs/statements.md.
//
// COURSE_STATEMENT(name, kind, trap_field)
//   kind:       Routine        a statement routine `int NAME()`; its result is 0 unless it is an
//                              input statement, which returns 0 or a negative trap code
//               Inline         compiled in place: `coursec` reads its fields with getnum/lookup
//                              and calls the runtime operation `inline_NAME()`
//               DeclareNum     DCLNUM: the routine takes the program's symbol capacity
//               DeclareStr     DCLSTR: the routine takes the symbol capacity and the pool size
//               Condition      IFGOTO: the routine takes whether field 0 is a label
//               CallSelection  ONCALL: field 0 selects one of the routines in fields 1..n
//               JumpSelection  ONGOTO: field 0 selects one of the labels in fields 1..n
//               Keytrap        KEYTRAP: binds a function key (fields: Fn, routine)
//   trap_field: the field whose "Y" makes the content dispatch on a negative result, or -1
//
// The fields of every statement follow the list: for each, its forms (most statements have one),
// and in each form the role of every field.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#define COURSE_STATEMENTS(X)   \
  /* statement core */         \
  X(DCLNUM, DeclareNum, -1)    \
  X(DCLSTR, DeclareStr, -1)    \
  X(SETNUM, Routine, -1)       \
  X(COMPUT, Routine, -1)       \
  X(INCNUM, Routine, -1)       \
  X(DECNUM, Routine, -1)       \
  X(RANDOM, Inline, -1)        \
  X(NUMTAB, Routine, -1)       \
  X(IFGOTO, Condition, -1)     \
  X(SETSTR, Routine, -1)       \
  X(SUBSTR, Routine, -1)       \
  X(LENGTH, Routine, -1)       \
  X(NUMSTR, Routine, -1)       \
  X(STRNUM, Routine, -1)       \
  X(ENDRUN, Inline, -1)        \
  X(CURSOR, Inline, -1)        \
  X(ONCALL, CallSelection, -1) \
  X(ONGOTO, JumpSelection, -1) \
  X(KEYTRAP, Keytrap, -1)      \
  /* screen and text */        \
  X(SHOWTX, Routine, -1)       \
  X(CLRSCR, Routine, -1)       \
  X(WINDOW, Routine, -1)       \
  X(SCREEN, Routine, -1)       \
  X(PALETE, Routine, -1)       \
  X(PAUSE, Routine, -1)        \
  X(DEFWIN, Routine, -1)       \
  X(WINTXT, Routine, -1)       \
  X(LOADPC, Routine, -1)       \
  /* frames */                 \
  X(GETTXT, Routine, -1)       \
  /* keyboard and input */     \
  X(WAITKY, Routine, 2)        \
  X(TIMEKY, Routine, -1)       \
  X(INPNUM, Routine, 7)        \
  X(INPSTR, Routine, 8)        \
  X(INPKEY, Routine, 5)        \
  X(CHOOSE, Routine, 7)        \
  /* graphics */               \
  X(DRLINE, Inline, -1)        \
  X(DRRECT, Inline, -1)        \
  X(DRTRI, Inline, -1)         \
  X(DRRING, Inline, -1)        \
  X(RADICL, Inline, -1)        \
  X(GRFILL, Routine, -1)       \
  X(GRDIGT, Routine, -1)       \
  X(GRTEXT, Routine, -1)       \
  /* files, programs, clock */ \
  X(OPENFL, Routine, -1)       \
  X(DOSCMD, Routine, -1)       \
  X(DATIME, Routine, -1)

namespace course {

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

namespace statement_fields {

using R = FieldRole;
inline constexpr const char* kYesNo = "YN";

inline constexpr FieldInfo kDclnum[] = {
    {R::Number, "minimum"}, {R::Number, "maximum"}, {R::Declared, "name"}};
inline constexpr StatementForm DCLNUM[] = {{nullptr, false, kDclnum, 2}};

inline constexpr FieldInfo kDclstr[] = {{R::Number, "maximum length"}, {R::Declared, "name"}};
inline constexpr StatementForm DCLSTR[] = {{nullptr, false, kDclstr, 1}};

inline constexpr FieldInfo kSetnum[] = {{R::Number, "value"}, {R::NumericTarget, "variable"}};
inline constexpr StatementForm SETNUM[] = {{nullptr, false, kSetnum, 1}};

inline constexpr FieldInfo kComput[] = {{R::NumericTarget, "target"}, {R::Token, "token"}};
inline constexpr StatementForm COMPUT[] = {{nullptr, false, kComput, 1}};

inline constexpr FieldInfo kStep[] = {{R::NumericTarget, "variable"}};
inline constexpr StatementForm INCNUM[] = {{nullptr, false, kStep, 0}};
inline constexpr StatementForm DECNUM[] = {{nullptr, false, kStep, 0}};

inline constexpr FieldInfo kRandom[] = {
    {R::NumericTarget, "variable"}, {R::Number, "low"}, {R::Number, "high"}};
inline constexpr StatementForm RANDOM[] = {{nullptr, false, kRandom}};

inline constexpr FieldInfo kNumtabFill[] = {
    {R::Keyword, "I: fill"}, {R::Number, "from"}, {R::Number, "to"}, {R::Number, "value"}};
inline constexpr FieldInfo kNumtabPut[] = {
    {R::Keyword, "P: put"}, {R::Number, "entry"}, {R::Number, "value"}};
inline constexpr FieldInfo kNumtabGet[] = {
    {R::Keyword, "G: get"}, {R::Number, "entry"}, {R::NumericTarget, "variable"}};
inline constexpr StatementForm NUMTAB[] = {
    {"I", false, kNumtabFill}, {"P", false, kNumtabPut}, {"G", false, kNumtabGet}};

inline constexpr FieldInfo kIfgoto[] = {{R::Label, "label"},         {R::Operand, "left operand"},
                                        {R::Operator, "operator"},   {R::Operand, "right operand"},
                                        {R::Connector, "connector"}, {R::Operand, "left operand"},
                                        {R::Operator, "operator"},   {R::Operand, "right operand"}};
inline constexpr StatementForm IFGOTO[] = {{nullptr, false, kIfgoto, 4, 0}};
// The condition of `if` and `elif`: IFGOTO's fields without the label.
inline constexpr StatementForm kCondition[] = {
    {nullptr, false, std::span<const FieldInfo>(kIfgoto).subspan(1), 3, 0}};

inline constexpr FieldInfo kSetstr[] = {{R::StringTarget, "target"}, {R::Text, "source"}};
inline constexpr StatementForm SETSTR[] = {{nullptr, false, kSetstr, 1}};

inline constexpr FieldInfo kSubstr[] = {{R::StringTarget, "target"},
                                        {R::StringSource, "source"},
                                        {R::Number, "first position"},
                                        {R::Number, "last position"}};
inline constexpr StatementForm SUBSTR[] = {{nullptr, false, kSubstr}};

inline constexpr FieldInfo kLength[] = {{R::NumericTarget, "target"}, {R::StringSource, "source"}};
inline constexpr StatementForm LENGTH[] = {{nullptr, false, kLength}};
inline constexpr StatementForm STRNUM[] = {{nullptr, false, kLength}};

inline constexpr FieldInfo kNumstr[] = {{R::StringTarget, "target"}, {R::NumericSource, "source"}};
inline constexpr StatementForm NUMSTR[] = {{nullptr, false, kNumstr}};

inline constexpr FieldInfo kEndrun[] = {{R::Number, "exit status"}};
inline constexpr StatementForm ENDRUN[] = {{nullptr, false, kEndrun}};

inline constexpr FieldInfo kCursor[] = {{R::Number, "0 hides, other values show"}};
inline constexpr StatementForm CURSOR[] = {{nullptr, false, kCursor}};

inline constexpr FieldInfo kOncall[] = {{R::Number, "selector"}, {R::Routine, "routine"}};
inline constexpr StatementForm ONCALL[] = {{nullptr, false, kOncall, 1}};

inline constexpr FieldInfo kOngoto[] = {{R::Number, "selector"}, {R::Label, "label"}};
inline constexpr StatementForm ONGOTO[] = {{nullptr, false, kOngoto, 1}};

inline constexpr FieldInfo kKeytrap[] = {{R::FunctionKey, "key"}, {R::Routine, "routine"}};
inline constexpr StatementForm KEYTRAP[] = {{nullptr, false, kKeytrap}};

inline constexpr FieldInfo kShowtx[] = {
    {R::Number, "row"},
    {R::Number, "column"},
    {R::Number, "foreground"},
    {R::Number, "background"},
    {R::Flag, "direction (H across, V down)", "HV", false, "lays the text out down"},
    {R::Number, "count (highlight colour)"},
    {R::ShowItem, "item"},
    {R::Present, "reverse video in monochrome", nullptr, true}};
inline constexpr StatementForm SHOWTX[] = {{nullptr, false, kShowtx}};

inline constexpr FieldInfo kClrscr[] = {{R::Number, "background"}};
inline constexpr StatementForm CLRSCR[] = {{nullptr, false, kClrscr}};

inline constexpr FieldInfo kWindow[] = {
    {R::Number, "top row"},
    {R::Number, "left column"},
    {R::Number, "bottom row"},
    {R::Number, "right column"},
    {R::Number, "background"},
    {R::Number, "foreground or box colour (draws the box)", nullptr, true},
    {R::Present, "open from the middle", nullptr, true}};
inline constexpr StatementForm WINDOW[] = {{nullptr, false, kWindow}};

inline constexpr FieldInfo kScreen[] = {{R::Number, "video mode"}};
inline constexpr StatementForm SCREEN[] = {{nullptr, false, kScreen}};

inline constexpr FieldInfo kPalete[] = {{R::Number, "palette"}};
inline constexpr StatementForm PALETE[] = {{nullptr, false, kPalete}};

inline constexpr FieldInfo kPause[] = {{R::Number, "seconds"}};
inline constexpr StatementForm PAUSE[] = {{nullptr, false, kPause}};

inline constexpr FieldInfo kDefwin[] = {{R::Number, "window"},
                                        {R::Number, "top row"},
                                        {R::Number, "left column"},
                                        {R::Number, "bottom row"},
                                        {R::Number, "right column"},
                                        {R::Number, "foreground"},
                                        {R::Number, "highlight foreground"},
                                        {R::Number, "background"},
                                        {R::Flag, "box", kYesNo},
                                        {R::Flag, "reverse highlight in monochrome", kYesNo},
                                        {R::Flag, "clear the text now", kYesNo},
                                        {R::Flag, "shadow", kYesNo}};
inline constexpr StatementForm DEFWIN[] = {{nullptr, false, kDefwin}};

inline constexpr FieldInfo kWintxt[] = {{R::Number, "window"}, {R::ShowItem, "item"}};
inline constexpr StatementForm WINTXT[] = {{nullptr, false, kWintxt, 1}};

inline constexpr FieldInfo kLoadpc[] = {
    {R::Text, "file"},
    {R::Option, "layout", "CEeMVW"},
    {R::ByOption,
     "C and the default: F replaces the screen, anything else merges; M: the byte offset; W: the "
     "top row",
     nullptr, true},
    {R::Number, "W: left column", nullptr, true},
    {R::Number, "W: bottom row", nullptr, true},
    {R::Number, "W: right column", nullptr, true}};
inline constexpr StatementForm LOADPC[] = {{nullptr, false, kLoadpc}};

inline constexpr FieldInfo kGettxt[] = {{R::StringTarget, "target"}, {R::FrameItem, "item"}};
inline constexpr StatementForm GETTXT[] = {{nullptr, false, kGettxt}};

inline constexpr FieldInfo kWaitky[] = {
    {R::Flag, "mode", "0123456", false, "returns at once and leaves the variable as it was"},
    {R::NumericTarget, "result"},
    {R::TrapFlag, "trap flag", kYesNo, true},
    {R::NumericTarget, "key as read", nullptr, true}};
inline constexpr StatementForm WAITKY[] = {{nullptr, false, kWaitky}};

inline constexpr FieldInfo kTimeky[] = {
    {R::NumericTarget, "seconds left"}, {R::Number, "seconds"}, {R::NumericTarget, "key"}};
inline constexpr StatementForm TIMEKY[] = {{nullptr, false, kTimeky}};

inline constexpr FieldInfo kInpnum[] = {{R::NumericTarget, "variable"},
                                        {R::Flag, "echo", kYesNo},
                                        {R::Number, "foreground"},
                                        {R::Number, "background"},
                                        {R::Number, "row"},
                                        {R::Number, "column"},
                                        {R::Number, "length"},
                                        {R::TrapFlag, "trap flag", kYesNo}};
inline constexpr StatementForm INPNUM[] = {{nullptr, false, kInpnum}};

inline constexpr const char* kCaseLetters = "ULN";
inline constexpr FieldInfo kInpstr[] = {{R::StringTarget, "variable"},
                                        {R::Flag, "echo", kYesNo},
                                        {R::Number, "foreground"},
                                        {R::Number, "background"},
                                        {R::Flag, "case (U upper, L lower, N as typed)",
                                         kCaseLetters, false, "keeps the case as typed"},
                                        {R::Number, "row"},
                                        {R::Number, "column"},
                                        {R::LengthOrTemplate, "length or template"},
                                        {R::TrapFlag, "trap flag", kYesNo}};
inline constexpr StatementForm INPSTR[] = {{nullptr, false, kInpstr}};

inline constexpr FieldInfo kInpkey[] = {{R::StringTarget, "variable"},
                                        {R::Flag, "echo", kYesNo},
                                        {R::Number, "foreground"},
                                        {R::Number, "background"},
                                        {R::Flag, "case (U upper, L lower, N as typed)",
                                         kCaseLetters, false, "keeps the case as typed"},
                                        {R::TrapFlag, "trap flag", kYesNo}};
inline constexpr StatementForm INPKEY[] = {{nullptr, false, kInpkey}};

inline constexpr FieldInfo kChooseKey[] = {
    {R::Keyword, "0: one key"},    {R::Character, "lowest key"},
    {R::Character, "highest key"}, {R::NumericTarget, "variable"},
    {R::Flag, "echo", kYesNo},     {R::Number, "foreground"},
    {R::Number, "background"},     {R::TrapFlag, "trap flag", kYesNo}};
inline constexpr FieldInfo kChoose[] = {
    {R::Number, "digits"},     {R::Number, "low"},
    {R::Number, "high"},       {R::NumericTarget, "variable"},
    {R::Flag, "echo", kYesNo}, {R::Number, "foreground"},
    {R::Number, "background"}, {R::TrapFlag, "trap flag", kYesNo}};
inline constexpr StatementForm CHOOSE[] = {{"0", false, kChooseKey}, {nullptr, false, kChoose}};

inline constexpr FieldInfo kDrline[] = {{R::Number, "row 1"},  {R::Number, "column 1"},
                                        {R::Number, "row 2"},  {R::Number, "column 2"},
                                        {R::Number, "colour"}, {R::Number, "spacing"}};
inline constexpr StatementForm DRLINE[] = {{nullptr, false, kDrline}};

inline constexpr FieldInfo kDrrect[] = {{R::Number, "row 1"},
                                        {R::Number, "column 1"},
                                        {R::Number, "row 2"},
                                        {R::Number, "column 2"},
                                        {R::Number, "colour"}};
inline constexpr StatementForm DRRECT[] = {{nullptr, false, kDrrect}};

inline constexpr FieldInfo kDrtri[] = {
    {R::Number, "row 1"},  {R::Number, "column 1"},
    {R::Number, "row 2"},  {R::Number, "column 2"},
    {R::Number, "row 3"},  {R::Number, "column 3"},
    {R::Number, "colour"}, {R::Unused, "not read", nullptr, true}};
inline constexpr StatementForm DRTRI[] = {{nullptr, false, kDrtri}};

inline constexpr FieldInfo kDrring[] = {
    {R::Number, "text row"}, {R::Number, "text column"}, {R::Number, "colour"}};
inline constexpr StatementForm DRRING[] = {{nullptr, false, kDrring}};

inline constexpr FieldInfo kRadicl[] = {{R::Number, "text row"},
                                        {R::Number, "text column"},
                                        {R::Number, "width in cells"},
                                        {R::Number, "colour"}};
inline constexpr StatementForm RADICL[] = {{nullptr, false, kRadicl}};

inline constexpr FieldInfo kGrfill[] = {
    {R::Number, "row"}, {R::Number, "column"}, {R::Number, "colour"}};
inline constexpr StatementForm GRFILL[] = {{nullptr, false, kGrfill}};

inline constexpr FieldInfo kGrdigt[] = {{R::Glyph, "glyph"},
                                        {R::Number, "row"},
                                        {R::Number, "column"},
                                        {R::Flag, "placement (U raised, D lowered, X dots)", "UDX",
                                         false, "takes the row and column as dots, as X does"},
                                        {R::Number, "colour"}};
inline constexpr StatementForm GRDIGT[] = {{nullptr, false, kGrdigt}};

inline constexpr FieldInfo kGrtext[] = {{R::Number, "text row"},
                                        {R::Number, "half-cell column"},
                                        {R::Number, "colour"},
                                        {R::Text, "text"}};
inline constexpr StatementForm GRTEXT[] = {{nullptr, false, kGrtext}};

inline constexpr FieldInfo kOpenfl[] = {
    {R::Number, "file number (0 is standard input)"},
    {R::Text, "file name"},
    {R::Flag,
     "option (files 1 to 4: r, x, w, a; file 0: r, r+, w, w+, "
     "a, a+, x, x+)",
     "rxwa", false, "reports INVALID OPEN OPTION and opens nothing"},
    {R::NumericTarget, "error code"}};
inline constexpr StatementForm OPENFL[] = {{nullptr, false, kOpenfl}};

inline constexpr FieldInfo kDoscmdInterrupt[] = {{R::Keyword, "SYSINT"},
                                                 {R::Number, "interrupt"},
                                                 {R::Number, "AX"},
                                                 {R::Number, "BX"},
                                                 {R::Number, "CX"},
                                                 {R::Number, "DX"},
                                                 {R::NumericTarget, "AX after", nullptr, true},
                                                 {R::NumericTarget, "BX after", nullptr, true},
                                                 {R::NumericTarget, "CX after", nullptr, true},
                                                 {R::NumericTarget, "DX after", nullptr, true}};
inline constexpr FieldInfo kDoscmd[] = {{R::Text, "command line"}};
inline constexpr StatementForm DOSCMD[] = {{"SYSINT", true, kDoscmdInterrupt},
                                           {nullptr, false, kDoscmd}};

inline constexpr FieldInfo kDatime[] = {{R::StringTarget, "target (29 characters)"}};
inline constexpr StatementForm DATIME[] = {{nullptr, false, kDatime}};

}  // namespace statement_fields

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
   trap,                                        \
   statement_fields::name,                      \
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
