// chrtab: loads EXTASCII.TAB, keeps it resident and points vector 1Fh at it, so that the graphics
// modes draw characters 128 to 255.
#pragma once

#include <string>
#include <vector>

#include "pc/pc.h"

// The task (it takes no arguments).
int chrtab_main(pc::Machine& machine, const std::vector<std::string>& args);
