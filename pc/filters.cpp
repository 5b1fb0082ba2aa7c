// The programs that pipes feed: MORE (a screen at a time), FIND (the lines holding a text) and
// SORT (the lines in order), reading standard input and writing standard output.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pc/shell.h"

namespace pc::shell {

namespace {

// Each command here reads its whole input into one string, splits it with lines_of and writes the
// chosen lines through say with fresh CR LF endings. MORE and SORT take only standard input, while
// FIND can also load named files through text_of_file. A Break while standard input is being read
// ends the command before it prints any lines. The returned number is the command's result, and
// FIND uses it to tell a match from no match and from a bad command line.
constexpr std::size_t kMaxFilterInput = 64u << 10;  // what SORT could hold

// A line ends at LF, and one CR just before it is dropped. Text after the last LF still counts as
// a line, but a final LF adds no empty one: "a\r\n\r\nb" gives "a", "" and "b", and empty text
// gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

int read_key(Machine& machine) {
  Keyboard& keyboard = machine.keyboard();
  int key = keyboard.read_byte();
  // A zero byte announces a second byte, which is taken here so that it is not left over as the
  // next key. Zero followed by zero counts as Break; with another second byte the result stays 0.
  if (key == 0 && keyboard.take_byte() == 0) key = kBreak;
  return key;
}

bool text_of_file(Machine& machine, const std::string& name, std::string& text) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(machine.drives().fopen(name, "rb"), std::fclose);
  if (file == nullptr) return false;
  char chunk[4096];
  text.clear();
  // The size is tested before each read, so reading ends with the chunk that brings the text to
  // 65536 bytes, the sixteenth when all chunks are full.
  for (std::size_t got;
       text.size() < kMaxFilterInput && (got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;)
    text.append(chunk, got);
  // The text ends at the first end-of-file character, as in DOS text files. Without one, find
  // returns end() and nothing is erased.
  text.erase(std::find(text.begin(), text.end(), char(kEndOfFile)), text.end());
  return true;
}

}  // namespace

// MORE: standard input a screen at a time, "-- More --" and a key between screens.
int more_task(Machine& machine, const std::vector<std::string>&) {
  std::string text;
  if (read_text(machine, text, kMaxCopyBytes) == LineEnd::Break) return 0;
  int columns = machine.video().columns();
  int rows = 0;
  for (const std::string& line : lines_of(text)) {
    // Rows the line fills once wrapped, rounded up: at 80 columns, 80 characters take 1 row and 81
    // take 2. An empty line would come out as 0, hence the minimum of 1.
    int height = std::max<int>(1, (static_cast<int>(line.size()) + columns - 1) / columns);
    // One row is held back for the prompt, and the test comes before printing so that a wrapped
    // line is not split by it.
    if (rows + height > kTextRows - 1) {
      say(machine, "-- More --");
      machine.console().flush();
      int key = read_key(machine);
      say(machine, "\r\n");
      if (key < 0 || key == kBreak) return 0;
      rows = 0;
    }
    say(machine, line + "\r\n");
    rows += height;
  }
  return 0;
}

// FIND [/V] [/C] [/N] [/I] "text" [NAME...]: the lines of the files (else of standard input) that
// hold the text (/V: that do not), counted (/C), numbered (/N), in any case (/I).
int find_task(Machine& machine, const std::vector<std::string>& args) {
  bool invert = false, count = false, number = false, any_case = false;
  std::string needle;
  bool have_needle = false;
  std::vector<std::string> names;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Switches count only before the quoted text; after it, an argument starting with a slash is
    // taken as a file name.
    if (!have_needle && arg.size() >= 2 && arg[0] == '/') {
      // One argument may hold several switches, as in /VC or /V/C, which is why further slashes
      // are skipped.
      for (std::size_t j = 1; j < arg.size(); ++j) {
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(arg[j])));
        if (letter == 'V')
          invert = true;
        else if (letter == 'C')
          count = true;
        else if (letter == 'N')
          number = true;
        else if (letter == 'I')
          any_case = true;
        else if (letter != '/') {
          say(machine, "FIND: Invalid switch\r\n");
          return 2;
        }
      }
    } else if (!have_needle) {
      // The quotes must still be on the argument, and the length test keeps a lone quote from
      // serving as both ends. Leaving the loop here leads to the format error below.
      if (arg.size() < 2 || arg.front() != '"' || arg.back() != '"') break;
      needle = arg.substr(1, arg.size() - 2);
      have_needle = true;
    } else {
      names.push_back(arg);
    }
  }
  if (!have_needle) {
    say(machine, "FIND: Parameter format not correct\r\n");
    return 2;
  }
  if (any_case) needle = upper(needle);
  bool found_any = false;
  auto search = [&](const std::string& text, const std::string* name) {
    if (name != nullptr && !count) say(machine, "\r\n---------- " + upper(*name) + "\r\n");
    int matches = 0, line_number = 0;
    for (const std::string& line : lines_of(text)) {
      // Counted before the filter, so /N shows the line's place in the text and not its place
      // among the matches.
      ++line_number;
      bool holds = (any_case ? upper(line) : line).find(needle) != std::string::npos;
      // With /V the lines holding the text are skipped, without it the lines lacking it; whatever
      // passes is a match for the count and the result.
      if (holds == invert) continue;
      ++matches;
      if (count) continue;
      say(machine, (number ? "[" + std::to_string(line_number) + "]" : "") + line + "\r\n");
    }
    found_any = found_any || matches > 0;
    if (count)
      say(machine, (name != nullptr ? "\r\n---------- " + upper(*name) + ": " : "") +
                       std::to_string(matches) + "\r\n");
  };
  if (names.empty()) {
    std::string text;
    if (read_text(machine, text, kMaxCopyBytes) == LineEnd::Break) return 2;
    search(text, nullptr);
  }
  for (const std::string& name : names) {
    std::string text;
    // Device names are turned away before any attempt to open them. A name that fails is reported
    // and the remaining files are still searched.
    if (dos_device(name) != DosDevice::None || !text_of_file(machine, name, text)) {
      say(machine, "FIND: File not found " + upper(name) + "\r\n");
      continue;
    }
    search(text, &name);
  }
  return found_any ? 0 : 1;
}

