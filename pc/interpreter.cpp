// The command interpreter: DOS's command language over the machine's tasks, drives and console.
//
// CALL nests batch files on a bounded stack of frames and a batch file run without CALL replaces
// the current frame, so nothing here recurses as its input grows. A pipe runs its commands one
// after another, each one's output into a temporary file that the next one reads, as DOS did.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pc/shell.h"

namespace pc {

namespace shell {

namespace {

constexpr int kMaxInterpreters = 16;  // interpreters run inside programs inside interpreters

// stat follows symbolic links, so a link to a file passes, while a folder that happens to be
// called X.COM does not. An empty path, which Drives::path gives for a name that resolves to
// nothing, is refused before stat sees it.
bool regular_file(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

using Command = void (Shell::*)(const std::string& tail);

// The keys are in upper case, so callers pass the word through upper first. IF, CALL, FOR and REM
// are absent because Simple::command handles them itself: they work on the rest of the line rather
// than on a plain tail.
const std::map<std::string, Command>& internal_commands() {
  static const std::map<std::string, Command> table = {
      {"BREAK", &Shell::break_command},
      {"CD", &Shell::cd},
      {"CHCP", &Shell::chcp},
      {"CHDIR", &Shell::cd},
      {"CLS", &Shell::cls},
      {"COPY", &Shell::copy},
      {"CTTY", &Shell::ctty},
      {"DATE", &Shell::date},
      {"DEL", &Shell::del},
      {"DIR", &Shell::dir},
      {"ECHO", &Shell::echo_command},
      {"ERASE", &Shell::del},
      {"EXIT", &Shell::exit_command},
      {"GOTO", &Shell::go_to},
      {"MD", &Shell::md},
      {"MKDIR", &Shell::md},
      {"PATH", &Shell::path},
      {"PAUSE", &Shell::pause},
      {"PROMPT", &Shell::prompt},
      {"RD", &Shell::rd},
      {"REN", &Shell::ren},
      {"RENAME", &Shell::ren},
      {"RMDIR", &Shell::rd},
      {"SET", &Shell::set},
      {"SHIFT", &Shell::shift},
      {"TIME", &Shell::time},
      {"TYPE", &Shell::type},
      {"VER", &Shell::ver},
      {"VERIFY", &Shell::verify},
      {"VOL", &Shell::vol},
  };
  return table;
}

bool known_command(const std::string& name) {
  return internal_commands().contains(name) || name == "IF" || name == "CALL" || name == "FOR" ||
         name == "REM";
}

// The cast matters: isalpha is undefined for a negative char, which a byte above 127 can be.
bool is_drive(const std::string& word) {
  return word.size() == 2 && word[1] == ':' && std::isalpha(static_cast<unsigned char>(word[0]));
}

}  // namespace

// The ECHO. test covers text written straight after the dot: "echo.hi" becomes "ECHO.HI" and
// counts as internal, while "ECHOES" does not.
bool Shell::is_internal(const std::string& name) {
  std::string word = upper(name);
  return known_command(word) || is_drive(word) || word.starts_with("ECHO.");
}

// Each pass takes one line from the innermost frame. A CALL in that line only pushes a frame,
// which the next pass then reads, so nesting costs no C++ stack. Frames at or below `depth` belong
// to an outer run and are left alone; a pipe relies on this to finish its own batch file and
// nothing more.
void Shell::run_batches(bool outer_echo, std::size_t depth) {
  while (frames.size() > depth && !exiting) {
    machine.check_halted();
    // True only when the user agreed to end the job; after an N the loop carries on with the next
    // line.
    if (break_typed()) break;
    std::string line;
    switch (next_line(frames.back(), line)) {
      case LineRead::Missing:
        say("Batch file missing\r\n");
        end_batches();
        break;
      case LineRead::End:
        frames.pop_back();
        break;
      case LineRead::Line:
        execute(line, true);
        break;
    }
  }
  // At depth 0 the echo also comes back when EXIT stopped the loop with frames still on the stack.
  // Inside a pipe, frames left above `depth` mean the echo stays as it is.
  if (frames.size() <= depth || depth == 0)
    echo = outer_echo;  // as COMMAND.COM, the end of batch processing restores the echo
}

// Nothing is run here: the frame is only put in place, and run_batches must follow to read it.
// Execution therefore returns through Simple and execute before the first line of the new file is
// taken.
void Shell::start_batch(const std::string& path, std::vector<std::string> parameters, bool call) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  Frame frame{error ? path : absolute.string(), 0, false, std::move(parameters), 0};
  // Replacing the top frame leaves the depth unchanged, so a chain of batch files without CALL can
  // go on indefinitely and needs no check against kMaxCallDepth.
  if (!frames.empty() && !call) {
    frames.back() = std::move(frame);
    return;
  }
  if (frames.size() >= kMaxCallDepth) {
    say("CALL nesting too deep\r\n");
    end_batches();
    return;
  }
  frames.push_back(std::move(frame));
}

// %0-%9, %NAME% and %% in a batch line.
std::string Shell::expand(const std::string& line) const {
  // Needs at least one frame, which holds whenever execute is called with from_batch set, as
  // run_batches does.
  const Frame& frame = frames.back();
  std::string out;
  for (std::size_t i = 0; i < line.size() && out.size() < kMaxLine; ++i) {
    if (line[i] != '%') {
      out += line[i];
      continue;
    }
    if (i + 1 >= line.size()) break;
    char next = line[i + 1];
    if (next == '%') {
      out += '%';
      ++i;
    } else if (std::isdigit(static_cast<unsigned char>(next))) {
      // SHIFT moves the whole window, %0 included: after one shift, %1 reads parameters[2]. An
      // index past the end adds nothing.
      std::size_t index = frame.shift + static_cast<std::size_t>(next - '0');
      if (index < frame.parameters.size()) out += frame.parameters[index];
      ++i;
    } else if (std::size_t close = line.find('%', i + 1); close != std::string::npos) {
      // An unknown name expands to nothing. Without a closing % this branch is not reached and
      // just the % itself goes: "50% off" becomes "50 off".
      auto found = machine.environment().find(upper(line.substr(i + 1, close - i - 1)));
      if (found != machine.environment().end()) out += found->second;
      i = close;
    }
    // a lone % is dropped
  }
  // The loop tests the length before each step, so a single long parameter or variable can still
  // carry the text past the limit.
  if (out.size() > kMaxLine) out.resize(kMaxLine);
  return out;
}

namespace {

// Runs one command of a line with its own redirections, which last while it runs.
struct Simple {
  Shell& shell;

