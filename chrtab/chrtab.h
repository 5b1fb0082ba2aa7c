// chrtab: loads the 128 upper character shapes from EXTASCII.TAB into a resident block of the
// machine and points interrupt vector 1Fh at it. The program's body, callable in-process by tests.
#pragma once

#include "pc/pc.h"

// 0 when the table is installed; 255 when the file cannot be opened; 1 when no memory is left.
int chrtab_main(pc::Machine& machine, int argc, char** argv);
