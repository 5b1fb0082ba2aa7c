/*
 * Turns the host's argument list into an Options and reads whole files under a size limit.
 * parse_options walks the arguments from the left, using take_value to split "--name=value" and
 * parse_date_time for a virtual clock's start, and hands what follows the options to the program.
 * The first bad argument ends the walk, and its description is the return value. read_regular_file
 * stands apart from this and reports failure through its own error text.
 */
#include "host/options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace host {

const char* const kUsage =
    "usage: pchost [OPTIONS] [--] [PROGRAM [ARGUMENT...]]\n"
    "Runs PROGRAM (a task name, a batch file, a course program file, an internal command or a\n"
    "whole DOS command line) on the emulated PC, shown in a window, in the terminal or\n"
    "headless; without PROGRAM, the PC's DOS prompt.\n"
    "  --frontend=auto|window|terminal|lines|none\n"
    "                      lines: plain text for braille displays and screen readers\n"
    "  --keys=FILE         key bytes to type, one key each time the program waits for a key\n"
    "                      (/dev/null: none)\n"
    "  --snapshots=DIR     the screen at every wait, as DIR/0001.txt, DIR/0002.txt, ...\n"
    "  --dump=FILE         the screen in the dump format when the host ends\n"
    "  --png=FILE          the screen as PNG when the host ends\n"
    "  --clock=real|virtual[:YYYY-MM-DDTHH:MM:SS]\n"
    "  --drive=L:DIR       drive letter L is the folder DIR (repeatable)\n"
    "  --speed=classic|fast\n"
    "  --resume=ask|yes|no go on from where the last run of PROGRAM was left (default: ask,\n"
    "                      but no with --frontend=none or --keys); the place is kept under\n"
    "                      $XDG_STATE_HOME/vek-course (default ~/.local/state/vek-course)\n"
    "  --journal=FILE      keep the run's inputs in FILE and go on from the place it holds,\n"
    "                      without asking, whatever course or build made it (coursewatch)\n"
    "  --speech-log=FILE   every utterance of speech as a line of FILE (also with speech off)\n"
    "  --trace             name on standard error the source line of every runtime message\n"
    "  --trace=steps       also every statement run, FILE:LINE, and the variables it changed\n"
    "  --trace-file=FILE   the trace into FILE instead of standard error\n"
    "  --program-file FILE [OPTIONS] [-- ARGUMENT...]\n"
    "                      run the course program file FILE (what its #! line does)\n"
    "  --help              show this help and exit\n"
    "  --version           show the version and exit\n"
    "keys:\n"
    "  Ctrl+Q (in the terminal also Ctrl+C) asks to quit the course: Y quits, N goes back\n"
    "  In the window Alt+Enter switches full screen on and off, Alt+S saves a screenshot,\n"
    "  Alt+Z magnifies 1x, 2x, 3x around what changed; Alt+arrows move the view\n"
    "  With speech: Ctrl+R reads the whole screen, Ctrl+L the last words again, Ctrl+K the\n"
    "  cursor's line, Ctrl+D the figure's description; Ctrl+F faster, Ctrl+W slower, Ctrl+V\n"
    "  brief or full; Ctrl+S, a bare Ctrl (in the window) or any key stops speaking\n"
    "Exit status: the program's own; 124 the keys ran out (--frontend=none), 125 the host\n"
    "failed or a wrong command line, 126 no program, 127 no such program, 128+N signal N.\n";

namespace {

// Matches only when "=" directly follows the name, so "--trace-file=x" is not mistaken for
// "--trace", and a bare "--keys" matches nothing. An empty value still counts as a match, which
// leaves its refusal to the caller. Without a match, value keeps its content.
bool take_value(const std::string& arg, const char* name, std::string& value) {
  std::string prefix = std::string(name) + "=";
  if (arg.compare(0, prefix.size(), prefix) != 0) return false;
  value = arg.substr(prefix.size());
  return true;
}

// Reads errno, so it has to run before another system call can overwrite the failure being
// reported.
std::string reason(const std::string& path) { return path + ": " + std::strerror(errno); }

}  // namespace

// Callers go by the return value, not by bytes: a failure before reading leaves its old content,
// and one during reading leaves the part read so far.
bool read_regular_file(const std::string& path, std::size_t limit, std::string& bytes,
                       std::string& error) {
  // Non-blocking, so that opening a pipe nobody writes returns at once (and is refused below).
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = reason(path);
    return false;
  }
  struct stat info {};
  bool ok = false;
  // The checks use the open descriptor rather than the path, so the file examined is the file read
  // even if the name is replaced meanwhile.
  if (fstat(fd, &info) != 0) {
    error = reason(path);
  } else if (!S_ISREG(info.st_mode)) {
    error = path + ": not a regular file";
  } else if (static_cast<uintmax_t>(info.st_size) > limit) {
    error = path + ": larger than " + std::to_string(limit) + " bytes";
  } else {
    bytes.clear();
    char buffer[65536];
    ok = true;
    for (;;) {
      ssize_t got = ::read(fd, buffer, sizeof buffer);
      // A signal can interrupt the read before data arrives; that is no error, and the read is
      // tried again.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        error = reason(path);
        ok = false;
        break;
      }
      if (got == 0) break;
      // Tested before appending, so bytes never grows past the limit; a file of exactly limit
      // bytes is accepted.
      if (bytes.size() + static_cast<std::size_t>(got) > limit) {  // grew while being read
        error = path + ": larger than " + std::to_string(limit) + " bytes";
        ok = false;
        break;
      }
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
  }
  ::close(fd);
  return ok;
}

