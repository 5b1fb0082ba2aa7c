/*
 * Joins an error's three fields with colons, adding no line break.
 */
#include "tools/authoring/source_error.h"

namespace authoring {

std::string describe(const SourceError& error) {
  return error.file + ":" + std::to_string(error.line) + ": " + error.message;
}

}  // namespace authoring
