// Checks of a whole program: routines, labels, argument texts, KEYTRAP bindings.
#pragma once

#include "compiler/program.h"

namespace coursec {

// Checks `program` and records, at every input statement whose trap flag is set, the routine
// that the last KEYTRAP of each key before it in source order names.
void analyse(Program& program, Diagnostics& errors);

}  // namespace coursec
