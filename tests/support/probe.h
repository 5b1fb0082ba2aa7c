// The probe program of the host's tests and benchmarks, as a task.
#pragma once

#include <string>
#include <vector>

#include "pc/pc.h"

int probe_main(pc::Machine& machine, const std::vector<std::string>& args);
