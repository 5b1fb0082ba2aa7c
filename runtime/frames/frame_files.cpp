// Opening and closing the program's frame text and index files.
#include <string>

#include "runtime/runtime.h"

namespace course {

bool open_frames(Runtime& rt) {
  // A pair still open is closed first, so opening twice does not leak the earlier handles.
  close_frames(rt);

  FrameStore& frames = rt.frames;
  const std::string& base = rt.config.base_name;
  const std::string text_name = base + ".FRM";
  const std::string index_name = base + ".IND";
  frames.text = open_program_file_to_read(rt, text_name);
  if (!frames.text) {
    message(rt, "\nUnable to open %s", text_name.c_str());
    return false;
  }
  frames.index = open_program_file_to_read(rt, index_name);
  if (!frames.index) {
    message(rt, "\nUnable to open %s", index_name.c_str());
    // The text file is already open here, so both are closed: callers find either two open handles
    // or two null ones.
    close_frames(rt);
    return false;
  }
  return true;
}

void close_frames(Runtime& rt) {
  FrameStore& frames = rt.frames;
  if (frames.text) std::fclose(frames.text);
  if (frames.index) std::fclose(frames.index);
  // Null handles let a repeated call skip fclose, which must not see the same file twice.
  frames.text = nullptr;
  frames.index = nullptr;
}

}  // namespace course
