// Inside the command interpreter: the state one interpreter keeps (the batch files running, the
// echo, ERRORLEVEL), the parser's and the batch reader's pieces, and one member per internal
// command, grouped in files by kind (files, folders and drives, batch control, the environment,
// the prompt). Not part of the PC's public interface.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/pc.h"

namespace pc::shell {

constexpr std::size_t kMaxLine = 127;             // DOS's command line buffer
constexpr std::size_t kMaxCallDepth = 32;         // batch files nested by CALL
constexpr int kEndOfFile = 0x1A;                  // Ctrl+Z
constexpr int kBreak = 0x03;                      // Ctrl+C
constexpr std::size_t kMaxCopyBytes = 16u << 20;  // what COPY holds at once

// ---- words (command_line.cpp) ----
bool is_blank(char c);
// What separates a command from its tail and a batch file's parameters from each other.
bool is_delimiter(char c);
std::string upper(std::string text);
std::size_t skip(const std::string& text, std::size_t at, bool (*over)(char));
// The next word from `at` on (separators before it skipped); `at` ends just after it.
std::string next_word(const std::string& text, std::size_t& at, bool (*separator)(char));
std::vector<std::string> words(const std::string& text, bool (*separator)(char));
// Words at blanks, a double-quoted text (quotes kept) one word however many blanks it holds.
std::vector<std::string> quoted_words(const std::string& text);
std::string trimmed(const std::string& text);
std::string padded(std::string_view text, std::size_t width);

// ---- the parser (command_line.cpp) ----
struct Redirections {
  std::string input, output;
  bool append = false;
};
// Takes `<`, `>` and `>>` with their file names out of a command (outside double quotes); false
// when a name is missing.
bool take_redirections(std::string& command, Redirections& redirections);
// A line cut at every `|` outside double quotes; nullopt when a part is empty.
std::optional<std::vector<std::string>> pipeline(const std::string& line);
// A command's arguments: its names, and the letters of its switches (`/W`, also stuck to a name
// as in `*.TXT/W`), upper-cased, in order.
struct Arguments {
  std::vector<std::string> names;
  std::string switches;
  bool has(char letter) const { return switches.find(letter) != std::string::npos; }
};
Arguments arguments(const std::string& tail);
// The command word of a line and the rest. An internal command's name ends where a `\`, `/`,
// `.` or `+` follows it ("CD\\", "DIR/W", "CD.."); `known` tells the internal names.
std::pair<std::string, std::string> command_word(const std::string& text,
                                                 bool (*known)(const std::string& name));
// A DOS name split after its last backslash, slash or drive colon: "B:\\X\\*.BAT" is "B:\\X\\"
// and "*.BAT".
std::pair<std::string, std::string> split_last(const std::string& dos_name);
bool has_wildcards(const std::string& name);
// A name made from `name` by a pattern as REN and COPY apply it: `?` keeps the character in its
// place, `*` the rest of the part, any other character replaces.
std::string apply_pattern(const std::string& pattern, const std::string& name);

// ---- the batch reader (batch_reader.cpp) ----
struct Frame {
  std::string path;  // host path of the batch file
  long offset = 0;   // where its next line starts
  bool ended = false;
  std::vector<std::string> parameters;  // %0 and up; SHIFT moves the first one shown
  std::size_t shift = 0;
};
enum class LineRead { Line, End, Missing };
// The next line of the frame's file, read from where the last one ended, the file opened again
// for it; its line end and anything past 127 characters left out. Ctrl+Z ends the file.
LineRead next_line(Frame& frame, std::string& line);
// Moves the frame to just after the line of label `label`; false when it has none (or the file
// is gone: `missing`).
bool go_to_label(Frame& frame, const std::string& label, bool& missing);
std::string label_key(std::string label);

// ---- the console (command_prompt.cpp) ----
// Text with DOS line ends to standard output (redirected output writes LF as CR LF itself).
void say(Machine& machine, std::string_view text);
enum class LineEnd { Enter, Break, NoInput };
// A line from standard input as DOS's buffered input reads it: echoed, Backspace, Esc (start
// again), F1 and F3 (one or all of `previous` from the cursor on), Ctrl+C and Ctrl+Break (^C),
// at most 127 characters. NoInput when no key can ever come (or redirected input has ended).
LineEnd read_edited_line(Machine& machine, std::string& line, const std::string& previous = "");
// Text from standard input up to Ctrl+Z or its end: lines typed with editing from the keyboard,
// the bytes of a redirected file. At most `limit` bytes (the rest is left unread). Break when
// Ctrl+C ended it.
LineEnd read_text(Machine& machine, std::string& text, std::size_t limit);

// ---- the programs pipes feed (filters.cpp) ----
int more_task(Machine& machine, const std::vector<std::string>& args);
int find_task(Machine& machine, const std::vector<std::string>& args);
int sort_task(Machine& machine, const std::vector<std::string>& args);
int command_task(Machine& machine, const std::vector<std::string>& args);

class Shell {
 public:
  explicit Shell(Machine& machine) : machine(machine) {}

