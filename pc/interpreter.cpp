// The command interpreter: DOS's command language over the machine's tasks, drives and console.
//
// A batch file is read one line at a time from where the last line ended, opening the file again
// for every line as COMMAND.COM did: a batch file may change while it runs, and memory does not
// grow with its size. CALL nests batch files on a bounded stack of frames and a batch file run
// without CALL replaces the current frame, so nothing here recurses as its input grows.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/pc.h"

namespace pc {

namespace {

constexpr std::size_t kMaxLine = 127;      // DOS's command line buffer
constexpr std::size_t kMaxCallDepth = 32;  // batch files nested by CALL
constexpr int kMaxInterpreters = 16;       // interpreters run inside programs inside interpreters
constexpr std::size_t kBatchParameters = 10;  // %0-%9
constexpr char kPrompt[] = "C>";
constexpr int kEndOfFile = 0x1A;

// Interpreters running on this thread: a program that runs a command line runs one inside
// another, and DOS ran out of memory after a few such levels.
thread_local int t_interpreters = 0;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
// What separates a command from its tail and a batch file's parameters from each other.
bool is_delimiter(char c) { return is_blank(c) || c == ',' || c == ';' || c == '='; }

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::size_t skip(const std::string& text, std::size_t at, bool (*over)(char)) {
  while (at < text.size() && over(text[at])) ++at;
  return at;
}

// The next word from `at` on (separators before it skipped); `at` ends just after it.
std::string next_word(const std::string& text, std::size_t& at, bool (*separator)(char)) {
  at = skip(text, at, separator);
  std::size_t start = at;
  while (at < text.size() && !separator(text[at])) ++at;
  return text.substr(start, at - start);
}

std::vector<std::string> words(const std::string& text, bool (*separator)(char)) {
  std::vector<std::string> found;
  std::size_t at = 0;
  for (std::string word; !(word = next_word(text, at, separator)).empty();) found.push_back(word);
  return found;
}

std::string padded(std::string_view text, std::size_t width) {
  std::string out(text);
  if (out.size() < width) out.resize(width, ' ');
  return out;
}

std::string trimmed(const std::string& text) {
  std::size_t start = skip(text, 0, is_blank);
  std::size_t end = text.size();
  while (end > start && is_blank(text[end - 1])) --end;
  return text.substr(start, end - start);
}

bool regular_file(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool folder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A DOS name split after its last backslash, slash or drive colon: "B:\X\*.BAT" is "B:\X\" and
// "*.BAT".
std::pair<std::string, std::string> split_last(const std::string& dos_name) {
  std::size_t cut = dos_name.find_last_of("\\/:");
  if (cut == std::string::npos) return {"", dos_name};
  return {dos_name.substr(0, cut + 1), dos_name.substr(cut + 1)};
}

bool has_extension(const std::string& dos_name) {
  return split_last(dos_name).second.find('.') != std::string::npos;
}

bool has_wildcards(const std::string& name) {
  return name.find_first_of("*?") != std::string::npos;
}

// One part of a DOS pattern against one part of a name: `*` matches the rest of the part, `?`
// one character or the part's end.
bool part_matches(std::string_view pattern, std::string_view name) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '*') return true;
    if (pattern[i] == '?') continue;
    if (i >= name.size() || std::toupper(static_cast<unsigned char>(pattern[i])) !=
                                std::toupper(static_cast<unsigned char>(name[i])))
      return false;
  }
  return name.size() <= pattern.size();
}

std::pair<std::string_view, std::string_view> name_and_extension(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

bool name_matches(std::string_view pattern, std::string_view name) {
  auto [pattern_name, pattern_extension] = name_and_extension(pattern);
  auto [base, extension] = name_and_extension(name);
  return part_matches(pattern_name, base) && part_matches(pattern_extension, extension);
}

struct Entry {
  std::string name;
  struct stat info;
};

// The entries of a host folder that a DOS pattern matches, by name; hidden entries left out.
std::vector<Entry> matching_entries(const std::string& host_folder, const std::string& pattern) {
  std::vector<Entry> entries;
  DIR* dir = opendir(host_folder.c_str());
  if (dir == nullptr) return entries;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name.empty() || name[0] == '.' || !name_matches(pattern, name)) continue;
    Entry found{name, {}};
    std::string path = host_folder.empty() || host_folder.back() == '/' ? host_folder + name
                                                                        : host_folder + "/" + name;
    if (stat(path.c_str(), &found.info) == 0) entries.push_back(std::move(found));
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return upper(a.name) < upper(b.name); });
  return entries;
}

