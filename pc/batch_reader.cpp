// The batch reader: a batch file is read one line at a time from where the last line ended,
// opening the file again for every line as COMMAND.COM did, so a batch file may change while it
// runs and memory does not grow with its size.
#include <cstdio>
#include <memory>
#include <string>

#include "pc/shell.h"

namespace pc::shell {

namespace {

LineRead read_line(FILE* file, std::string& line, bool& ended) {
  line.clear();
  if (ended) return LineRead::End;
  bool got = false;
  for (int c; (c = std::fgetc(file)) != EOF;) {
    if (c == kEndOfFile) {
      ended = true;
      break;
    }
    got = true;
    if (c == '\n') break;
    if (c != '\r' && line.size() < kMaxLine) line += static_cast<char>(c);
  }
  return got ? LineRead::Line : LineRead::End;
}

// The label a batch line defines, or nullopt when it is no label line.
std::optional<std::string> label_of(const std::string& line) {
  std::size_t at = skip(line, 0, is_blank);
  if (at >= line.size() || line[at] != ':') return std::nullopt;
  ++at;
  return label_key(next_word(line, at, is_delimiter));
}

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

}  // namespace

std::string label_key(std::string label) {
  while (!label.empty() && label[0] == ':') label.erase(0, 1);
  return upper(label.substr(0, 8));
}

LineRead next_line(Frame& frame, std::string& line) {
  File file(std::fopen(frame.path.c_str(), "rb"), std::fclose);
  if (file == nullptr) return LineRead::Missing;
  if (std::fseek(file.get(), frame.offset, SEEK_SET) != 0) return LineRead::Missing;
  LineRead read = read_line(file.get(), line, frame.ended);
  frame.offset = std::ftell(file.get());
  return read;
}

bool go_to_label(Frame& frame, const std::string& label, bool& missing) {
  File file(std::fopen(frame.path.c_str(), "rb"), std::fclose);
  missing = file == nullptr;
  if (missing) return false;
  std::string target = label_key(label);
  bool ended = false;
  std::string line;
  while (!target.empty() && read_line(file.get(), line, ended) == LineRead::Line) {
    if (label_of(line) == target) {
      frame.offset = std::ftell(file.get());
      frame.ended = ended;
      return true;
    }
  }
  return false;
}

}  // namespace pc::shell
