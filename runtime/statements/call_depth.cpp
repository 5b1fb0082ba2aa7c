// The depth of routine calls. Counted by the machine: programs a program runs (DOSCMD) run on
// its thread's stack, so they share the count too.
#include "runtime/runtime.h"

namespace course {

void enter_routine(Runtime& rt) {
  int& depth = rt.machine.nested_calls();
  if (depth >= kMaxCallDepth) {
    message(rt, "\nERROR, ROUTINE CALLS NESTED DEEPER THAN %d", kMaxCallDepth);
    exit_program(rt, kCallDepthStatus);
  }
  ++depth;
}

}  // namespace course
