// coursec --new: a new course's sources and build lines, so that its first build runs.
#pragma once

#include <string>

namespace coursec {

// A name a course's DOS files can carry: 1 to 8 letters and digits, the first a letter.
bool is_course_name(const std::string& name);

// Writes the folder `path` (created when missing) with NAME.crs, NAME.frames, NAME.config and a
// Makefile whose tools are those of the folder `tools`; NAME is the folder's name and the
// program's base name is NAME in upper case. Writes over no file. Returns an error message, or
// an empty text with `done` saying what was written and the next commands.
std::string new_course(const std::string& path, const std::string& tools, std::string& done);

}  // namespace coursec
