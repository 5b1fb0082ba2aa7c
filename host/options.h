// The command line of pchost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class FrontendKind { Auto, Window, Terminal, Lines, None };
enum class Speed { Default, Classic, Fast };
// Whether a run goes on from where the last one was left (its journal of inputs). Default: ask
// with a window, terminal or lines front-end; no with none or a key script, so that scripted
// runs stay the same.
enum class Resume { Default, Ask, Yes, No };

struct Options {
  FrontendKind frontend = FrontendKind::Auto;
  std::string keys_file;
  std::string snapshots_dir;
  std::string dump_file;
  std::string png_file;
  bool virtual_clock = false;
  int64_t clock_start = 0;  // virtual clock start, seconds since 1970 of the local wall clock
  std::vector<std::pair<char, std::string>> drives;  // letter (upper case), folder
  Speed speed = Speed::Default;
  Resume resume = Resume::Default;
  std::string journal_file;  // keep the run's journal in this file and go on from it, whatever
                             // course or build made it (coursewatch's place across rebuilds)
  std::string speech_log;    // every utterance of speech as a line (speech listens even when off)
  bool trace = false;        // each runtime message's source line on standard error
  bool trace_steps = false;  // also every statement run and the variables it changed
  std::string trace_file;    // where the trace goes instead of standard error
  std::vector<std::string> program;  // the program and its arguments
};

// The virtual clock's start when --clock=virtual names no date: 1987-09-01T08:00:00.
constexpr int64_t kDefaultVirtualStart = 557481600;

// Parses the arguments after the program name. Returns an empty string, or the reason the
// command line is wrong. With `program_known` (an executable that is one program), the arguments
// after the options are that program's and may be none.
std::string parse_options(const std::vector<std::string>& args, Options& options,
                          bool program_known = false);
// "YYYY-MM-DDTHH:MM:SS" as seconds since 1970 of the same wall-clock reading; false when the text
// is not such a date.
bool parse_date_time(const std::string& text, int64_t& seconds);

// The help of the host's own options (--help adds the settings').
extern const char* const kUsage;

// The most a file the host reads (key script, settings) may hold.
constexpr std::size_t kKeyScriptLimit = 16u << 20;
constexpr std::size_t kSettingsLimit = 1u << 20;

// Reads a regular file whole, at most `limit` bytes. False, with the reason in `error`, for a
// file that cannot be read, is not a regular file (a folder, a device, a pipe) or is larger.
bool read_regular_file(const std::string& path, std::size_t limit, std::string& bytes,
                       std::string& error);

}  // namespace host
