// Laying out the frame text file and its index.
#include "tools/authoring/frame_files.h"

#include <unistd.h>

#include <cstdio>

#include "libs/output_file/output_file.h"

namespace authoring {

std::string index_record(long offset) {
  char record[kIndexRecordSize + 1];
  std::snprintf(record, sizeof record, "%7ld\r\n", offset);
  return std::string(record, kIndexRecordSize);
}

bool build_frame_files(const std::map<int, std::string>& frames, char end_character,
                       FrameFiles& files) {
  files = {};
  int next = 0;
  for (const auto& [number, text] : frames) {
    if (number < 0) return false;
    for (; next < number; ++next) files.index += index_record(-1);
    if (static_cast<long>(files.text.size()) > kMaxTextOffset) return false;
    files.index += index_record(static_cast<long>(files.text.size()));
    files.text += text;
    files.text += end_character;
    files.text += "\r\n";
    next = number + 1;
  }
  return true;
}

// Both files are written whole before either replaces the old one, so a failure never leaves a
// new text file beside an old index.
bool write_frame_files(const std::string& base, const FrameFiles& files, std::string& error) {
  OutputFile text, index;
  return text.open(base + ".FRM", error) && text.write(files.text, error) &&
         index.open(base + ".IND", error) && index.write(files.index, error) &&
         text.commit(error) && index.commit(error);
}

}  // namespace authoring
