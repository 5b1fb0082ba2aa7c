// Running compiled content: the steps of a routine, one after another, with its jumps, counted
// loops, calls and the dispatch after input statements.
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// The variables before a statement, to trace what it changed: FILE:LINE, then (when it changed
// any) ": X 0 -> 3, S \"\" -> \"AB\"".
class StepTrace {
 public:
  explicit StepTrace(const Runtime& rt) : rt_(rt) {
    const SymbolTable& table = rt.symbols;
    for (int e = 0; e < table.count; ++e) before_.push_back(value_text(table.entries[e]));
  }

  void report(const PreparedArgs& args) const {
    std::string changes;
    const SymbolTable& table = rt_.symbols;
    const int known = std::min<int>(table.count, static_cast<int>(before_.size()));
    int group = 0;  // the first entry of the declaration the entry belongs to
    for (int e = 0; e < known; ++e) {
      const Symbol& symbol = table.entries[e];
      if (e >= group + std::max<int>(table.entries[group].count, 1)) group = e;
      const std::string& was = before_[static_cast<std::size_t>(e)];
      std::string now = value_text(symbol);
      if (now == was) continue;
      std::string name = symbol.name;
      if (symbol.count > 1) name += "[" + std::to_string(e - group) + "]";
      changes += (changes.empty() ? ": " : ", ") + name + " " + was + " -> " + now;
    }
    rt_.machine.trace(std::string(args.file) + ":" + std::to_string(args.line) + changes);
  }

 private:
  std::string value_text(const Symbol& symbol) const {
    if (symbol.kind != 'S') return std::to_string(symbol.value);
    const SymbolTable& table = rt_.symbols;
    std::string text = "\"";
    for (int k = symbol.value; k >= 0 && k < table.pool_size && table.pool[k]; ++k) {
      auto c = static_cast<unsigned char>(table.pool[k]);
      static constexpr char kHex[] = "0123456789abcdef";
      if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"')
        text += static_cast<char>(c);
      else
        text += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    }
    return text + "\"";
  }

  const Runtime& rt_;
  std::vector<std::string> before_;
};

}  // namespace

// A machine told to halt ends the program at its next call or backward jump: a loop that never
// waits (an author's `goto` to its own label) still unwinds, at the cost of one relaxed load
// per turn.
void run_routine(Runtime& rt, const CompiledProgram& program, int routine) {
  const pc::Machine& machine = rt.machine;
  machine.check_halted();
  const bool tracing = machine.traces_steps();
  RoutineDepth depth(rt);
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
    if (step.args) use_args(rt, *step.args);
    std::optional<StepTrace> trace;
    if (tracing && step.args && step.args->file && step.op != StepOp::Describe) trace.emplace(rt);
    // What the statement changed, told before anything it calls runs.
    auto traced = [&] {
      if (trace) trace->report(*step.args);
      trace.reset();
    };
    switch (step.op) {
      case StepOp::Statement:
        if (int result = step.routine(rt); traced(), result < 0 && step.count > 0) {
          if (int bound = bound_routine(program, step, -result); bound >= 0)
            run_routine(rt, program, bound);
        }
        break;
      case StepOp::Operation:
        step.operation(rt);
        break;
      case StepOp::DeclareNum:
        DCLNUM(rt, program.symbols);
        break;
      case StepOp::DeclareStr:
        DCLSTR(rt, program.symbols, program.strings);
        break;
      case StepOp::JumpIf:
        if (IFGOTO(rt, true)) jump(step.target);
        break;
      case StepOp::Test:
        if (!IFGOTO(rt, false)) jump(step.target);
        break;
      case StepOp::Jump:
        jump(step.target);
        break;
      case StepOp::Select:
        if (int target = selected(program, step, ONGOTO_value(rt)); target >= 0) jump(target);
        break;
      case StepOp::SelectCall:
        if (int target = selected(program, step, ONCALL_value(rt)); traced(), target >= 0)
          run_routine(rt, program, target);
        break;
      case StepOp::Keytrap:
        KEYTRAP(rt, step.value);
        break;
      case StepOp::Call:
        run_routine(rt, program, step.value);
        break;
      case StepOp::Return:
        return;
      case StepOp::Beep:
        alert_beep(rt);
        break;
      case StepOp::Describe:
        describe(rt, step.args->text);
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
    traced();
  }
}

}  // namespace course