// The shape is checked before any number is taken, so std::stoi sees nothing but digits and cannot
// throw. seconds is written only on success.
bool parse_date_time(const std::string& text, int64_t& seconds) {
  if (text.size() != 19) return false;
  static const char pattern[] = "dddd-dd-ddTdd:dd:dd";
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    // A "d" in the pattern stands for any digit, and every other character must match itself,
    // including the "T".
    if (pattern[i] == 'd' ? !digit : text[i] != pattern[i]) return false;
  }
  auto number = [&](std::size_t at, std::size_t length) {
    return std::stoi(text.substr(at, length));
  };
  tm parts{};
  // tm counts years from 1900 and months from 0, so 1987-09 becomes 87 and 8.
  parts.tm_year = number(0, 4) - 1900;
  parts.tm_mon = number(5, 2) - 1;
  parts.tm_mday = number(8, 2);
  parts.tm_hour = number(11, 2);
  parts.tm_min = number(14, 2);
  parts.tm_sec = number(17, 2);
  // A day above the month's end passes here, since its limit depends on month and year; the
  // comparison after timegm catches it.
  if (parts.tm_mon < 0 || parts.tm_mon > 11 || parts.tm_mday < 1 || parts.tm_hour > 23 ||
      parts.tm_min > 59 || parts.tm_sec > 59)
    return false;
  // timegm rewrites its argument into a real date, so a copy is converted and compared: 30
  // February 1987 comes back as 2 March and is refused. It applies no time zone, which makes
  // 1987-09-01T08:00:00 give 557481600 on every machine.
  tm check = parts;
  time_t value = timegm(&check);
  if (check.tm_mday != parts.tm_mday || check.tm_mon != parts.tm_mon) return false;  // 31 April
  seconds = static_cast<int64_t>(value);
  return true;
}

// Later options override earlier ones of the same name, except that drives accumulate in the order
// given. On an error, the options before the bad one have already been stored in options.
std::string parse_options(const std::vector<std::string>& args, Options& options,
                          bool program_known) {
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string value;
    // The separator itself is skipped, so a program name may begin with two dashes: "-- --x" gives
    // the program "--x".
    if (arg == "--") {
      ++i;
      break;
    }
    // The first argument without two leading dashes ends the options. In "--speed=fast GAME
    // --keys=a" the last word goes to GAME, not to the host.
    if (arg.compare(0, 2, "--") != 0) break;
    if (take_value(arg, "--frontend", value)) {
      if (value == "auto")
        options.frontend = FrontendKind::Auto;
      else if (value == "window")
        options.frontend = FrontendKind::Window;
      else if (value == "terminal")
        options.frontend = FrontendKind::Terminal;
      else if (value == "lines")
        options.frontend = FrontendKind::Lines;
      else if (value == "none")
        options.frontend = FrontendKind::None;
      else
        return "unknown front-end: " + value;
    } else if (take_value(arg, "--keys", value)) {
      options.keys_file = value;
    } else if (take_value(arg, "--snapshots", value)) {
      options.snapshots_dir = value;
    } else if (take_value(arg, "--dump", value)) {
      options.dump_file = value;
    } else if (take_value(arg, "--png", value)) {
      options.png_file = value;
    } else if (take_value(arg, "--clock", value)) {
      if (value == "real") {
        options.virtual_clock = false;
      } else if (value == "virtual") {
        options.virtual_clock = true;
        // Set explicitly, because an earlier --clock=virtual:DATE may have left another start
        // behind.
        options.clock_start = kDefaultVirtualStart;
      } else if (value.compare(0, 8, "virtual:") == 0) {
        options.virtual_clock = true;
        if (!parse_date_time(value.substr(8), options.clock_start))
          return "not a date and time (YYYY-MM-DDTHH:MM:SS): " + value.substr(8);
      } else {
        return "unknown clock: " + value;
      }
    } else if (take_value(arg, "--drive", value)) {
      // The length test comes first so that value[1] exists, and it also demands a folder: "C:" is
      // refused, while "c:/games" gives 'C' and "/games".
      if (value.size() < 3 || value[1] != ':' ||
          !std::isalpha(static_cast<unsigned char>(value[0])))
        return "a drive is L:DIR: " + value;
      options.drives.emplace_back(
          static_cast<char>(std::toupper(static_cast<unsigned char>(value[0]))), value.substr(2));
    } else if (take_value(arg, "--journal", value)) {
      // An empty name would look the same as the option not being given, as the field is empty by
      // default.
      if (value.empty()) return "no file for the journal";
      options.journal_file = value;
    } else if (take_value(arg, "--speech-log", value)) {
      if (value.empty()) return "no file for the speech log";
      options.speech_log = value;
    } else if (arg == "--trace") {
      options.trace = true;
    } else if (arg == "--trace=steps") {
      // Step tracing turns on the message trace as well. Any other value after "--trace=" falls
      // through to the unknown option error.
      options.trace = options.trace_steps = true;
    } else if (take_value(arg, "--trace-file", value)) {
      if (value.empty()) return "no file for the trace";
      options.trace_file = value;
    } else if (take_value(arg, "--resume", value)) {
      if (value == "ask")
        options.resume = Resume::Ask;
      else if (value == "yes")
        options.resume = Resume::Yes;
      else if (value == "no")
        options.resume = Resume::No;
      else
        return "unknown resume choice: " + value;
    } else if (take_value(arg, "--speed", value)) {
      if (value == "classic")
        options.speed = Speed::Classic;
      else if (value == "fast")
        options.speed = Speed::Fast;
      else
        return "unknown speed: " + value;
    } else {
      return "unknown option: " + arg;
    }
  }
  // i is now the first argument not consumed, or args.size() when all were options, which leaves
  // the program empty.
  options.program.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  (void)program_known;  // no program is the PC's prompt
  return {};
}

}  // namespace host
