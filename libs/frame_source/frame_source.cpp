// Reading the frame source into numbered code page 437 texts.
#include "libs/frame_source/frame_source.h"

#include <algorithm>

#include "libs/frame_source/cp437_text.h"

namespace authoring {

namespace {

// The state of reading one source. A frame is open while `number` is 0 or more; its lines gather
// in `lines` and reach `set` only through finish_frame. `set` may already hold frames of earlier
// sources.
struct Parser {
  const std::string& file;
  FrameSet& set;
  SourceErrors& errors;
  int number = -1;    // the frame being read, -1 before the first
  int frameLine = 0;  // its %frame line
  std::vector<std::pair<int, std::string>> lines;
  // Keeps the missing %end from being reported again at each %frame.
  bool reportedNoEnd = false;

  void error(int line, std::string message, int column = 1, int length = 1, std::string hint = "") {
    errors.push_back({file, line, std::move(message), column, length, std::move(hint), false});
  }

  // Closes the open frame, if there is one. It runs at each %frame and once after the last line. A
  // frame that is too long is reported but still stored, so its number counts as taken.
  void finish_frame() {
    if (number < 0) return;
    while (!lines.empty() && lines.back().second.empty()) lines.pop_back();
    std::string text;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      // The two bytes of each line end count toward the length: lines of 3 and 4 characters make
      // 9.
      if (k > 0) text += "\r\n";
      text += lines[k].second;
    }
    lines.clear();
    if (text.size() > kMaxFrameLength) {
      error(frameLine, "frame " + std::to_string(number) + " has " + std::to_string(text.size()) +
                           " characters, more than 1920");
    }
    // Markers are expected in pairs; an odd count goes to the set's warnings, not to `errors`.
    if (set.hasMarker && std::count(text.begin(), text.end(), set.marker) % 2 != 0) {
      set.warnings.push_back(
          {file, frameLine,
           "frame " + std::to_string(number) + " has an odd number of highlight markers", 1, 1, "",
           true});
    }
    set.frames[number] = std::move(text);
    number = -1;
  }

  // `at`: the column of the value.
  void directive(int line, const std::string& word, const std::string& value, int at) {
    std::string message;
    // At least 1, so that a missing value still gets a caret.
    const int width = std::max<int>(static_cast<int>(value.size()), 1);
    if (word == "end" || word == "marker") {
      char character = 0;
      if (!character_value(value, character, message)) return error(line, message, at, width);
      const bool known = word == "end" ? set.hasEnd : set.hasMarker;
      const char current = word == "end" ? set.endCharacter : set.marker;
      // The open frame is not in `set.frames` yet, hence both tests. Once frames exist a setting
      // can't change, but repeating it with the same value is accepted, so each source of a set
      // may state it.
      if (number >= 0 || !set.frames.empty()) {
        if (known && current == character) return;
        return error(line, "%" + word + " must come before the first frame");
      }
      if (word == "end") {
        set.endCharacter = character;
        set.hasEnd = true;
      } else {
        set.marker = character;
        set.hasMarker = true;
      }
    } else if (word == "frame") {
      // The frame before is stored first, so that the search for a repeated number below finds it
      // too. It also leaves `number` at -1: after a bad or repeated number, the text lines that
      // follow are reported as outside a frame.
      finish_frame();
      if (!set.hasEnd && !reportedNoEnd) error(line, "no %end character before the first frame");
      reportedNoEnd = reportedNoEnd || !set.hasEnd;
      bool digits = !value.empty() && std::all_of(value.begin(), value.end(),
                                                  [](char c) { return c >= '0' && c <= '9'; });
      // Five digits at most keeps std::stoi within range and the number within 99999. Leading
      // zeros are dropped, so "007" and "7" are the same frame.
      if (!digits || value.size() > 5) {
        return error(line, "frame number \"" + value + "\" is not a number from 0 to 99999", at,
                     width);
      }
      int n = std::stoi(value);
      if (set.frames.count(n)) return error(line, "frame " + value + " appears twice", at, width);
      number = n;
      frameLine = line;
    } else if (word != "#" && word.rfind("#", 0) != 0) {
      const std::string near = closest_name(word, {"end", "marker", "frame"});
      error(line, "unknown directive %" + word, 1, static_cast<int>(word.size()) + 1,
            near.empty() ? "" : "did you mean %" + near + "?");
    }
  }

  // Outside a frame only blank lines pass without an error. Inside one, a line with an error is
  // left out of the frame and reading goes on, so one run reports the faults of many lines.
  void text_line(int line, const std::string& utf8) {
    if (number < 0) {
      const std::size_t text = utf8.find_first_not_of(" \t");
      if (text != std::string::npos)
        error(line, "text outside a frame", static_cast<int>(text) + 1);
      return;
    }
    std::string bytes, message;
    if (!utf8_to_cp437(utf8, bytes, message)) return error(line, message);
    // Searched in the converted bytes, one per character, so the offset plus 1 is a column in
    // characters.
    if (std::size_t at = bytes.find(set.endCharacter); at != std::string::npos) {
      return error(line, "the frame end character appears inside frame " + std::to_string(number),
                   static_cast<int>(at) + 1);
    }
    lines.emplace_back(line, std::move(bytes));
  }
};

}  // namespace

void parse_frame_source(const std::string& file_name, std::istream& in, FrameSet& set,
                        SourceErrors& errors) {
  Parser parser{file_name, set, errors, -1, 0, {}, false};
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Must come before the test for a single "%". Dropping the first sign turns "%%text" into the
    // text "%text".
    if (line.rfind("%%", 0) == 0) {
      parser.text_line(number, line.substr(1));
    } else if (!line.empty() && line[0] == '%') {
      std::size_t space = line.find_first_of(" \t");
      // In "%frame 371" the blank is at 6, so the word is the 5 characters from 1; the value
      // starts at 7, which is column 8.
      std::string word = line.substr(1, space == std::string::npos ? std::string::npos : space - 1);
      std::string value;
      // Without a value the column is the one just past the line's end.
      int at = static_cast<int>(line.size()) + 1;
      if (space != std::string::npos) {
        std::size_t from = line.find_first_not_of(" \t", space);
        std::size_t to = line.find_last_not_of(" \t");
        if (from != std::string::npos) {
          value = line.substr(from, to - from + 1);
          at = static_cast<int>(from) + 1;
        }
      }
      parser.directive(number, word, value, at);
    } else {
      parser.text_line(number, line);
    }
  }
  // No %frame follows the last frame, so it is stored here.
  parser.finish_frame();
}

}  // namespace authoring
