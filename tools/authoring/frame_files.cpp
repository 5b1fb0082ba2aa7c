// Laying out the frame text file and its index.
#include "tools/authoring/frame_files.h"

#include <cstdio>
#include <fstream>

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

namespace {
bool write_file(const std::string& name, const std::string& bytes, std::string& error) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) error = "cannot write " + name;
  return static_cast<bool>(out);
}
}  // namespace

bool write_frame_files(const std::string& base, const FrameFiles& files, std::string& error) {
  return write_file(base + ".FRM", files.text, error) &&
         write_file(base + ".IND", files.index, error);
}

}  // namespace authoring