  Machine& machine;
  int errorlevel = 0;
  bool echo = true;
  bool exiting = false;  // EXIT: the interpreter ends
  bool in_for = false;
  bool in_pipe = false;  // a batch file started in a pipe runs as if CALLed
  bool break_on = false;
  bool verify_on = false;
  std::vector<Frame> frames;  // the batch files running, the innermost last
  std::string last_line;      // what F3 repeats at the prompt

  void say(std::string_view text) { shell::say(machine, text); }
  // The prompt as PROMPT's codes make it ($P$G...), C> when none is set.
  std::string prompt_text();

  // ---- running (interpreter.cpp) ----
  void execute(std::string line, bool from_batch);
  void run_batches(bool outer_echo, std::size_t depth = 0);
  void end_batches() { frames.clear(); }
  void start_batch(const std::string& path, std::vector<std::string> parameters, bool call);
  std::string expand(const std::string& line) const;
  static bool is_internal(const std::string& name);

  struct Program {
    enum class Kind { None, NotRunnable, Task, Batch } kind = Kind::None;
    Task task;
    std::string path;  // of a batch file, or of a file that is no program
  };
  Program find_program(const std::string& word) const;
  Program host_program(const std::string& host_path) const;
  void run(const std::string& word, const std::string& tail, bool call);

  // Whether a resolved name can be used; says DOS's message (and asks about a drive that is not
  // ready) when not.
  bool usable(const DosPath& path);
  bool drive_usable(char letter);
  // Ctrl+C typed while a batch file runs: asks "Terminate batch job (Y/N)?"; true when it ends.
  bool break_typed();
  bool terminate_batch();
  // Y or N from the keyboard (anything else asked again); `unanswered` when no key can come.
  bool ask_yes(const std::string& question, bool unanswered);

  // ---- files (commands_files.cpp) ----
  void copy(const std::string& tail);
  void del(const std::string& tail);
  bool sure();
  void ren(const std::string& tail);
  void type(const std::string& tail);
  void dir(const std::string& tail);
  bool exists(const std::string& name);

  // ---- folders and drives (commands_folders.cpp) ----
  void md(const std::string& tail);
  void cd(const std::string& tail);
  void rd(const std::string& tail);
  void vol(const std::string& tail);
  void change_drive(char letter);

  // ---- batch control (commands_batch.cpp) ----
  void echo_command(const std::string& tail);
  void pause(const std::string& tail);
  void go_to(const std::string& tail);
  std::optional<std::string> condition(const std::string& tail);
  void for_command(const std::string& tail, bool from_batch);
  void shift(const std::string& tail);
  void exit_command(const std::string& tail);

  // ---- the environment (commands_environment.cpp) ----
  void set(const std::string& tail);
  void path(const std::string& tail);
  void prompt(const std::string& tail);
  void ver(const std::string& tail);
  void date(const std::string& tail);
  void time(const std::string& tail);
  void break_command(const std::string& tail);
  void verify(const std::string& tail);
  void chcp(const std::string& tail);
  void ctty(const std::string& tail);
  void cls(const std::string& tail);

  // ---- the prompt (command_prompt.cpp) ----
  // The interactive prompt: a line at a time until EXIT or the end of input.
  void interactive();
};

}  // namespace pc::shell
