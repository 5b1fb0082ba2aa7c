// The depth of routine calls. Counted per thread: programs a program runs (DOSCMD) share its
// thread's stack, so they share the count too.
#include "runtime/runtime.h"

namespace course {

namespace {
thread_local int call_depth = 0;
}

void enter_routine() {
  if (call_depth >= kMaxCallDepth) {
    message("\nERROR, ROUTINE CALLS NESTED DEEPER THAN %d", kMaxCallDepth);
    exit_program(kCallDepthStatus);
  }
  ++call_depth;
}

void leave_routine() { --call_depth; }

}  // namespace course
