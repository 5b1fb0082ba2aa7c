// What coursec reports about a source: errors and warnings at a file, line and column, each of
// one kind of the table of diagnostics (its id, category, severity and what it is about), with the
// source line, a caret under the place and, where one helps, a hint and fix-its.
//
// An error is a source no program can be made of. A warning is a source the runtime has a rule
// for: the program is built and behaves as that rule says. Warnings are named by their category
// (-Wcategory) and can count as errors (-Werror, -Werror=category) or be left out (-Wno-category).
#pragma once

#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "libs/frame_source/source_error.h"

namespace coursec {

struct Location {
  int file = 0;  // index into the program's files
  int line = 0;
  int column = 1;  // in characters, from 1
};

enum class Severity { Error, Warning };

// The texts of the table that name a limit are built from it (diagnostics.cpp), the others are
// written here.
#define COURSEC_DIAGNOSTICS(X)                                                                     \
  /* errors: no program can be made */                                                             \
  X(NotText, "binary", Error, "a source that is not text (NUL bytes, control bytes)")              \
  X(ProgramLine, "program-line", Error, "a program line missing, misplaced or malformed")          \
  X(UnknownWord, "syntax", Error, "a line that begins with no keyword, statement or label")        \
  X(BadLine, "syntax", Error, "a keyword line written other than its form")                        \
  X(ArgumentText, "syntax", Error, "an argument text missing, unclosed or with text around it")    \
  X(Encoding, "encoding", Error, "a character with no code page 437 byte, or invalid UTF-8")       \
  X(Structure, "structure", Error,                                                                 \
    "routines, if, elif, else, repeat and end that do not pair, or nest too deep")                 \
  X(UndefinedLabel, "label", Error, "a jump to a label that its routine does not have")            \
  X(DuplicateLabel, "label", Error, "a label written twice in one routine")                        \
  X(UnknownRoutine, "routine", Error, "a call of a routine that the program does not have")        \
  X(DuplicateRoutine, "routine", Error, "a routine written twice")                                 \
  X(MissingTarget, "structure", Error,                                                             \
    "a jump, call or KEYTRAP without the label, routine or key it needs")                          \
  X(DescribeItem, "describe", Error, "a describe line whose item is not a frame item")             \
  X(FrameSource, "frame-source", Error, "an error in one of the program's frame sources")          \
  /* warnings: the runtime has a rule */                                                           \
  X(Undeclared, "undeclared", Warning,                                                             \
    "a variable no DCLNUM or DCLSTR declares: the run reports VARIABLE NOT FOUND and goes on")     \
  X(WrongKind, "kind", Warning,                                                                    \
    "a string variable, number or literal where the statement reads the other kind")               \
  X(NotANumber, "number", Warning,                                                                 \
    "a number field that is not all a number: its leading digits count, else it is 0")             \
  X(FieldCount, "fields", Warning,                                                                 \
    "fields missing (read as absent), left over (not read) or a condition's group cut short")      \
  X(Letter, "letter", Warning,                                                                     \
    "a flag, option or form letter outside the named ones: the statement's rule for any other")    \
  X(Operator, "operator", Warning, "an operator none of = > < >= <= !=: the term is false")        \
  X(Connector, "connector", Warning, "a connector other than & and |: the terms join by and")      \
  X(Stack, "stack", Warning,                                                                       \
    "COMPUT tokens the long stack cannot take as written (overflow, an operator short of values)") \
  X(Capacity, "capacity", Warning,                                                                 \
    "declarations beyond the program line's capacities: the run reports each entry not made")      \
  X(Declaration, "declaration", Warning,                                                           \
    "a name declared twice, a declared name that is no name, an array of no elements")             \
  X(NameLength, "name-length", Warning, limit_texts::kNameLength.chars)                            \
  X(NameCollision, "name-collision", Warning, limit_texts::kNameCollision.chars)                   \
  X(Subscript, "subscript", Warning, "a subscript outside its array or written other than [N]")    \
  X(Frame, "frame", Warning,                                                                       \
    "a frame number no frame source defines, or a frame field written other than [FIELD]FRAME")    \
  X(Literal, "literal", Warning, "a literal text whose field ends without its closing quote")      \
  X(Limits, "limits", Warning, limit_texts::kLimits.chars)                                         \
  X(EmptyCondition, "condition", Warning, "a condition without a term: it is false")               \
  X(UnusedLabel, "unused-label", Warning, "a label that no jump reaches")                          \
  X(KeytrapUnreached, "keytrap", Warning,                                                          \
    "a KEYTRAP that no path reaches before the input statement it is meant for")                   \
  X(ShowCount, "repeat-count", Warning,                                                            \
    "a SHOWTX count above 1 on a literal of two or more characters: its last one is repeated")     \
  X(OffScreen, "off-screen", Warning, "a row or column beyond the screen of the video mode")       \
  X(BlankInField, "blank", Warning, "a blank after a comma inside a field: it is part of the field")

enum class DiagnosticId {
#define COURSEC_DIAGNOSTIC_ID(id, category, severity, text) id,
  COURSEC_DIAGNOSTICS(COURSEC_DIAGNOSTIC_ID)
#undef COURSEC_DIAGNOSTIC_ID
};

// One row of the table of diagnostics.
struct DiagnosticKind {
  DiagnosticId id;
  const char* name;      // the id as the JSON and SARIF reports name it
  const char* category;  // -Wcategory
  Severity severity;     // before -Werror
  const char* text;      // what it is about, for the reference
};

std::span<const DiagnosticKind> diagnostic_kinds();
const DiagnosticKind& kind_of(DiagnosticId id);
// True when `category` names at least one warning of the table.
bool is_warning_category(std::string_view category);
// Every warning category, in the table's order, each once.
std::vector<std::string> warning_categories();

// A replacement that mends the source: `length` characters at `where` become `text`.
struct FixIt {
  Location where;
  int length = 0;
  std::string text;
};

struct Diagnostic {
  DiagnosticId id = DiagnosticId::UnknownWord;
  Location where;
  Severity severity = Severity::Error;  // as reported: a warning may count as an error
  bool promoted = false;                // a warning that counts as an error
  std::string message;
  std::string hint;
  int length = 1;  // characters the caret line marks
  std::vector<FixIt> fixits;

