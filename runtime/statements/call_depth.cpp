// The depth of routine calls, counted in the program's runtime.
#include "runtime/runtime.h"

namespace course {

void enter_routine(Runtime& rt) {
  if (rt.call_depth >= kMaxCallDepth) {
    message(rt, "\nERROR, ROUTINE CALLS NESTED DEEPER THAN %d", kMaxCallDepth);
    exit_program(rt, kCallDepthStatus);
  }
  ++rt.call_depth;
}

}  // namespace course
