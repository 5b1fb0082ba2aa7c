// The host's command line and run: pchost's main, and the main of every program that is the host
// with a task of its own (tutor, intro, PIXSHOW, chrtab, test programs, course program files).
#pragma once

#include <string>
#include <vector>

#include "pc/pc.h"

namespace host {

// Runs the host's command line. `tasks` are the programs the machine knows by name. With
// `own_program` (a task name), this executable is that program: the arguments after the host's
// options (or after "--") are its command line, and PROGRAM is not given.
int host_main(int argc, char** argv, const std::vector<pc::Task>& tasks,
              const std::string& own_program = "");

}  // namespace host
