// The readable frame source: numbered frames and their texts.
//
//   %end ~          the frame end character (one character, or its decimal code)
//   %marker ^       the highlight marker (optional; a frame with an odd count is reported)
//   %frame 371      starts frame 371; its text is the lines up to the next %frame
//   %# comment      ignored
//   %%text          a text line that starts with "%"
//
// A frame's lines are joined with CR LF; trailing empty lines are dropped.
#pragma once

#include <istream>
#include <map>
#include <string>

#include "libs/frame_source/source_error.h"

namespace authoring {

constexpr int kMaxFrameNumber = 99999;
constexpr std::size_t kMaxFrameLength = 1920;

struct FrameSet {
  char endCharacter = 0;
  bool hasEnd = false;
  char marker = 0;
  bool hasMarker = false;
  std::map<int, std::string> frames;  // code page 437 texts
  SourceErrors warnings;              // each a warning
};

// Adds the frames of one source file to `set`; errors are appended. Several sources may go into
// one set; a frame number may appear only once.
void parse_frame_source(const std::string& file_name, std::istream& in, FrameSet& set,
                        SourceErrors& errors);

}  // namespace authoring
