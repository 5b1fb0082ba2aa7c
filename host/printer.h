// The printer of the host's settings when it is a command: the command runs with no shell, its
// words split at blanks, and reads what the PC prints.
#pragma once

#include <string>

namespace host {

// A descriptor to write what is printed into; the command reads it as its standard input. -1
// when the command cannot be started.
int open_printer_command(const std::string& command);

}  // namespace host
