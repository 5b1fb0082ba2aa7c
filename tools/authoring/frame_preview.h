// A frame shown as SHOWTX shows it, on a machine of its own, without a program: the runtime's
// own SCREEN and SHOWTX lay it out, so markers, padding and cuts are exactly the course's.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pc/pc.h"

namespace authoring {

// Where the frames come from: frame sources (compiled in memory as framec compiles them), or the
// pair BASE.FRM and BASE.IND of a compiled program.
struct FrameOrigin {
  std::vector<std::string> sources;
  std::string base;  // used when `sources` is empty
};

struct PreviewRequest {
  FrameOrigin origin;
  std::string item;  // a frame number, or "[F]N" for field F of frame N
  int row = 0;
  int column = 0;
  int mode = 3;
  int foreground = 7;
  int background = 0;
  int highlight = 15;
  bool down = false;
  // Settings a program's configuration gives; unset: from the sources' %end and %marker, else
  // from BASE.CFG beside the pair, else colour, no marker.
  std::optional<std::string> configFile;
  std::optional<char> endCharacter;
  std::optional<char> marker;
  std::optional<bool> monochrome;
};

struct Preview {
  pc::MachineBlock screen;
  // What the runtime said while showing the frame ("ERROR, FRAME 12 NOT FOUND"), one a line.
  std::vector<std::string> messages;
};

// The screen after SCREEN mode, then SHOWTX of the item. Returns nullopt with `error` set when
// the frames cannot be read (a missing file, errors in a source: one a line, as framec says them)
// or a request is outside what SHOWTX takes on the screen.
std::optional<Preview> preview_frame(const PreviewRequest& request, std::string& error);

// What makes a request one SHOWTX cannot show on the screen ("row 30 is off the screen (rows 0
// to 24)"), or "" when there is nothing.
std::string request_problem(const PreviewRequest& request);

// Whether `item` names a frame or a field of a frame: digits, or "[" digits "]" digits.
bool is_frame_item(const std::string& item);

}  // namespace authoring
