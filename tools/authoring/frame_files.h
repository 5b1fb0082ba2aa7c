// The frame files: the texts (.FRM), each ended by the frame end character, and the index
// (.IND) of 9-byte records: the text's offset as 7 decimal characters, then CR LF; -1 for a
// number without a frame.
#pragma once

#include <map>
#include <string>

namespace authoring {

constexpr std::size_t kIndexRecordSize = 9;
constexpr long kMaxTextOffset = 9999999;

struct FrameFiles {
  std::string text;   // .FRM
  std::string index;  // .IND
};

// The pair for frames 0 to the highest number in `frames`. False when the texts outgrow the
// offsets the index can hold.
bool build_frame_files(const std::map<int, std::string>& frames, char end_character,
                       FrameFiles& files);

// Writes base + ".FRM" and base + ".IND"; false with `error` set when a file cannot be written.
bool write_frame_files(const std::string& base, const FrameFiles& files, std::string& error);

// One index record for a text at `offset` (-1: no frame).
std::string index_record(long offset);

}  // namespace authoring
