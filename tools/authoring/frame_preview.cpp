/*
 * Shows one frame on a machine made for the purpose and returns the screen with the runtime's
 * messages. The request is checked first, then the text and index files are opened or compiled
 * into temporary files. The configuration is built up in layers, each overriding the one before.
 * The runtime's SCREEN and SHOWTX then run with argument strings, as a program would call them,
 * while console output goes to a temporary file that is read back as lines. Any failure before the
 * runtime starts ends the preview with `error` set.
 */
#include "tools/authoring/frame_preview.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "libs/frame_source/frame_source.h"
#include "runtime/runtime.h"
#include "tools/authoring/frame_files.h"

namespace authoring {

namespace {

constexpr std::size_t kConfigBytes = 51;
// 128 characters of 8 bytes each, 1024 in all: the size of either half of the font.
constexpr std::size_t kUpperTableBytes = 128 * 8;
constexpr long kHighestShownFrame = 32767;

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

File open_file(const std::string& path) {
  return File(std::fopen(path.c_str(), "rb"), &std::fclose);
}

// An anonymous file holding `bytes`, read from its start.
File file_of(const std::string& bytes) {
  // tmpfile's file has no name to clean up and is gone once closed. A null result means it could
  // not be made or filled.
  File file(std::tmpfile(), &std::fclose);
  if (file && (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
               std::fseek(file.get(), 0, SEEK_SET) != 0))
    file.reset();
  return file;
}

// Call it straight after the failure, before another call can change errno.
std::string cannot_read(const std::string& path) {
  return "cannot read " + path + ": " + std::strerror(errno);
}

// `end` and `marker` are set only by sources that state them; a pair opened from disk leaves both
// unset, so its configuration decides.
struct FramePair {
  File text{nullptr, &std::fclose};
  File index{nullptr, &std::fclose};
  std::optional<char> end, marker;
};

// The sources compiled in memory, as framec would write them.
bool compile_sources(const std::vector<std::string>& sources, FramePair& pair, std::string& error) {
  FrameSet set;
  SourceErrors errors;
  for (const std::string& name : sources) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
      error = cannot_read(name);
      return false;
    }
    parse_frame_source(name, in, set, errors);
  }
  // Reported only after all the sources are parsed, so the user sees the errors of every source at
  // once, one a line.
  for (const SourceError& e : errors) error += (error.empty() ? "" : "\n") + describe(e);
  if (!errors.empty()) return false;
  FrameFiles files;
  if (!build_frame_files(set.frames, set.endCharacter, files)) {
    error = "the frame texts are too long for the index";
    return false;
  }
  pair.text = file_of(files.text);
  pair.index = file_of(files.index);
  if (!pair.text || !pair.index) {
    error = std::string("cannot hold the frame files: ") + std::strerror(errno);
    return false;
  }
  // Passed on only when a source states it, so that a default does not override the configuration
  // file.
  if (set.hasEnd) pair.end = set.endCharacter;
  if (set.hasMarker) pair.marker = set.marker;
  return true;
}

bool open_pair(const std::string& base, FramePair& pair, std::string& error) {
  pair.text = open_file(base + ".FRM");
  if (!pair.text) {
    error = cannot_read(base + ".FRM");
    return false;
  }
  pair.index = open_file(base + ".IND");
  if (!pair.index) {
    error = cannot_read(base + ".IND");
    return false;
  }
  return true;
}

// A program's configuration, read as the runtime reads it at start-up.
bool read_config(const std::string& path, course::CourseConfig& config, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = cannot_read(path);
    return false;
  }
  char bytes[kConfigBytes] = {};
  // A short file is not an error here: gcount passes on how many bytes were really read.
  in.read(bytes, sizeof bytes);
  config = course::parse_config("PREVIEW", reinterpret_cast<const uint8_t*>(bytes),
                                static_cast<std::size_t>(in.gcount()));
  return true;
}

// The configuration a preview uses: the file asked for, else the one beside a pair.
std::optional<std::string> config_path(const PreviewRequest& request) {
  if (request.configFile) return request.configFile;
  // Sources have no base name, so there is no .CFG to look for beside them.
  if (!request.origin.sources.empty()) return std::nullopt;
  const std::string beside = request.origin.base + ".CFG";
  std::error_code ignored;
  // A missing .CFG beside the pair is fine and leaves the defaults, while a file asked for by name
  // must be readable.
  if (std::filesystem::is_regular_file(beside, ignored)) return beside;
  return std::nullopt;
}

// The upper characters of the graphics modes, as the course's launcher has chrtab install them
// (EXTASCII.TAB is the upper half of the adapter font).
void install_upper_characters(pc::Machine& machine) {
  // Without room for the table the preview goes on without it.
  const std::optional<uint32_t> address = machine.keep_resident(kUpperTableBytes);
  if (!address ||
      !machine.write_resident(*address, pc::adapter_font() + kUpperTableBytes, kUpperTableBytes))
    return;
  // Splits the linear address into segment and offset: 0x12345 becomes 0x1234 and 5. Interrupt
  // vector 1F is where the BIOS finds characters 128 to 255 in graphics modes.
  machine.set_vector_1f(static_cast<uint16_t>(*address >> 4), static_cast<uint16_t>(*address & 15));
}

