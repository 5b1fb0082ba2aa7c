// A course program as read from its sources: routines made of steps, and the errors found.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "compiler/diagnostics.h"

namespace coursec {

// Describe: our extension, `describe "ITEM"`, a figure's description for a listener.
enum class StepKind { Statement, Label, If, Repeat, Call, Return, Beep, Goto, Describe };

struct Step;
using Block = std::vector<Step>;

// One test of an if/elif chain.
struct Branch {
  Location where;
  std::string condition;    // code page 437 bytes
  int argument_column = 0;  // where the condition's first character stands on its line
  Block body;
};

struct Step {
  StepKind kind = StepKind::Statement;
  Location where;
  std::string name;              // statement name; label; call or goto target
  std::string argument;          // statement argument text or describe item, code page 437
  int argument_column = 0;       // the column of the argument text's first character (call and
                                 // goto: of the name)
  std::vector<Branch> branches;  // If: the if and its elifs, in order
  bool has_else = false;
  Block else_body;
  int count = 0;  // Repeat
  Block body;     // Repeat
  // Input statements with a set trap flag: function key number -> routine that handles it,
  // filled by the analysis from the KEYTRAPs before this step in source order.
  std::map<int, std::string> dispatch;
};

struct Routine {
  std::string name;
  Location where;
  Block body;
};

struct Program {
  std::vector<std::string> files;  // as named on the command line
  bool has_header = false;
  std::string name;
  int symbols = 0;
  int strings = 0;
  std::vector<Routine> routines;  // in source order; the first is the entry
};

}  // namespace coursec