// SORT [/R] [/+N]: the lines of standard input in order (case aside), from column N on, or in
// reverse.
int sort_task(Machine& machine, const std::vector<std::string>& args) {
  bool reverse = false;
  std::size_t column = 1;
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string arg = upper(args[i]);
    if (arg == "/R") {
      // The order of these tests matters: stoul runs only on one to three digits, so it can
      // neither throw nor overflow. Column 0 is refused because the key starts at column - 1.
      reverse = true;
    } else if (arg.size() > 2 && arg.starts_with("/+") &&
               arg.find_first_not_of("0123456789", 2) == std::string::npos && arg.size() < 6 &&
               std::stoul(arg.substr(2)) >= 1) {
      column = std::stoul(arg.substr(2));
    } else {
      say(machine, "Invalid parameter\r\n");
      return 1;
    }
  }
  std::string text;
  // Asking for one byte above the limit lets the next test tell a full input from one that is too
  // long: 65536 bytes are sorted, 65537 refused.
  if (read_text(machine, text, kMaxFilterInput + 1) == LineEnd::Break) return 1;
  if (text.size() > kMaxFilterInput) {
    say(machine, "SORT: Insufficient memory\r\n");
    return 1;
  }
  std::vector<std::string> lines = lines_of(text);
  // Lines too short to reach the column get an empty key and sort first: with /+3, "ab" gives ""
  // and "abcd" gives "CD".
  auto key = [&](const std::string& line) {
    return upper(line.size() >= column ? line.substr(column - 1) : std::string());
  };
  // Reverse order swaps the operands instead of negating the result, which keeps the comparison
  // strict as stable_sort requires. Lines with equal keys stay in input order both ways.
  std::stable_sort(lines.begin(), lines.end(), [&](const std::string& a, const std::string& b) {
    return reverse ? key(b) < key(a) : key(a) < key(b);
  });
  for (const std::string& line : lines) say(machine, line + "\r\n");
  return 0;
}

}  // namespace pc::shell
