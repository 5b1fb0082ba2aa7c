// The prompt: DOS's buffered line input with its editing keys, text typed up to Ctrl+Z, the
// interactive prompt and the COMMAND program (COMMAND alone: a prompt; COMMAND /C LINE: the line).
#include <string>
#include <vector>

#include "pc/shell.h"

namespace pc::shell {

namespace {

constexpr int kBackspace = 0x08;
constexpr int kEscape = 0x1B;
constexpr int kScanF1 = 0x3B;
constexpr int kScanF3 = 0x3D;
constexpr int kScanLeft = 0x4B;
constexpr int kScanRight = 0x4D;

// How a character typed into a line is shown: control codes as ^ and a letter.
std::string shown(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u < 0x20 && c != '\t') return std::string("^") + static_cast<char>(u + 0x40);
  return std::string(1, c);
}

}  // namespace

void say(Machine& machine, std::string_view text) {
  Console& console = machine.console();
  if (console.output_is_console()) {
    console.write(text.data(), text.size());
    return;
  }
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') plain += text[i];
  console.write(plain.data(), plain.size());
}

LineEnd read_edited_line(Machine& machine, std::string& line, const std::string& previous) {
  Console& console = machine.console();
  line.clear();
  std::vector<std::size_t> widths;
  auto add = [&](char c) {
    if (line.size() >= kMaxLine) {
      say(machine, "\a");
      return;
    }
    std::string seen = shown(c);
    line += c;
    widths.push_back(seen.size());
    say(machine, seen);
  };
  auto rub_out = [&] {
    if (line.empty()) return;
    for (std::size_t i = 0; i < widths.back(); ++i) say(machine, "\b \b");
    line.pop_back();
    widths.pop_back();
  };
  console.flush();
  for (;;) {
    int key = console.read_byte();
    if (key < 0) {
      if (!line.empty()) {
        say(machine, "\r\n");
        return LineEnd::Enter;
      }
      return LineEnd::NoInput;
    }
    if (key == 0) {
      int scan = console.read_byte();
      if (scan == 0)
        key = kBreak;  // Ctrl+Break
      else if (scan == kScanF3)
        while (line.size() < previous.size() && line.size() < kMaxLine) add(previous[line.size()]);
      else if ((scan == kScanF1 || scan == kScanRight) && line.size() < previous.size())
        add(previous[line.size()]);
      else if (scan == kScanLeft)
        rub_out();
      if (key != kBreak) continue;
    }
    switch (key) {
      case '\r':
        say(machine, "\r\n");
        return LineEnd::Enter;
      case '\n':
        break;  // a redirected file's line ends in CR LF: the CR ended the line
      case kBreak:
        say(machine, "^C\r\n");
        line.clear();
        return LineEnd::Break;
      case kBackspace:
      case 0x7F:
        rub_out();
        break;
      case kEscape:
        say(machine, "\\\r\n");
        line.clear();
        widths.clear();
        break;
      default:
        add(static_cast<char>(key));
    }
  }
}

LineEnd read_text(Machine& machine, std::string& text, std::size_t limit) {
  Console& console = machine.console();
  text.clear();
  if (!console.input_is_console()) {
    for (int c; text.size() < limit && (c = console.read_byte()) >= 0 && c != kEndOfFile;)
      text += static_cast<char>(c);
    return LineEnd::Enter;
  }
  for (;;) {
    std::string line;
    LineEnd end = read_edited_line(machine, line);
    if (end == LineEnd::Break) return end;
    std::size_t stop = line.find(static_cast<char>(kEndOfFile));
    if (stop != std::string::npos || end == LineEnd::NoInput) {
      text += line.substr(0, stop);
      return LineEnd::Enter;
    }
    if (text.size() + line.size() + 2 > limit) return LineEnd::Enter;
    text += line + "\r\n";
  }
}

void Shell::interactive() {
  while (!exiting) {
    machine.check_halted();
    say("\r\n" + prompt_text());
    std::string line;
    LineEnd end = read_edited_line(machine, line, last_line);
    if (end == LineEnd::NoInput) break;
    if (end == LineEnd::Break) continue;
    if (!trimmed(line).empty()) last_line = line;
    bool outer_echo = echo;
    execute(line, false);
    if (!frames.empty()) run_batches(outer_echo);
  }
}

// COMMAND [/C LINE]: a second command interpreter; with /C it runs the line and ends, without it
// gives a prompt until EXIT.
int command_task(Machine& machine, const std::vector<std::string>& args) {
  CommandInterpreter interpreter(machine);
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (!upper(args[i]).starts_with("/C")) continue;
    std::string line = args[i].substr(2);  // also "/CDIR"
    for (std::size_t j = i + 1; j < args.size(); ++j) line += (line.empty() ? "" : " ") + args[j];
    return interpreter.run_line(line);
  }
  say(machine, "\r\nDOS Version 3.30\r\n");
  interpreter.interactive();
  return interpreter.errorlevel();
}

}  // namespace pc::shell
