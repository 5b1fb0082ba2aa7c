// One run of pchost: the machine, the program running on it on a thread of its own, and the loop
// on the calling thread that shows the machine, types keys, answers the program's waits and
// sounds its tones until the program ends.
#pragma once

#include <vector>

#include "host/options.h"
#include "host/program_start.h"
#include "host/settings.h"
#include "pc/pc.h"

namespace host {

// Runs the program of `options` on a new machine that knows `tasks`, shown and sounded as
// `settings` say; returns pchost's exit status. With `own_task`, options.program is that task's
// command line.
int run_session(const Options& options, const Settings& settings,
                const std::vector<pc::Task>& tasks, const pc::Task* own_task);

}  // namespace host
