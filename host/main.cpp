// pchost: the emulated PC's monitor, keyboard and speaker. Creates a machine, runs a program on
// it and ends with the program's exit status. Started under the name of one of the course's
// programs (a link named tutor, intro, PIXSHOW or chrtab), it is that program.
#include <string_view>

#include "host/course_tasks.h"
#include "host/host_main.h"

int main(int argc, char** argv) {
  const std::vector<pc::Task> tasks = host::course_tasks();
  std::string_view called = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  called.remove_prefix(called.rfind('/') == std::string_view::npos ? 0 : called.rfind('/') + 1);
  for (const pc::Task& task : tasks)
    if (called == task.name) return host::host_main(argc, argv, tasks, task.name);
  return host::host_main(argc, argv, tasks);
}
