// The programs the PC knows by name.
#include <strings.h>

#include "pc/pc.h"

namespace pc {

void TaskTable::add(Task task) {
  for (Task& known : tasks_)
    if (strcasecmp(known.name.c_str(), task.name.c_str()) == 0) {
      // A name that matches in any letter case replaces the earlier task in its slot, so find
      // never has two candidates for one name.
      known = std::move(task);
      return;
    }
  tasks_.push_back(std::move(task));
}

const Task* TaskTable::find(const std::string& name) const {
  std::string bare = name;
  // Only the last dot counts: "pixshow.exe" is looked up as "pixshow", while "PIXSHOW.CMP" finds
  // nothing.
  if (std::size_t dot = bare.rfind('.'); dot != std::string::npos) {
    std::string extension = bare.substr(dot);
    if (strcasecmp(extension.c_str(), ".EXE") != 0 && strcasecmp(extension.c_str(), ".COM") != 0)
      return nullptr;
    bare.erase(dot);
  }
  for (const Task& task : tasks_)
    if (strcasecmp(task.name.c_str(), bare.c_str()) == 0) return &task;
  return nullptr;
}

}  // namespace pc
