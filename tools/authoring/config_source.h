// The readable configuration source and the 51-byte configuration record it becomes.
//
// One setting a line, its name as the runtime calls it, then its value; "#" starts a comment
// line. Settings not given keep the values of `default_config`: enterKey 13, other numbers 0,
// characters blank.
//   colourFlag C           character settings: one character, or its decimal code ("07")
//   printerName LPT        up to 3 characters
//   demoDelay 50           numbers: -99 to 999
//   boxChars ╔ ═ ╗ ║ ╚ ╝   six characters or decimal codes
#pragma once

#include <istream>
#include <string>

#include "libs/frame_source/source_error.h"
#include "runtime/runtime.h"

namespace authoring {

constexpr std::size_t kConfigSize = 51;

course::CourseConfig default_config();

// The record of `config` (its base name is not part of it).
std::string config_record(const course::CourseConfig& config);

// Reads the settings of one source into `config`; errors are appended.
void parse_config_source(const std::string& file_name, std::istream& in,
                         course::CourseConfig& config, SourceErrors& errors);

}  // namespace authoring
