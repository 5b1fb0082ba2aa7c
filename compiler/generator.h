// The C++ of a checked program: one function a routine, over the course runtime.
#pragma once

#include <string>

#include "compiler/program.h"

namespace coursec {

// The translation unit for `program`, which `analyse` has accepted. With `task_entry` (a C
// identifier) the program is a task the build links in: the global function `task_entry` of the
// task entry's signature. Without it, a module a course program file carries: the C symbols
// course_program_entry and course_program_name that the host's loader looks up.
std::string generate_cpp(const Program& program, const std::string& task_entry = "");

}  // namespace coursec
