// A screen of the PC printed in a terminal: plain characters, or with the CGA's colours as ANSI
// direct-colour sequences.
#pragma once

#include <string>

#include "pc/pc.h"

namespace authoring {

// The 25 rows of the screen as UTF-8 text, blanks at the ends of rows left off. In graphics modes
// the characters recognised in the 8 by 8 cells ("?" where a cell holds something else).
std::string plain_screen(const pc::MachineBlock& screen);

// The same in colour: each text cell in its attribute's colours (blinking cells blink); in
// graphics modes recognised characters in the colour of their dots and the other cells as two
// dots of colour each ("▀": the upper half's colour on the lower half's).
std::string ansi_screen(const pc::MachineBlock& screen);

}  // namespace authoring