// A label as GOTO compares it: its first 8 characters, in any case.
std::string label_key(std::string label) {
  while (!label.empty() && label[0] == ':') label.erase(0, 1);
  return upper(label.substr(0, 8));
}

// The label a batch line defines, or nullopt when it is no label line.
std::optional<std::string> label_of(const std::string& line) {
  std::size_t at = skip(line, 0, is_blank);
  if (at >= line.size() || line[at] != ':') return std::nullopt;
  ++at;
  return label_key(next_word(line, at, is_delimiter));
}

struct Frame {
  std::string path;  // host path of the batch file
  long offset = 0;   // where its next line starts
  bool ended = false;
  std::vector<std::string> parameters;  // %0-%9
};

enum class LineRead { Line, End, Missing };

// The next line of an open batch file, its line end and anything past 127 characters left out.
// Ctrl-Z ends the file.
LineRead read_line(FILE* file, std::string& line, bool& ended) {
  line.clear();
  if (ended) return LineRead::End;
  bool got = false;
  for (int c; (c = std::fgetc(file)) != EOF;) {
    if (c == kEndOfFile) {
      ended = true;
      break;
    }
    got = true;
    if (c == '\n') break;
    if (c != '\r' && line.size() < kMaxLine) line += static_cast<char>(c);
  }
  return got ? LineRead::Line : LineRead::End;
}

struct Redirections {
  std::string input, output;
  bool append = false;
};

// Takes `<`, `>` and `>>` with their file names out of a command; false when a name is missing.
bool take_redirections(std::string& command, Redirections& redirections) {
  std::string rest;
  for (std::size_t at = 0; at < command.size();) {
    char c = command[at];
    if (c != '<' && c != '>') {
      rest += c;
      ++at;
      continue;
    }
    bool append = c == '>' && at + 1 < command.size() && command[at + 1] == '>';
    at = skip(command, at + (append ? 2 : 1), is_blank);
    std::size_t start = at;
    while (at < command.size() && !is_blank(command[at]) && command[at] != '<' &&
           command[at] != '>')
      ++at;
    if (at == start) return false;
    std::string name = command.substr(start, at - start);
    if (c == '<') {
      redirections.input = name;
    } else {
      redirections.output = name;
      redirections.append = append;
    }
  }
  command = rest;
  return true;
}

}  // namespace

struct CommandInterpreter::State {
  Machine& machine;
  int errorlevel = 0;
  bool echo = true;
  std::vector<Frame> frames;  // the batch files running, the innermost last

  explicit State(Machine& m) : machine(m) {}

  // One entry into the interpreter: a run from inside a program running in this interpreter
  // keeps the batch files of the outer run apart.
  class Run {
   public:
    explicit Run(State& state) : state_(state), outer_(std::move(state.frames)) {
      state.frames.clear();
      ++t_interpreters;
    }
    ~Run() {
      state_.frames = std::move(outer_);
      --t_interpreters;
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    bool allowed() {
      if (t_interpreters <= kMaxInterpreters) return true;
      state_.say("Program too big to fit in memory\r\n");
      return false;
    }

   private:
    State& state_;
    std::vector<Frame> outer_;
  };