  const char* category() const { return kind_of(id).category; }
};

// How warnings are reported: -Werror, -Werror=CATEGORY, -Wno-CATEGORY.
struct WarningPolicy {
  bool all_errors = false;
  std::set<std::string> errors;  // categories
  std::set<std::string> silenced;
};

// How a report is written.
struct ReportOptions {
  bool color = false;
  int error_limit = 0;  // errors shown at most; 0: every one
};

class Diagnostics {
 public:
  void set_policy(WarningPolicy policy) { policy_ = std::move(policy); }

  // Records a diagnostic of kind `id`; a silenced warning is dropped. Returns it, or nullptr when
  // dropped, so that a caller can add fix-its.
  Diagnostic* report(DiagnosticId id, Location where, std::string message, std::string hint = "",
                     int length = 1);

  // Adds a fix-it to the diagnostic recorded last.
  void add_fixit(FixIt fix) {
    if (!list_.empty()) list_.back().fixits.push_back(std::move(fix));
  }

  bool empty() const { return list_.empty(); }
  int errors() const { return errors_; }
  int warnings() const { return static_cast<int>(list_.size()) - errors_; }
  const std::vector<Diagnostic>& list() const { return list_; }
  // The diagnostics in the order of the sources.
  std::vector<Diagnostic> sorted() const;

  // Every diagnostic in the order of the sources: FILE:LINE:COLUMN: error: or warning:, the
  // message and the category of a warning, then, when `texts` holds the files' texts, the source
  // line and a caret line, then the hint.
  std::string format(const std::vector<std::string>& files,
                     const std::vector<std::string>* texts = nullptr,
                     const ReportOptions& options = {}) const;
  // One JSON object a line for each diagnostic.
  std::string format_json(const std::vector<std::string>& files) const;
  // A SARIF 2.1.0 log of one run.
  std::string format_sarif(const std::vector<std::string>& files, std::string_view version) const;
  // "N errors, M warnings", or empty when there is no diagnostic.
  std::string summary() const;

 private:
  std::vector<Diagnostic> list_;
  int errors_ = 0;
  WarningPolicy policy_;
};

// The name of `candidates` closest to `name` when it is near enough to be a slip of the keyboard.
using authoring::closest_name;

}  // namespace coursec
