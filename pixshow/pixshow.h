// PIXSHOW: merges a compressed screen picture (.CMP) named on the command line into the display
// memory of the machine. The program's body, callable in-process by tests.
#pragma once

#include "pc/pc.h"

int pixshow_main(pc::Machine& machine, int argc, char** argv);