  // Text with DOS line ends to standard output. Redirected output writes each LF as CR LF
  // itself, so a CR before an LF is left to it.
  void say(std::string_view text) {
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

  void end_batches() { frames.clear(); }

  void run_batches(bool outer_echo) {
    while (!frames.empty()) {
      machine.check_halted();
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
    echo = outer_echo;  // as COMMAND.COM, the end of batch processing restores the echo
  }

  LineRead next_line(Frame& frame, std::string& line) {
    FILE* file = std::fopen(frame.path.c_str(), "rb");
    if (file == nullptr) return LineRead::Missing;
    LineRead read = LineRead::Missing;
    if (std::fseek(file, frame.offset, SEEK_SET) == 0) {
      read = read_line(file, line, frame.ended);
      frame.offset = std::ftell(file);
    }
    std::fclose(file);
    return read;
  }

  void start_batch(const std::string& path, std::vector<std::string> parameters, bool call) {
    if (parameters.size() > kBatchParameters) parameters.resize(kBatchParameters);
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    Frame frame{error ? path : absolute.string(), 0, false, std::move(parameters)};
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
  std::string expand(const std::string& line) const {
    const std::vector<std::string>& parameters = frames.back().parameters;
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
        std::size_t index = static_cast<std::size_t>(next - '0');
        if (index < parameters.size()) out += parameters[index];
        ++i;
      } else if (std::size_t close = line.find('%', i + 1); close != std::string::npos) {
        auto found = machine.environment().find(upper(line.substr(i + 1, close - i - 1)));
        if (found != machine.environment().end()) out += found->second;
        i = close;
      }
      // a lone % is dropped
    }
    if (out.size() > kMaxLine) out.resize(kMaxLine);
    return out;
  }

  void execute(std::string line, bool from_batch) {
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
    if (from_batch && echo && !quiet) say(kPrompt + text + "\r\n");

    std::size_t after = 0;
    if (upper(next_word(text, after, is_delimiter)) == "REM") return;  // a remark redirects nothing
    Redirections redirections;
    if (!take_redirections(text, redirections)) {
      say("Syntax error\r\n");
      return;
    }
    if (redirections.input.empty() && redirections.output.empty()) {
      command(text);
      return;
    }
    Console& console = machine.console();
    struct Restore {
      Console& console;
      Console::Handles handles;
      ~Restore() { console.restore(handles); }
    } restore{console, console.save()};
    if (!redirections.input.empty() && !console.reopen_input(redirections.input, "r")) {
      say("File not found\r\n");
      return;
    }
    if (!redirections.output.empty() &&
        !console.reopen_output(redirections.output, redirections.append)) {
      say("File creation error\r\n");
      return;
    }
    command(text);
  }

  void command(std::string text) {
    bool call = false;
    while (true) {
      std::size_t at = 0;
      std::string word = next_word(text, at, is_delimiter);
      if (word.empty()) return;
      std::string tail = text.substr(at);
      std::string name = upper(word);
      if (name.starts_with("ECHO.")) return say(word.substr(5) + tail + "\r\n");
      if (name == "IF") {
        std::optional<std::string> then = condition(tail);
        if (!then) return;
        text = *then;
      } else if (name == "CALL") {
        call = true;
        text = tail;
      } else if (name == "REM") {
        return;
      } else if (name == "ECHO") {
        return echo_command(tail);
      } else if (name == "PAUSE") {
        return pause();
      } else if (name == "CLS") {
        return machine.video().clear_screen();
      } else if (name == "GOTO") {
        return go_to(tail);
      } else if (name == "SET") {
        return set(tail);
      } else if (name == "TYPE") {
        return type(tail);
      } else if (name == "DIR") {
        return dir(tail);
      } else {
        return run(word, tail, call);
      }
    }
  }

  // The command an IF runs when its condition holds; nullopt when it does not or is wrong.
  std::optional<std::string> condition(const std::string& tail) {
    auto syntax_error = [&]() -> std::optional<std::string> {
      say("Syntax error\r\n");
      return std::nullopt;
    };
    std::size_t at = 0;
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
      for (char c : number) level = std::min(level * 10 + (c - '0'), 1000);
      holds = errorlevel >= level;
    } else if (upper(word) == "EXIST") {
      std::string name = next_word(tail, at, is_blank);
      if (name.empty()) return syntax_error();
      holds = exists(name);
    } else {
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
    if (skip(then, 0, is_blank) >= then.size()) return syntax_error();
    if (holds == negate) return std::nullopt;
    return then;
  }

  bool exists(const std::string& name) {
    Drives& drives = machine.drives();
    auto [folder_name, last] = split_last(name);
    if (dos_device(name) != DosDevice::None)
      return folder_name.empty() || folder(drives.path(folder_name));
    if (has_wildcards(last)) {
      for (const Entry& entry : matching_entries(drives.path(folder_name), last))
        if (S_ISREG(entry.info.st_mode)) return true;
      return false;
    }
    return regular_file(drives.path(name));
  }

  void echo_command(const std::string& tail) {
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

  void pause() {
    say("Press any key to continue . . .");
    machine.console().flush();
    Keyboard& keyboard = machine.keyboard();
    int key = keyboard.read_byte();
    if (key == 0) keyboard.take_byte();  // the scan code of an extended key
    say("\r\n");
    if (key < 0) end_batches();  // nobody can ever answer: as "Terminate batch job"
  }

  void go_to(const std::string& tail) {
    if (frames.empty()) return;
    std::size_t at = 0;
    std::string target = label_key(next_word(tail, at, is_delimiter));
    Frame& frame = frames.back();
    FILE* file = std::fopen(frame.path.c_str(), "rb");
    if (file == nullptr) {
      say("Batch file missing\r\n");
      return end_batches();
    }
    bool ended = false;
    bool found = false;
    std::string line;
    while (!target.empty() && read_line(file, line, ended) == LineRead::Line) {
      if (label_of(line) == target) {
        found = true;
        frame.offset = std::ftell(file);
        frame.ended = ended;
        break;
      }
    }
    std::fclose(file);
    if (!found) {
      say("Label not found\r\n");
      end_batches();
    }
  }

  void set(const std::string& tail) {
    std::map<std::string, std::string>& environment = machine.environment();
    std::size_t at = skip(tail, 0, is_blank);
    if (at >= tail.size()) {
      for (const auto& [name, value] : environment) say(name + "=" + value + "\r\n");
      return;
    }
    std::string assignment = tail.substr(at);
    std::size_t equals = assignment.find('=');
    if (equals == std::string::npos || equals == 0) return say("Syntax error\r\n");
    std::string name = upper(assignment.substr(0, equals));
    std::string value = assignment.substr(equals + 1);
    if (value.empty())
      environment.erase(name);
    else
      environment[name] = value;
  }

  void type(const std::string& tail) {
    std::size_t at = 0;
    std::string name = next_word(tail, at, is_blank);
    if (name.empty()) return say("Required parameter missing\r\n");
    std::unique_ptr<FILE, int (*)(FILE*)> file(machine.drives().fopen(name, "rb"), std::fclose);
    if (file == nullptr) return say("File not found\r\n");
    // Only what the file holds now: output added to the same file is not read back.
    struct stat info {};
    std::size_t left = fstat(fileno(file.get()), &info) == 0 && S_ISREG(info.st_mode)
                           ? static_cast<std::size_t>(info.st_size)
                           : 0;
    std::string text;
    char chunk[4096];
    while (left > 0) {
      std::size_t got = std::fread(chunk, 1, std::min(left, sizeof chunk), file.get());
      if (got == 0) break;
      left -= got;
      char* end = std::find(chunk, chunk + got, static_cast<char>(kEndOfFile));
      text.append(chunk, end);
      if (end != chunk + got) left = 0;
      // A CR at the end waits for the next chunk, so say() sees it beside its LF.
      bool hold = left > 0 && !text.empty() && text.back() == '\r';
      if (hold) text.pop_back();
      say(text);
      text = hold ? "\r" : "";
    }
    say(text);
  }

  void dir(const std::string& tail) {
    Drives& drives = machine.drives();
    std::size_t at = 0;
    std::string name = next_word(tail, at, is_blank);
    std::string shown = name, pattern = "*.*";
    std::string host_folder = drives.path(name);
    if (!folder(host_folder)) {
      std::tie(shown, pattern) = split_last(name);
      if (pattern.find('.') == std::string::npos) pattern += ".*";
      host_folder = drives.path(shown);
    }
    std::vector<Entry> entries = matching_entries(host_folder, pattern);
    if (entries.empty()) return say("File not found\r\n");
    say("\r\n Directory of  " + (shown.empty() ? std::string(".") : upper(shown)) + "\r\n\r\n");
    for (const Entry& entry : entries) {
      auto [base, extension] = name_and_extension(entry.name);
      std::string line = padded(base, 8) + " " + padded(extension, 3);
      std::tm when{};
      time_t mtime = entry.info.st_mtime;
      localtime_r(&mtime, &when);
      char size[16];
      if (S_ISDIR(entry.info.st_mode))
        std::snprintf(size, sizeof size, "%-9s", " <DIR>");
      else
        std::snprintf(size, sizeof size, "%9lld", static_cast<long long>(entry.info.st_size));
      char stamp[40];
      int hour = when.tm_hour % 12 == 0 ? 12 : when.tm_hour % 12;
      std::snprintf(stamp, sizeof stamp, "  %2d-%02d-%02d  %2d:%02d%c\r\n", when.tm_mon + 1,
                    when.tm_mday, when.tm_year % 100, hour, when.tm_min,
                    when.tm_hour < 12 ? 'a' : 'p');
      say(line + size + stamp);
    }
    char count[40];
    std::snprintf(count, sizeof count, "%9zu File(s)\r\n", entries.size());
    say(count);
  }

  struct Program {
    enum class Kind { None, Task, Batch } kind = Kind::None;
    Task task;
    std::string path;  // of a batch file
  };

  Program program_file(const std::string& path, bool may_be_batch) const {
    Program program;
    if (may_be_batch && upper(path).ends_with(".BAT")) {
      program.kind = Program::Kind::Batch;
      program.path = path;
    } else if (std::optional<Task> task = machine.load_program(path)) {
      program.kind = Program::Kind::Task;
      program.task = *task;
    }
    return program;
  }

  // What a command's first word names: a task (a bare name only), else the first file found
  // with the name as given when it has an extension, else with .COM, .EXE and .BAT, else a
  // course program file named without an extension.
  Program find_program(const std::string& word) const {
    if (word.find_first_of(":\\/") == std::string::npos)
      if (const Task* task = machine.tasks().find(word)) return {Program::Kind::Task, *task, ""};
    Drives& drives = machine.drives();
    if (has_extension(word)) {
      std::string path = drives.path(word);
      return regular_file(path) ? program_file(path, true) : Program{};
    }
    for (const char* extension : {".COM", ".EXE", ".BAT"}) {
      std::string path = drives.path(word + extension);
      if (regular_file(path)) return program_file(path, true);
    }
    std::string path = drives.path(word);
    return regular_file(path) ? program_file(path, false) : Program{};
  }

  void run(const std::string& word, const std::string& tail, bool call) {
    Program program = find_program(word);
    switch (program.kind) {
      case Program::Kind::None:
        return say("Bad command or file name\r\n");
      case Program::Kind::Task: {
        std::vector<std::string> args = words(tail, is_blank);
        args.insert(args.begin(), word);
        errorlevel = machine.run_task(program.task, args);
        return;
      }
      case Program::Kind::Batch: {
        std::vector<std::string> parameters = words(tail, is_delimiter);
        parameters.insert(parameters.begin(), word);
        return start_batch(program.path, std::move(parameters), call);
      }
    }
  }
};

CommandInterpreter::CommandInterpreter(Machine& machine)
    : state_(std::make_unique<State>(machine)) {}

CommandInterpreter::~CommandInterpreter() = default;

int CommandInterpreter::run_line(const std::string& line) {
  State& state = *state_;
  State::Run run(state);
  if (!run.allowed()) return state.errorlevel;
  bool echo = state.echo;
  state.execute(line, false);
  if (!state.frames.empty()) state.run_batches(echo);
  return state.errorlevel;
}

std::optional<int> CommandInterpreter::run_program(const std::string& name,
                                                   const std::vector<std::string>& args) {
  State& state = *state_;
  State::Run run(state);
  State::Program program = state.find_program(name);
  if (program.kind == State::Program::Kind::None) return std::nullopt;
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

int CommandInterpreter::errorlevel() const { return state_->errorlevel; }

int Machine::run_command(const std::string& command_line) {
  CommandInterpreter interpreter(*this);
  return interpreter.run_line(command_line);
}

}  // namespace pc
