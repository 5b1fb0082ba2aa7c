// The commands of batch control: ECHO, PAUSE, GOTO, IF, FOR, SHIFT and EXIT.
#include <algorithm>
#include <string>
#include <vector>

#include "pc/shell.h"

namespace pc::shell {

// Carries out the commands that steer a batch file, working on state the Shell keeps between
// lines: the echo flag, the stack of batch frames, and the exiting and in_for flags. Commands that
// jump or shift use the innermost frame, frames.back(), and do nothing when no batch is running.
// IF and FOR parse their own tails because the command inside them must stay intact: condition()
// hands it back to its caller, while for_command() substitutes the variable and passes each
// resulting line to execute(). Ending a batch goes through end_batches() or terminate_batch().
void Shell::echo_command(const std::string& tail) {
  if (!tail.empty() && tail[0] == '.') return say(tail.substr(1) + "\r\n");  // ECHO. and ECHO.TEXT
  std::string text = tail.empty() ? tail : tail.substr(1);  // the separator after ECHO
  std::string word = upper(trimmed(text));
  if (word.empty())
    say(echo ? "ECHO is on\r\n" : "ECHO is off\r\n");
  else if (word == "ON")
    echo = true;
  else if (word == "OFF")
    echo = false;
  else
    say(text + "\r\n");
}

void Shell::pause(const std::string&) {
  say("Press any key to continue . . .");
  // Flushing first puts the message on the screen before the wait for a key begins.
  machine.console().flush();
  Keyboard& keyboard = machine.keyboard();
  int key = keyboard.read_byte();
  if (key == 0 && keyboard.take_byte() == 0) key = kBreak;  // Ctrl+Break
  if (key == kBreak) {
    say("^C\r\n");
    terminate_batch();
    return;
  }
  say("\r\n");
  if (key < 0) end_batches();  // nobody can ever answer: as "Terminate batch job"
}

void Shell::go_to(const std::string& tail) {
  if (frames.empty()) return;
  std::size_t at = 0;
  std::string target = next_word(tail, at, is_delimiter);
  bool missing = false;
  // `missing` tells the two failures apart: the batch file itself is gone, or it has no such
  // label. Either one ends the batches, as there is no place to go on from.
  if (go_to_label(frames.back(), target, missing)) return;
  say(missing ? "Batch file missing\r\n" : "Label not found\r\n");
  end_batches();
}

// The command an IF runs when its condition holds; nullopt when it does not or is wrong.
std::optional<std::string> Shell::condition(const std::string& tail) {
  auto syntax_error = [&]() -> std::optional<std::string> {
    say("Syntax error\r\n");
    return std::nullopt;
  };
  std::size_t at = 0;
  // `start` marks where the condition begins, after NOT if there is one. The comparison needs it
  // because its left side is cut from the text itself, not taken from `word`.
  std::size_t start = skip(tail, 0, is_blank);
  std::string word = next_word(tail, at, is_blank);
  bool negate = upper(word) == "NOT";
  if (negate) {
    start = skip(tail, at, is_blank);
    word = next_word(tail, at, is_blank);
  }
  bool holds = false;
  if (upper(word) == "ERRORLEVEL") {
    std::string number = next_word(tail, at, is_blank);
    if (number.empty() ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return syntax_error();
    int level = 0;
    // The level is capped at 1000 at every digit, so a long row of digits cannot overflow the int.
    // ERRORLEVEL 2 holds for 2 and anything higher.
    for (char c : number) level = std::min(level * 10 + (c - '0'), 1000);
    holds = errorlevel >= level;
  } else if (upper(word) == "EXIST") {
    std::string name = next_word(tail, at, is_blank);
    if (name.empty()) return syntax_error();
    holds = exists(name);
  } else {
    // The == may stand with or without blanks: "A==B DIR" and "A == B DIR" both compare A with B
    // and leave " DIR". The comparison respects case, and a left side with a blank inside is a
    // syntax error.
    std::size_t equals = tail.find("==", start);
    if (equals == std::string::npos) return syntax_error();
    std::string left = trimmed(tail.substr(start, equals - start));
    at = equals + 2;
    std::string right = next_word(tail, at, is_blank);
    if (left.empty() || right.empty() ||
        std::any_of(left.begin(), left.end(), [](char c) { return is_blank(c); }))
      return syntax_error();
    holds = left == right;
  }
  std::string then = tail.substr(at);
  // The command must be present even if the condition turns out false, so a wrong line is reported
  // either way.
  if (skip(then, 0, is_blank) >= then.size()) return syntax_error();
  if (holds == negate) return std::nullopt;
  return then;
}

// FOR %V IN (set) DO command (%%V in a batch file, which its expansion has made %V): the command
// once for every word of the set, a pattern giving the names of the files it matches.
void Shell::for_command(const std::string& tail, bool from_batch) {
  if (in_for) return say("FOR cannot be nested\r\n");
  std::size_t at = 0;
  std::string variable = next_word(tail, at, is_delimiter);
  std::string in = next_word(tail, at, is_delimiter);
  at = skip(tail, at, is_delimiter);
  std::size_t open = at;
  // The search for the closing parenthesis starts only if the set opens right here; npos then
  // stands for both a missing "(" and a missing ")".
  std::size_t close =
      open < tail.size() && tail[open] == '(' ? tail.find(')', open) : std::string::npos;
  if (variable.size() != 2 || variable[0] != '%' || variable[1] == '%' || upper(in) != "IN" ||
      close == std::string::npos)
    return say("Syntax error\r\n");
  std::vector<std::string> set = words(tail.substr(open + 1, close - open - 1), is_delimiter);
  at = close + 1;
  std::string keyword = next_word(tail, at, is_delimiter);
  std::string command = tail.substr(skip(tail, at, is_blank));
  if (upper(keyword) != "DO" || command.empty()) return say("Syntax error\r\n");

  std::vector<std::string> values;
  for (const std::string& item : set) {
    // Only the last part of the path is tested for wildcards. Plain words go in as typed, whether
    // or not such a file exists.
    if (!has_wildcards(split_last(item).second)) {
      values.push_back(item);
      continue;
    }
    std::string folder = split_last(item).first;
    // The names are collected before the first command runs, so files the commands create or
    // delete do not change the list.
    for (const DosEntry& entry : machine.drives().find(item))
      if (!entry.folder) values.push_back(folder + upper(entry.name));
  }
  in_for = true;
  // The destructor clears the flag however the loop is left, including by an exception; otherwise
  // later FOR commands would be refused as nested.
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{in_for};
  for (const std::string& value : values) {
    if (exiting) break;
    machine.check_halted();
    if (!frames.empty() && break_typed()) break;
    std::string line;
    for (std::size_t i = 0; i < command.size(); ++i) {
      // The match includes the percent sign and the letter's case: with %F set to A.TXT, "TYPE %F"
      // becomes "TYPE A.TXT" and "%f" stays. Inserted values are not scanned again.
      if (command.compare(i, 2, variable) == 0) {
        line += value;
        ++i;
      } else {
        line += command[i];
      }
    }
    if (from_batch && echo) say(prompt_text() + line + "\r\n");
    execute(line, false);
  }
}

void Shell::shift(const std::string&) {
  if (frames.empty()) return;
  Frame& frame = frames.back();
  // The count stops at the number of parameters, so further SHIFTs have no effect.
  if (frame.shift < frame.parameters.size()) ++frame.shift;
}

void Shell::exit_command(const std::string&) {
  // The flag ends the prompt loop and a running FOR, while end_batches() deals with batch files
  // still open.
  exiting = true;
  end_batches();
}

}  // namespace pc::shell
