// Running compiled content: the steps of a routine, one after another, with its jumps, counted
// loops, calls and the dispatch after input statements.
#include <memory>

#include "runtime/runtime.h"

namespace course {

namespace {

constexpr int kLocalCounters = 16;

// The routine bound to `key` by the dispatch pairs of an input statement, or -1.
int bound_routine(const CompiledProgram& program, const Step& step, int key) {
  const int32_t* pair = program.targets + step.target;
  for (int i = 0; i < step.count; ++i, pair += 2)
    if (pair[0] == key) return pair[1];
  return -1;
}

// The value-th (from 1) of a step's targets, or -1 for any other value.
int selected(const CompiledProgram& program, const Step& step, int value) {
  return value >= 1 && value <= step.count ? program.targets[step.target + value - 1] : -1;
}

}  // namespace

// A machine told to halt ends the program at its next call or backward jump: a loop that never
// waits (an author's `goto` to its own label) still unwinds, at the cost of one relaxed load
// per turn.
void run_routine(const CompiledProgram& program, int routine) {
  const pc::Machine& machine = Runtime::current().machine;
  machine.check_halted();
  RoutineDepth depth;
  const CompiledRoutine& compiled = program.routines[routine];
  int32_t local[kLocalCounters] = {};  // a jump into a loop finds its counter at 0, as at the start
  std::unique_ptr<int32_t[]> more;
  int32_t* counters = local;
  if (compiled.loops > kLocalCounters) {
    more = std::make_unique<int32_t[]>(compiled.loops);
    counters = more.get();
  }
  int i = 0;
  auto jump = [&](int target) {
    if (target < i) machine.check_halted();
    i = target;
  };
  while (i < compiled.size) {
    const Step& step = compiled.steps[i++];
    if (step.args) use_args(*step.args);
    switch (step.op) {
      case StepOp::Statement:
        if (int result = step.routine(); result < 0 && step.count > 0) {
          if (int bound = bound_routine(program, step, -result); bound >= 0)
            run_routine(program, bound);
        }
        break;
      case StepOp::Operation:
        step.operation();
        break;
      case StepOp::DeclareNum:
        DCLNUM(program.symbols);
        break;
      case StepOp::DeclareStr:
        DCLSTR(program.symbols, program.strings);
        break;
      case StepOp::JumpIf:
        if (IFGOTO(true)) jump(step.target);
        break;
      case StepOp::Test:
        if (!IFGOTO(false)) jump(step.target);
        break;
      case StepOp::Jump:
        jump(step.target);
        break;
      case StepOp::Select:
        if (int target = selected(program, step, ONGOTO_value()); target >= 0) jump(target);
        break;
      case StepOp::SelectCall:
        if (int target = selected(program, step, ONCALL_value()); target >= 0)
          run_routine(program, target);
        break;
      case StepOp::Keytrap:
        KEYTRAP(step.value);
        break;
      case StepOp::Call:
        run_routine(program, step.value);
        break;
      case StepOp::Return:
        return;
      case StepOp::Beep:
        alert_beep();
        break;
      case StepOp::Describe:
        describe(step.args->text);
        break;
      case StepOp::LoopStart:
        counters[step.value] = 0;
        break;
      case StepOp::LoopTest:
        if (counters[step.value] >= step.count) jump(step.target);
        break;
      case StepOp::LoopNext:
        ++counters[step.value];
        jump(step.target);
        break;
    }
  }
}

}  // namespace course
