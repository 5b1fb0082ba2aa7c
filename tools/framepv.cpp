// framepv: a frame as SHOWTX shows it, at a row, column, mode and colours, without a program.
//   framepv [OPTIONS] FRAME SOURCE.frames...   frames compiled from their sources in memory
//   framepv [OPTIONS] FRAME BASE                 frames of the pair BASE.FRM and BASE.IND
//   framepv --help | --version
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "libs/render/render.h"
#include "tools/authoring/file_watch.h"
#include "tools/authoring/frame_preview.h"
#include "tools/authoring/screen_print.h"
#include "tools/authoring/usage.h"

namespace {

// Draws one frame on a screen in memory and puts it out as text, coloured text, a dump or a PNG.
// main turns the command line into an Options, whose PreviewRequest carries the frame, its
// placement, the colours and the origin of the files; show hands that request to preview_frame and
// puts out the resulting screen. With --watch the same request is shown again after each change,
// in a loop that does not return. Small parsers for numbers, lists and characters give an empty
// optional for bad text, which main turns into a usage message.
constexpr const char* kSynopsis = "usage: framepv [OPTIONS] FRAME SOURCE...|BASE";

constexpr const char* kHelp =
    "usage: framepv [OPTIONS] FRAME SOURCE...|BASE\n"
    "Shows frame FRAME as the course's SHOWTX shows it, without writing a program: from\n"
    "frame sources (as framec takes them), or from the pair BASE.FRM and BASE.IND\n"
    "(BASE.FRM or BASE.IND name the pair too).\n"
    "  FRAME               a frame number N, or [F]N for field F of frame N\n"
    "  --at=ROW,COLUMN     where the text starts (default 0,0)\n"
    "  --mode=M            the screen mode set first, 0 to 6 (default 3)\n"
    "  --colours=FG,BG,HI  foreground, background and highlight colours, 0 to 15\n"
    "                      (default 7,0,15)\n"
    "  --down              down the screen (SHOWTX V) instead of across (H)\n"
    "  --monochrome        a monochrome display (attributes 7 and 112); --colour: a colour one\n"
    "  --config=FILE.CFG   the display, marker and end character of a program's settings\n"
    "                      (default: BASE.CFG beside a pair, when there is one)\n"
    "  --marker=C          the highlight marker (a character, or its decimal code)\n"
    "  --end=C             the frame end character (a character, or its decimal code)\n"
    "  --format=FORMAT     text, ansi (in colour) or dump (pchost's --dump format); default\n"
    "                      ansi when standard output is a terminal, else text\n"
    "  --png=FILE          write the screen as PNG (640x200 or 320x200) instead of printing it\n"
    "  --watch             show the frame again after every change to its files (Ctrl+C ends)\n"
    "  --help              show this help and exit\n"
    "  --version           show the version and exit\n"
    "Exit status: 0 shown, 1 the frame is not found or a file cannot be read or written (or\n"
    "a source has errors), 2 a wrong command line.\n";

enum class Format { Text, Ansi, Dump };

struct Options {
  authoring::PreviewRequest request;
  // Unset until --format is given, so that show can choose by whether standard output is a
  // terminal.
  std::optional<Format> format;
  std::string png;
  bool watch = false;
};

int usage(const std::string& reason) { return tools::usage_error("framepv", kSynopsis, reason); }

// Takes an optional minus and digits only: no plus sign, spaces or trailing text. The limit of six
// characters keeps the result within -99999 to 999999, so stoi cannot overflow and throw. Ranges
// such as 0 to 6 for a mode are not judged here.
std::optional<int> number(const std::string& text) {
  if (text.empty() || text.size() > 6) return std::nullopt;
  std::size_t digits = text[0] == '-' ? 1 : 0;
  if (digits == text.size() || text.find_first_not_of("0123456789", digits) != std::string::npos)
    return std::nullopt;
  return std::stoi(text);
}

// "A,B,..." as exactly `count` numbers.
std::optional<std::vector<int>> numbers(const std::string& text, std::size_t count) {
  std::vector<int> values;
  // The bound is <= so that an empty last item is seen and refused: for "1," the second pass
  // starts at 2, the length, and number gets an empty string. For "3,10" the passes start at 0 and
  // 2, then at becomes 5, past the length of 4, and the loop ends.
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    const std::optional<int> value = number(text.substr(at, comma - at));
    if (!value) return std::nullopt;
    values.push_back(*value);
    at = comma + 1;
  }
  if (values.size() != count) return std::nullopt;
  return values;
}

