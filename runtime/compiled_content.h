// What compiled content uses of the course runtime: the statement routines, argument texts split
// ahead of time, and the tables of steps that coursec makes of routines. runtime/runtime.h
// includes it; the C++ that coursec generates includes only this, which keeps compiling a
// program cheap.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/statement_table.h"

namespace pc {
class Machine;
}

namespace course {

class Runtime;

// The value of a number's text: blanks and tabs, a sign, digits up to the first other character;
// wraps at 32 bits.
constexpr int32_t decimal_value(const char* text) {
  if (!text) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text)
    value = value * 10u + static_cast<uint32_t>(*text - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

// A name's binding to what the symbol table's search found for it (see BindingWord). Atomic, as
// the compiled content (and its bindings) is shared by every machine of the process, each
// running its programs on its own thread.
struct NameBinding {
  std::atomic<uint64_t> word{0};
};

// An argument text split ahead of time (coursec emits one for every statement): the fields one
// after another, each ended by a zero byte, where each starts, and a binding for each field.
struct PreparedArgs {
  const char* text;
  const int16_t* start;
  const int32_t* number;  // each field's decimal_value
  int16_t count;
  int16_t length;  // of the whole text
  NameBinding* bindings;
  const char* file;  // the statement's source file and line, or nullptr
  int line;
};

// ---------------------------------------------------------------------------------------------
// Compiled routines: coursec turns each routine into a table of steps, which run_routine runs.

enum class StepOp : uint8_t {
  Statement,   // use args, then routine(); a negative result calls the routine bound to its key
  Operation,   // use args, then operation() (the statements compiled in place)
  DeclareNum,  // use args, then DCLNUM with the program's capacity
  DeclareStr,  // use args, then DCLSTR with the program's capacities
  JumpIf,      // IFGOTO with a label: use args; jump to target when the condition holds
  Test,        // if and elif: use args; jump to target unless the condition holds
  Jump,        // to target
  Select,      // ONGOTO: use args; jump to the step of the value-th target
  SelectCall,  // ONCALL: use args; call the routine of the value-th target
  Keytrap,     // KEYTRAP: use args; bind key `value`
  Call,        // routine `value`
  Return,
  Beep,
  Describe,   // our describe line: describe(the item, args' only field), the arguments untouched
  LoopStart,  // counter `value` := 0
  LoopTest,   // jump to target once counter `value` has reached `count`
  LoopNext,   // counter `value` + 1, then jump to target
};

struct Step {
  StepOp op;
  int32_t value;
  int32_t target;  // a step; Statement, Select and SelectCall: the first of their targets
  int32_t count;   // Statement: dispatch pairs; Select and SelectCall: targets; LoopTest: times
  const PreparedArgs* args;
  int (*routine)(Runtime& rt);
  void (*operation)(Runtime& rt);
};

struct CompiledRoutine {
  const Step* steps;
  int32_t size;
  int32_t loops;  // counters of its counted loops
};

struct CompiledProgram {
  const CompiledRoutine* routines;  // the first is the entry
  // The lists steps point into: ONGOTO's steps, ONCALL's routines, and the dispatch after input
  // as pairs of function key and routine.
  const int32_t* targets;
  int symbols;  // the capacities DCLNUM and DCLSTR are given
  int strings;
};

// Runs routine `routine` of `program` on `rt` to its end or its return.
void run_routine(Runtime& rt, const CompiledProgram& program, int routine);
// run_program with the program's entry routine.
int run_program(pc::Machine& machine, const std::vector<std::string>& args,
                const CompiledProgram& program);

// ---------------------------------------------------------------------------------------------
// Statement routines: each works on the runtime of the program that runs the statement, with the
// fields that use_args or setargs made current in it.

#define COURSE_DECLARE_Routine(name) int name(Runtime& rt);
#define COURSE_DECLARE_Inline(name) void inline_##name(Runtime& rt);
#define COURSE_DECLARE_DeclareNum(name) void name(Runtime& rt, int maxsyms);
#define COURSE_DECLARE_DeclareStr(name) void name(Runtime& rt, int maxsyms, int strsize);
#define COURSE_DECLARE_Condition(name) int name(Runtime& rt, bool with_label);
#define COURSE_DECLARE_CallSelection(name) int name##_value(Runtime& rt);
#define COURSE_DECLARE_JumpSelection(name) int name##_value(Runtime& rt);
#define COURSE_DECLARE_Keytrap(name) void name(Runtime& rt, int key);
#define COURSE_DECLARE(name, kind, trap) COURSE_DECLARE_##kind(name)
COURSE_STATEMENTS(COURSE_DECLARE)
#undef COURSE_DECLARE

}  // namespace course
