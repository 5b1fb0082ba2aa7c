// Checks of a whole program against the statement table: routines, labels, the fields of every
// statement, variables, frame numbers; and the KEYTRAP bindings.
#pragma once

#include <set>

#include "compiler/program.h"

namespace coursec {

// Checks `program` and records, at every input statement whose trap flag is set, the routine
// that the last KEYTRAP of each key before it in source order names. With `frames`, a frame
// number written as a number must be one of them.
void analyse(Program& program, Diagnostics& errors, const std::set<int>* frames = nullptr);

}  // namespace coursec