std::vector<std::string> lines_of(FILE* file) {
  // Starts with one empty line so that back() is valid from the first character.
  std::vector<std::string> lines(1);
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) {
    if (c == '\r' || c == '\n') {
      // A new line starts only after a non-empty one, so CR LF counts as one end and blank lines
      // vanish: "A", CR LF, CR LF, "B" gives two lines.
      if (!lines.back().empty()) lines.emplace_back();
    } else {
      lines.back() += static_cast<char>(c);
    }
  }
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace

std::string request_problem(const PreviewRequest& request) {
  // The mode is tested first because the column limit below is looked up from it.
  if (request.mode < 0 || request.mode > 6)
    return "mode " + std::to_string(request.mode) + " is not a mode from 0 to 6";
  const int columns = pc::mode_columns(request.mode);
  if (request.row < 0 || request.row >= pc::kTextRows)
    return "row " + std::to_string(request.row) + " is off the screen (rows 0 to 24)";
  if (request.column < 0 || request.column >= columns)
    return "column " + std::to_string(request.column) + " is off the screen (columns 0 to " +
           std::to_string(columns - 1) + " in mode " + std::to_string(request.mode) + ")";
  for (int colour : {request.foreground, request.background, request.highlight})
    if (colour < 0 || colour > 15)
      return "colour " + std::to_string(colour) + " is not a colour from 0 to 15";
  // Must come before stol: it makes sure there are one to five digits, so stol cannot throw.
  if (!is_frame_item(request.item)) return "FRAME is a number N or [F]N, not " + request.item;
  // The runtime takes frame numbers as 16-bit numbers: higher ones would name another frame.
  const std::string number = request.item.substr(request.item.find(']') + 1);
  // For "[2]17" the number is 17. Without a bracket, find returns npos and npos + 1 wraps to 0, so
  // the whole item is taken. 32767 passes and 32768 is refused.
  if (std::stol(number) > kHighestShownFrame)
    return "frame " + number + " is past " + std::to_string(kHighestShownFrame) +
           ", the highest frame number SHOWTX reaches";
  return "";
}

// Accepts "17" and "[2]17", but not "[]17", "[2]" or a number of more than five digits.
bool is_frame_item(const std::string& item) {
  auto digits = [](const std::string& text) {
    return !text.empty() && text.size() <= 5 &&
           text.find_first_not_of("0123456789") == std::string::npos;
  };
  if (!item.starts_with("[")) return digits(item);
  const std::size_t close = item.find(']');
  return close != std::string::npos && digits(item.substr(1, close - 1)) &&
         digits(item.substr(close + 1));
}

// Returns nullopt only for a bad request or a file that cannot be read or made. What the runtime
// itself complains of comes back in `messages` beside the screen.
std::optional<Preview> preview_frame(const PreviewRequest& request, std::string& error) {
  error = request_problem(request);
  if (!error.empty()) return std::nullopt;
  FramePair pair;
  const bool opened = request.origin.sources.empty()
                          ? open_pair(request.origin.base, pair, error)
                          : compile_sources(request.origin.sources, pair, error);
  if (!opened) return std::nullopt;
  course::CourseConfig config;
  // Counts only when no configuration file is read, since read_config replaces the whole of
  // `config`.
  config.colour_flag = 'C';
  if (const std::optional<std::string> path = config_path(request)) {
    if (!read_config(*path, config, error)) return std::nullopt;
  }
  // Later lines win: first the configuration file, then what the sources state, then what the
  // request asks for.
  if (pair.end) config.frame_end = *pair.end;
  if (pair.marker) config.highlight_marker = *pair.marker;
  if (request.endCharacter) config.frame_end = *request.endCharacter;
  if (request.marker) config.highlight_marker = *request.marker;
  if (request.monochrome) config.colour_flag = *request.monochrome ? 'M' : 'C';

  // Declared before the machine, so it is still open when the machine, which writes to its
  // descriptor, is destroyed.
  File said(std::tmpfile(), &std::fclose);
  if (!said) {
    error = std::string("cannot hold the runtime's messages: ") + std::strerror(errno);
    return std::nullopt;
  }
  std::unique_ptr<pc::Machine> machine = pc::Machine::create(true, 0);
  machine->console().redirect_output(fileno(said.get()));
  Preview preview;
  {
    // The inner block ends the runtime while the machine it refers to still exists.
    course::Runtime rt(*machine);
    config.base_name = "PREVIEW";
    rt.config = config;
    // release() hands the files to the runtime; with get(), `pair` would close them as well.
    rt.frames.text = pair.text.release();
    rt.frames.index = pair.index.release();
    // Needed in graphics modes only, and done before SCREEN and SHOWTX so that the table is in
    // place when text is drawn.
    if (pc::mode_is_graphics(request.mode)) install_upper_characters(*machine);
    course::setargs(rt, std::to_string(request.mode).c_str());
    course::SCREEN(rt);
    // With the default settings and item 12 this gives "0,0,7,0,H,15,12".
    const std::string arguments =
        std::to_string(request.row) + "," + std::to_string(request.column) + "," +
        std::to_string(request.foreground) + "," + std::to_string(request.background) + "," +
        (request.down ? "V" : "H") + "," + std::to_string(request.highlight) + "," + request.item;
    course::setargs(rt, arguments.c_str());
    course::SHOWTX(rt);
    // Pushes out messages still buffered, before lines_of reads the file.
    machine->console().flush();
  }
  machine->copy_block(preview.screen);
  preview.messages = lines_of(said.get());
  return preview;
}

}  // namespace authoring