// One character, or its decimal code with two or more digits, as in frame sources.
std::optional<char> character(const std::string& text) {
  // A single digit is the character itself: 7 gives the character 7, while 07 goes on to number
  // and gives code 7.
  if (text.size() == 1) return text[0];
  const std::optional<int> code = number(text);
  if (!code || *code < 0 || *code > 255) return std::nullopt;
  return static_cast<char>(*code);
}

// Only the text is put in upper case, so the ending has to be given in upper case already.
bool ends_with_either_case(const std::string& text, const std::string& ending) {
  if (text.size() < ending.size()) return false;
  for (std::size_t k = 0; k < ending.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(text[text.size() - ending.size() + k])) !=
        ending[k])
      return false;
  return true;
}

// The files named: one BASE of a pair (BASE, BASE.FRM or BASE.IND), else frame sources.
authoring::FrameOrigin origin_of(const std::vector<std::string>& files) {
  if (files.size() == 1) {
    const std::string& file = files[0];
    if (ends_with_either_case(file, ".FRM") || ends_with_either_case(file, ".IND"))
      return {{}, file.substr(0, file.size() - 4)};
    // BASE may be a file itself: the program coursec made.
    std::error_code ignored;
    // A name counts as a base when its .FRM file is there, even if a file of the bare name exists
    // too, or when nothing of that name exists and it does not end like a source. A missing
    // X.frames thus stays a source. The error_code overloads keep file system errors from
    // throwing.
    if (std::filesystem::is_regular_file(file + ".FRM", ignored) ||
        (!std::filesystem::exists(file, ignored) && !ends_with_either_case(file, ".FRAMES")))
      return {{}, file};
  }
  return {files, ""};
}

// The files whose changes show the frame again.
std::vector<std::string> watched_files(const authoring::PreviewRequest& request) {
  std::vector<std::string> files = request.origin.sources;
  if (files.empty()) {
    for (const char* extension : {".FRM", ".IND", ".CFG"})
      files.push_back(request.origin.base + extension);
  } else if (request.configFile) {
    files.push_back(*request.configFile);
  }
  return files;
}

// 0 shown, 1 not.
int show(const Options& options) {
  std::string error;
  const std::optional<authoring::Preview> preview =
      authoring::preview_frame(options.request, error);
  if (!preview) {
    std::fprintf(stderr, "framepv: %s\n", error.c_str());
    return 1;
  }
  // A preview can come back with messages as well; they are then printed in place of the screen,
  // and the frame counts as not shown.
  if (!preview->messages.empty()) {
    for (const std::string& message : preview->messages)
      std::fprintf(stderr, "framepv: %s\n", message.c_str());
    return 1;
  }
  if (!options.png.empty()) {
    if (!render::write_png(render::render(preview->screen), options.png)) {
      std::fprintf(stderr, "framepv: cannot write %s: %s\n", options.png.c_str(),
                   std::strerror(errno));
      return 1;
    }
    return 0;
  }
  const Format format =
      options.format.value_or(isatty(STDOUT_FILENO) ? Format::Ansi : Format::Text);
  const std::string shown = format == Format::Dump   ? render::dump(preview->screen)
                            : format == Format::Ansi ? authoring::ansi_screen(preview->screen)
                                                     : authoring::plain_screen(preview->screen);
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  std::fflush(stdout);
  return 0;
}

