/*
 * Pairs program names with the functions that run them. tutor_task and intro_task are declared by
 * hand, so their signatures must match the definitions.
 */
#include "host/course_tasks.h"

#include "chrtab/chrtab.h"
#include "pixshow/pixshow.h"

// The course programs compiled from their content.
int tutor_task(pc::Machine& machine, const std::vector<std::string>& args);
int intro_task(pc::Machine& machine, const std::vector<std::string>& args);

namespace host {

std::vector<pc::Task> course_tasks() {
  return {{"tutor", &tutor_task},
          {"intro", &intro_task},
          {"PIXSHOW", &pixshow_main},
          {"chrtab", &chrtab_main}};
}

}  // namespace host
