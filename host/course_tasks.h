// The course's own programs, known by name on every machine the host makes.
#pragma once

#include <vector>

#include "pc/pc.h"

namespace host {

// tutor, intro, PIXSHOW and chrtab.
std::vector<pc::Task> course_tasks();

}  // namespace host
