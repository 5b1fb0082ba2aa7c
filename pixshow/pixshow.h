// PIXSHOW: shows a compressed screen picture (.CMP) over the current screen.
#pragma once

#include <string>
#include <vector>

#include "pc/pc.h"

// The task: args are the program's name and the picture's DOS name.
int pixshow_main(pc::Machine& machine, const std::vector<std::string>& args);
