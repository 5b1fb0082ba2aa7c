// One run of pchost: the machine, the program on it, and the loop that serves the program's
// console output, its waits and its tones until it ends.
#pragma once

#include "host/options.h"

namespace host {

constexpr int kExitKeysUsedUp = 124;
constexpr int kExitHostFailed = 125;
constexpr int kExitCannotRun = 126;
constexpr int kExitNotFound = 127;

// Runs the program of `options` on a new machine and returns pchost's exit status.
int run_session(const Options& options);

}  // namespace host