int watch(const Options& options) {
  authoring::FileWatch files(watched_files(options.request));
  // With --png the screen is not printed on the terminal, so nothing is cleared and the lines
  // telling of each written file stay in view.
  const bool clear = !options.png.empty() ? false : isatty(STDOUT_FILENO);
  for (;;) {
    if (clear) std::fputs("\x1b[H\x1b[2J", stdout);
    // A failed show does not end the loop, so a source can be corrected while it is watched; the
    // status only decides whether the PNG is reported as written.
    if (show(options) == 0 && !options.png.empty())
      std::fprintf(stderr, "framepv: wrote %s\n", options.png.c_str());
    std::fflush(stdout);
    files.wait();
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  authoring::PreviewRequest& request = options.request;
  std::vector<std::string> positional;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    const std::size_t equals = arg.find('=');
    // The split is at the first equals sign only, so a value may hold more of them:
    // --config=a=b.CFG has the value a=b.CFG. Without one, name is the whole argument.
    const std::string name = arg.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : arg.substr(equals + 1);
    // Tells --at from --at=, which both have an empty value; the first ends as an unknown option,
    // the second as a bad ROW,COLUMN.
    const bool has_value = equals != std::string::npos;
    // Arguments are taken in order, so --help wins over a mistake after it but not over one before
    // it.
    if (const std::optional<int> status = tools::help_or_version(arg, "framepv", kHelp)) {
      return *status;
    } else if (name == "--at" && has_value) {
      const auto at = numbers(value, 2);
      if (!at) return usage("--at takes ROW,COLUMN, not " + value);
      request.row = (*at)[0];
      request.column = (*at)[1];
    } else if (name == "--mode" && has_value) {
      const auto mode = number(value);
      if (!mode) return usage("--mode takes a number, not " + value);
      request.mode = *mode;
    } else if (name == "--colours" && has_value) {
      const auto colours = numbers(value, 3);
      if (!colours) return usage("--colours takes FG,BG,HI, not " + value);
      request.foreground = (*colours)[0];
      request.background = (*colours)[1];
      request.highlight = (*colours)[2];
    } else if (arg == "--down") {
      // Flags are compared with the whole argument, so --down=1 ends as an unknown option.
      request.down = true;
    } else if (arg == "--monochrome" || arg == "--colour") {
      request.monochrome = arg == "--monochrome";
    } else if (name == "--config" && has_value && !value.empty()) {
      request.configFile = value;
    } else if ((name == "--marker" || name == "--end") && has_value) {
      const auto c = character(value);
      if (!c) return usage(name + " takes a character or its decimal code, not " + value);
      (name == "--marker" ? request.marker : request.endCharacter) = *c;
    } else if (name == "--format" && has_value) {
      if (value == "text")
        options.format = Format::Text;
      else if (value == "ansi")
        options.format = Format::Ansi;
      else if (value == "dump")
        options.format = Format::Dump;
      else
        return usage("--format takes text, ansi or dump, not " + value);
    } else if (name == "--png" && has_value && !value.empty()) {
      options.png = value;
    } else if (arg == "--watch") {
      options.watch = true;
    } else if (arg == "--") {
      // Everything after -- is positional, which lets a file name begin with a minus.
      positional.insert(positional.end(), argv + k + 1, argv + argc);
      break;
    } else if (arg.starts_with("-") && arg != "-") {
      return usage("unknown option " + arg);
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.empty()) return usage("no FRAME");
  if (positional.size() == 1) return usage("no SOURCE or BASE");
  request.item = positional[0];
  // Runs before origin is set, so a problem found here lies in the options or the frame, and it
  // ends the run as a usage error before origin_of looks at the files.
  if (const std::string problem = authoring::request_problem(request); !problem.empty())
    return usage(problem);
  request.origin = origin_of({positional.begin() + 1, positional.end()});
  return options.watch ? watch(options) : show(options);
}
