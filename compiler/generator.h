// The C++ of a checked program: one function a routine, over the course runtime.
#pragma once

#include <string>

#include "compiler/program.h"

namespace coursec {

// The translation unit for `program`, which `analyse` has accepted.
std::string generate_cpp(const Program& program);

}  // namespace coursec