  void operator()(std::string text, bool from_batch) {
    Redirections redirections;
    if (!take_redirections(text, redirections)) return shell.say("Syntax error\r\n");
    if (redirections.input.empty() && redirections.output.empty()) return command(text, from_batch);
    Console& console = shell.machine.console();
    // The destructor puts the handles back on every way out, including the early returns below and
    // a MachineHalted thrown by the command.
    struct Restore {
      Console& console;
      Console::Handles handles;
      ~Restore() { console.restore(handles); }
    } restore{console, console.save()};
    // Input is opened first, so a missing input file ends the command before the output file is
    // touched, and its message still goes to the outer output.
    if (!redirections.input.empty() && !console.reopen_input(redirections.input, "r"))
      return shell.say("File not found\r\n");
    if (!redirections.output.empty() &&
        !console.reopen_output(redirections.output, redirections.append))
      return shell.say("File creation error\r\n");
    command(text, from_batch);
  }

  // Peels prefixes off the line until a command is left to run. "IF EXIST A.BAT CALL A.BAT x"
  // first leaves "CALL A.BAT x", then sets `call` and leaves "A.BAT x", and the third pass hands
  // A.BAT to run. Looping instead of recursing keeps a long row of IFs from using up the stack.
  void command(std::string text, bool from_batch) {
    bool call = false;
    while (true) {
      auto [word, tail] = command_word(text, known_command);
      if (word.empty()) return;
      std::string name = upper(word);
      if (is_drive(name) && trimmed(tail).empty()) return shell.change_drive(name[0]);
      if (name == "IF") {
        std::optional<std::string> then = shell.condition(tail);
        if (!then) return;
        text = *then;
      } else if (name == "CALL") {
        call = true;
        text = tail;
      } else if (name == "REM") {
        // Reached by a remark behind IF or CALL, or in a later part of a pipe; execute has already
        // dropped a line that begins with REM.
        return;
      } else if (name == "FOR") {
        return shell.for_command(tail, from_batch);
      } else if (auto found = internal_commands().find(name); found != internal_commands().end()) {
        return (shell.*(found->second))(tail);
      } else {
        return shell.run(word, tail, call);
      }
    }
  }
};

}  // namespace

// The order of steps matters: expansion comes first, so the echoed line shows parameter values and
// a pipe sign inside a value still splits the line. Labels return before the echo and are not
// shown. A batch file named here merely gets its frame; the caller runs it, except in a pipe.
void Shell::execute(std::string line, bool from_batch) {
  if (line.size() > kMaxLine) line.resize(kMaxLine);
  if (from_batch) line = expand(line);
  std::size_t at = skip(line, 0, is_blank);
  bool quiet = false;
  if (at < line.size() && line[at] == '@') {
    quiet = true;
    at = skip(line, at + 1, is_blank);
  }
  if (at >= line.size() || line[at] == ':') return;
  std::string text = line.substr(at);
  if (from_batch && echo && !quiet) say(prompt_text() + text + "\r\n");

  std::size_t after = 0;
  if (upper(next_word(text, after, is_delimiter)) == "REM") return;  // a remark redirects nothing
  std::optional<std::vector<std::string>> parts = pipeline(text);
  if (!parts) return say("Syntax error\r\n");
  Simple simple{*this};
  if (parts->size() == 1) return simple(text, from_batch);

  // A pipe: every command but the last writes into a temporary file, the next one reads it.
  Console& console = machine.console();
  using File = std::unique_ptr<FILE, int (*)(FILE*)>;
  File previous(nullptr, std::fclose);
  for (std::size_t i = 0; i < parts->size() && !exiting; ++i) {
    // The last command gets no file and writes to the line's own output, so three commands need
    // two temporary files. tmpfile's files vanish when closed, which the unique_ptr does on every
    // way out.
    File next(i + 1 < parts->size() ? std::tmpfile() : nullptr, std::fclose);
    if (i + 1 < parts->size() && next == nullptr)
      return say("Intermediate file error during pipe\r\n");
    {
      // This scope must close before `previous` is replaced below. Restoring flushes the console's
      // block into the temporary file, so the next command finds it complete, and it detaches the
      // console from the old file before that one is closed.
      struct Restore {
        Console& console;
        Console::Handles handles;
        ~Restore() { console.restore(handles); }
      } restore{console, console.save()};
      // The file was written through its descriptor, whose position now stands at the end, so it
      // is moved back to the start before reading.
      if (previous != nullptr) {
        ::lseek(fileno(previous.get()), 0, SEEK_SET);
        console.redirect_input(fileno(previous.get()));
      }
      if (next != nullptr) console.redirect_output(fileno(next.get()));
      std::size_t depth = frames.size();
      bool outer_echo = echo;
      // Makes run push a frame for a batch file even without CALL; otherwise it would replace the
      // frame of the batch file that holds this pipe. It is cleared before run_batches, so that
      // batch files chained inside the piped one replace each other as usual.
      in_pipe = true;
      simple((*parts)[i], false);
      in_pipe = false;
      // A batch file in a pipe runs to its end before the next command reads what it wrote.
      if (frames.size() > depth) run_batches(outer_echo, depth);
    }
    previous = std::move(next);
  }
}

// Only the ending, in any case, makes a batch file; its contents are not looked at. Any other file
// is offered to the loader whatever its ending, and one the loader refuses is NotRunnable, which
// find reports apart from a missing file.
Shell::Program Shell::host_program(const std::string& host_path) const {
  Program program;
  if (!regular_file(host_path)) return program;
  program.path = host_path;
  if (upper(host_path).ends_with(".BAT")) {
    program.kind = Program::Kind::Batch;
  } else if (std::optional<Task> task = machine.load_program(host_path)) {
    program.kind = Program::Kind::Task;
    program.task = *task;
  } else {
    program.kind = Program::Kind::NotRunnable;
  }
  return program;
}

// What a command's first word names: a task (a bare name only), else the first file found with
// the name as given when it has an extension, else with .COM, .EXE and .BAT, else a course
// program file named without an extension; in the current folder (or the folder named), then in
// every folder of PATH for a name without one.
Shell::Program Shell::find_program(const std::string& word) const {
  bool bare = word.find_first_of(":\\/") == std::string::npos;
  // A task wins over files: SORT is the machine's own task even beside a SORT.COM, while C:SORT
  // skips the table.
  if (bare)
    if (const Task* task = machine.tasks().find(word)) return {Program::Kind::Task, *task, ""};
  Drives& drives = machine.drives();
  std::vector<std::string> places = {""};
  // A folder ending in a colon gets no backslash: for D: the search uses D:NAME, the current
  // folder of that drive, not D:\NAME, its root.
  if (bare)
    if (auto found = machine.environment().find("PATH"); found != machine.environment().end())
      for (const std::string& folder : words(found->second, [](char c) { return c == ';'; }))
        places.push_back(folder.ends_with("\\") || folder.ends_with(":") ? folder : folder + "\\");
  bool extension = split_last(word).second.find('.') != std::string::npos;
  for (const std::string& place : places) {
    // The first file found settles the matter, runnable or not: a NOTES.TXT in the current folder
    // is NotRunnable and no PATH folder is tried after it.
    if (extension) {
      std::string name = place + word;
      std::string host = drives.path(name);
      if (!regular_file(host)) continue;
      std::string ending = upper(split_last(name).second);
      ending = ending.substr(ending.find('.'));
      if (ending != ".COM" && ending != ".EXE" && ending != ".BAT")
        return {Program::Kind::NotRunnable, {}, host};
      return host_program(host);
    }
    // All endings are tried in one place before the next place, so X.BAT in the current folder
    // comes before X.COM on the PATH.
    for (const char* ending : {".COM", ".EXE", ".BAT"}) {
      std::string host = drives.path(place + word + ending);
      if (regular_file(host)) return host_program(host);
    }
    std::string host = drives.path(place + word);
    if (regular_file(host)) {
      Program program = host_program(host);
      if (program.kind == Program::Kind::Batch) program.kind = Program::Kind::NotRunnable;
      return program;
    }
  }
  return {};
}

// The word as typed becomes args[0] of a task or %0 of a batch file. Of the outcomes here only a
// task sets errorlevel; an unknown command leaves the last value in place.
void Shell::run(const std::string& word, const std::string& tail, bool call) {
  Program program = find_program(word);
  switch (program.kind) {
    case Program::Kind::None:
    case Program::Kind::NotRunnable:
      return say("Bad command or file name\r\n");
    case Program::Kind::Task: {
      std::vector<std::string> args = quoted_words(tail);
      args.insert(args.begin(), word);
      errorlevel = machine.run_task(program.task, args);
      return;
    }
    case Program::Kind::Batch: {
      std::vector<std::string> parameters = words(tail, is_delimiter);
      parameters.insert(parameters.begin(), word);
      return start_batch(program.path, std::move(parameters), call || in_pipe);
    }
  }
}

bool Shell::drive_usable(char letter) {
  DosPath path;
  path.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  path.error = machine.drives().drive_state(letter);
  return usable(path);
}

// Any false answer has already been explained to the user, so callers can simply stop.
bool Shell::usable(const DosPath& path) {
  switch (path.error) {
    case DosNameError::None:
      return true;
    case DosNameError::InvalidDrive:
      say("Invalid drive\r\n");
      return false;
    case DosNameError::NotReady: {
      // DOS's critical-error question; nothing can put a diskette in while it waits, so Retry
      // asks again and the other answers give up the command.
      for (;;) {
        say(std::string("\r\nNot ready reading drive ") + path.drive + "\r\nAbort, Retry, Fail?");
        Keyboard& keyboard = machine.keyboard();
        int key = keyboard.read_byte();
        // A zero announces a second byte, the scan code. Left in the queue, it would be read as a
        // key of its own later.
        if (key == 0) keyboard.take_byte();
        if (key >= ' ') say(std::string(1, static_cast<char>(key)));
        say("\r\n");
        if (key != 'r' && key != 'R') return false;
      }
    }
    case DosNameError::InvalidName:
    case DosNameError::Outside:
      say("File not found\r\n");
      return false;
  }
  return false;
}

// Keys other than Y and N are ignored without a word. `unanswered` is the result when read_byte
// gives -1, which would otherwise keep this loop going forever.
bool Shell::ask_yes(const std::string& question, bool unanswered) {
  say(question);
  Keyboard& keyboard = machine.keyboard();
  for (;;) {
    int key = keyboard.read_byte();
    if (key < 0) {
      say("\r\n");
      return unanswered;
    }
    if (key == 0) {
      keyboard.take_byte();
      continue;
    }
    if (key == 'y' || key == 'Y' || key == 'n' || key == 'N') {
      say(std::string(1, static_cast<char>(std::toupper(key))) + "\r\n");
      return key == 'y' || key == 'Y';
    }
  }
}

bool Shell::terminate_batch() {
  if (frames.empty()) return false;
  say("\r\nTerminate batch job (Y/N)? ");
  // When no key can ever answer, the batch job ends: nothing could go on.
  if (!ask_yes("", true)) return false;
  end_batches();
  return true;
}

// Peeking leaves keys typed ahead for the program. It also means that a break is noticed only once
// it is the next byte in the queue.
bool Shell::break_typed() {
  Keyboard& keyboard = machine.keyboard();
  if (keyboard.peek_byte() != kBreak) return false;
  keyboard.take_byte();
  say("^C\r\n");
  return terminate_batch();
}

}  // namespace shell

struct CommandInterpreter::State : shell::Shell {
  using Shell::Shell;
};

namespace {

// One entry into the interpreter: a run from inside a program running in this interpreter keeps
// the batch files of the outer run apart.
class Run {
 public:
  // With the outer frames set aside, a batch file started in this run cannot replace one of them,
  // and run_batches can count from depth 0. The nesting count lives in the machine, so separate
  // interpreters on one machine add to the same count.
  explicit Run(shell::Shell& state) : state_(state), outer_(std::move(state.frames)) {
    state.frames.clear();
    ++state.machine.nested_interpreters();
  }
  ~Run() {
    state_.frames = std::move(outer_);
    --state_.machine.nested_interpreters();
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
  bool allowed() {
    // The constructor has already counted this run, hence <=: the sixteenth nested interpreter
    // still runs and the seventeenth is refused.
    if (state_.machine.nested_interpreters() <= shell::kMaxInterpreters) return true;
    state_.say("Program too big to fit in memory\r\n");
    return false;
  }

 private:
  shell::Shell& state_;
  std::vector<shell::Frame> outer_;
};

}  // namespace

CommandInterpreter::CommandInterpreter(Machine& machine)
    : state_(std::make_unique<State>(machine)) {}

CommandInterpreter::~CommandInterpreter() = default;

int CommandInterpreter::run_line(const std::string& line) {
  State& state = *state_;
  Run run(state);
  if (!run.allowed()) return state.errorlevel;
  // Used only if the line started a batch file, so a plain ECHO OFF given here keeps its effect.
  bool echo = state.echo;
  state.execute(line, false);
  if (!state.frames.empty()) state.run_batches(echo);
  return state.errorlevel;
}

std::optional<int> CommandInterpreter::run_program(const std::string& name,
                                                   const std::vector<std::string>& args) {
  State& state = *state_;
  Run run(state);
  // A name with a slash is the host's own path (a program on the host's command line).
  State::Program program =
      name.find('/') != std::string::npos ? state.host_program(name) : state.find_program(name);
  if (program.kind == State::Program::Kind::None ||
      program.kind == State::Program::Kind::NotRunnable)
    return std::nullopt;
  // Checked after the search, so an unknown name gives nullopt even when the nesting limit is
  // reached.
  if (!run.allowed()) return state.errorlevel;
  std::vector<std::string> command_line = args;
  if (command_line.empty()) command_line.push_back(name);
  if (program.kind == State::Program::Kind::Task) {
    state.errorlevel = state.machine.run_task(program.task, command_line);
  } else {
    state.start_batch(program.path, std::move(command_line), false);
    state.run_batches(state.echo);
  }
  return state.errorlevel;
}

ProgramFound CommandInterpreter::find(const std::string& name) const {
  State::Program program =
      name.find('/') != std::string::npos ? state_->host_program(name) : state_->find_program(name);
  switch (program.kind) {
    case State::Program::Kind::None:
      return ProgramFound::Nothing;
    case State::Program::Kind::NotRunnable:
      return ProgramFound::NotRunnable;
    default:
      return ProgramFound::Program;
  }
}

bool CommandInterpreter::is_internal(const std::string& name) {
  return shell::Shell::is_internal(name);
}

void CommandInterpreter::interactive() {
  State& state = *state_;
  Run run(state);
  if (!run.allowed()) return;
  state.interactive();
}

bool CommandInterpreter::exited() const { return state_->exiting; }

int CommandInterpreter::errorlevel() const { return state_->errorlevel; }

// Each call gets a fresh interpreter, with its own echo state and frames, while drives and
// environment belong to the machine and keep what the line changed.
int Machine::run_command(const std::string& command_line) {
  CommandInterpreter interpreter(*this);
  return interpreter.run_line(command_line);
}

}  // namespace pc
